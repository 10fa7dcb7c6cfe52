// File lists on the clipboard and in drags: the exact bytes we offer, what
// the desktop's file managers offer read back, and the extension filter.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <memory>

#include "filedrop.h"
#include "ownermimedata.h"

namespace {

using OwnerData = vx::test::OwnerMimeData;

// The filter looks only at the last component's final suffix, without regard to case: wav and dss
// pass by default, a bare ".wav" passes, and "x.wave", "x.wav.txt" or a folder named "a.wav" do
// not.
TEST(FileDropTest, ExtensionFilterTable) {
  const struct {
    const char* path;
    bool accepted;
  } cases[] = {
      {"/a/VX_A0001.wav", true},   {"/a/X.WAV", true},         {"/a/memo.Dss", true},
      {"/a/memo.dSS", true},       {"/a/notes.txt", false},    {"/a/song.mp3", false},
      {"/a/wav", false},           {"/a/x.wav.txt", false},    {"/a/x.txt.wav", true},
      {"/a.wav/readme", false},    {"/a/.wav", true},          {"/a/x.wave", false},
      {"/a/x.wa", false},          {"/a/x.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vx::ExtensionFilter(QString::fromUtf8(c.path)), c.accepted) << c.path;
  }
  // A second argument lists the accepted extensions separated by "|" and takes the place of the
  // default list, so wav is then refused.
  EXPECT_TRUE(vx::ExtensionFilter(QStringLiteral("/a/x.mp3"), QStringLiteral("mp3|ogg")));
  EXPECT_FALSE(vx::ExtensionFilter(QStringLiteral("/a/x.wav"), QStringLiteral("mp3|ogg")));
}

// The list layout is each path followed by a NUL, then one NUL more to end the list, so the two
// paths here give path, NUL, path, NUL, NUL.
TEST(FileDropTest, PathListHasANulAfterEachPathAndOneMore) {
  const QStringList paths = {QStringLiteral("/m/A/1.wav"), QStringLiteral("/m/A/ｽｹｼﾞｭｰﾙ.wav")};
  const QString list = vx::PathListFromList(paths);
  EXPECT_EQ(list, QStringLiteral("/m/A/1.wav") + QChar(0) + QStringLiteral("/m/A/ｽｹｼﾞｭｰﾙ.wav") + QChar(0) + QChar(0));
  // Reading the list back must give exactly the paths that went in, in the same order.
  EXPECT_EQ(vx::ListFromPathList(list), paths);
  // An empty list is a single NUL, and reading that back gives no paths.
  EXPECT_EQ(vx::PathListFromList({}), QString(QChar(0)));
  EXPECT_TRUE(vx::ListFromPathList(vx::PathListFromList({})).isEmpty());
}

// What we offer, byte for byte: URLs percent-encoded as UTF-8, the GNOME form
// without a trailing newline, the KDE flag.
TEST(FileDropTest, OfferedBytesAreWhatFileManagersRead) {
  // The second path has a space and non-ASCII characters, so its URL in url2 is percent-encoded
  // UTF-8, with the space as %20.
  const QStringList paths = {QStringLiteral("/home/u/Message/FolderA/VX_A0001.wav"),
                             QStringLiteral("/home/u/録音 1.wav")};
  const QByteArray url1 = "file:///home/u/Message/FolderA/VX_A0001.wav";
  const QByteArray url2 = "file:///home/u/%E9%8C%B2%E9%9F%B3%201.wav";

  std::unique_ptr<QMimeData> copy(vx::MakeFileDropData(paths, vx::kDropEffectCopy));
  ASSERT_NE(copy, nullptr);
  // In the URI list every URL, the last one included, is followed by CRLF.
  EXPECT_EQ(copy->data(QStringLiteral("text/uri-list")), url1 + "\r\n" + url2 + "\r\n");
  // The GNOME form is the verb "copy" or "cut" on its own line, then the URLs joined by newlines,
  // with none after the last.
  EXPECT_EQ(copy->data(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + url1 + "\n" + url2);
  // The KDE flag is "0" for a copy and "1" for a cut.
  EXPECT_EQ(copy->data(QStringLiteral("application/x-kde-cutselection")), "0");
  EXPECT_EQ(copy->urls().size(), 2);  // Qt's own reading of the list

  std::unique_ptr<QMimeData> cut(vx::MakeFileDropData(paths, vx::kDropEffectMove));
  EXPECT_EQ(cut->data(QStringLiteral("x-special/gnome-copied-files")), "cut\n" + url1 + "\n" + url2);
  EXPECT_EQ(cut->data(QStringLiteral("application/x-kde-cutselection")), "1");

  // Without an effect only the URI list is offered, with neither the GNOME form nor the KDE flag.
  std::unique_ptr<QMimeData> plain(vx::MakeFileDropData(paths, vx::kDropEffectNone));
  EXPECT_EQ(plain->formats(), QStringList({QStringLiteral("text/uri-list")}));

  // No paths means no data: the call returns null instead of an empty offer.
  EXPECT_EQ(vx::MakeFileDropData({}, vx::kDropEffectCopy), nullptr);
}

// What file managers put there: each form alone and together, with files the
// filter drops and lines that are no local files.
TEST(FileDropTest, FileManagerDataIsRead) {
  // Each case builds a QMimeData from its formats and expects an effect plus the files that pass
  // the extension filter.
  const struct {
    const char* what;
    std::vector<std::pair<const char*, QByteArray>> formats;
    int effect;
    QStringList files;
  } cases[] = {
      {"GNOME cut with a text file", {{"x-special/gnome-copied-files", "cut\nfile:///d/a.wav\nfile:///d/b.txt\nfile:///d/C.DSS"}},
       vx::kDropEffectMove, {"/d/a.wav", "/d/C.DSS"}},
      {"GNOME copy with a trailing newline", {{"x-special/gnome-copied-files", "copy\nfile:///d/a.wav\n"}},
       vx::kDropEffectCopy, {"/d/a.wav"}},
      {"KDE cut", {{"text/uri-list", "file:///d/a%20b.wav\r\n"}, {"application/x-kde-cutselection", "1"}},
       vx::kDropEffectMove, {"/d/a b.wav"}},
      {"KDE copy", {{"text/uri-list", "file:///d/a.wav\r\n"}, {"application/x-kde-cutselection", "0"}},
       vx::kDropEffectCopy, {"/d/a.wav"}},
      {"a plain drag without effect", {{"text/uri-list", "# comment\r\nfile:///d/a.wav\r\nhttp://x/y.wav\r\n"}},
       vx::kDropEffectCopy, {"/d/a.wav"}},
      {"percent-encoded UTF-8", {{"text/uri-list", "file:///d/%E9%8C%B2%E9%9F%B3.wav\r\n"}},
       vx::kDropEffectCopy, {QStringLiteral("/d/録音.wav")}},
      {"only files the filter drops", {{"x-special/gnome-copied-files", "cut\nfile:///d/song.mp3"}},
       vx::kDropEffectNone, {}},
      {"text only", {{"text/plain", "/d/a.wav"}}, vx::kDropEffectNone, {"kept"}},
      // A NUL would end the path early on its way to the file system: /d/secret.
      {"a NUL inside a path, encoded or raw",
       {{"text/uri-list", QByteArray("file:///d/secret%00.wav\r\nfile:///d/x\0y.wav\r\nfile:///d/a.wav\r\n", 61)}},
       vx::kDropEffectCopy, {"/d/a.wav"}},
      {"files of other machines and relative paths are not ours",
       {{"text/uri-list", "file://server/d/b.wav\r\nfile:d/c.wav\r\nfile://localhost/d/a.wav\r\n"}},
       vx::kDropEffectCopy, {"/d/a.wav"}},
      {"paths are cleaned", {{"text/uri-list", "file:////d/./e/../a.wav\r\n"}}, vx::kDropEffectCopy, {"/d/a.wav"}},
  };
  // The NUL case passes its length of 61 bytes explicitly: the literal's raw NUL would otherwise
  // end the QByteArray at "x".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QMimeData data;
    for (const auto& [format, bytes] : c.formats) data.setData(QString::fromLatin1(format), bytes);
    // The list starts out as "kept". Data with a file list replaces it, even with nothing when
    // every file is filtered out. Plain text alone leaves it as it is.
    QStringList files = {QStringLiteral("kept")};
    // A list whose files are all filtered out gives no effect even when it says cut, and a list
    // that states no effect reads as a copy.
    EXPECT_EQ(vx::ReadFileDropData(&data, files), c.effect);
    EXPECT_EQ(files, c.files);
  }
  QStringList files;
  // A null QMimeData gives no effect.
  EXPECT_EQ(vx::ReadFileDropData(nullptr, files), vx::kDropEffectNone);
}

// A target listed but not delivered (refused, empty or garbled) hides
// neither the files nor the cut that the other targets carry.
TEST(FileDropTest, ATargetThatCannotBeReadIsPassedOver) {
  using T = OwnerData::Target;
  // b.txt fails the filter, so every case that finds files should put a.wav in files and b.txt in
  // others.
  const QByteArray list = "file:///d/a.wav\r\nfile:///d/b.txt\r\n";
  const QByteArray gnomeCut = "cut\nfile:///d/a.wav\nfile:///d/b.txt";
  // The effect value is four bytes. The "short" case below gives just one byte and falls back to
  // copy.
  const QByteArray move("\x02\0\0\0", 4);
  const QByteArray copyAndLink("\x05\0\0\0", 4);
  const char* kde = "application/x-kde-cutselection";
  const char* gnome = "x-special/gnome-copied-files";
  const char* uris = "text/uri-list";
  const char* dropEffect = "Preferred DropEffect";
  // Each target is delivered, refused or empty. The reader must still take the files and the cut
  // from whichever target carries them.
  const struct {
    const char* what;
    std::vector<T> targets;
    int effect;
    bool files;  // a.wav is found (and b.txt left out)
  } cases[] = {
      {"a file manager's cut whose KDE form is refused",
       {{uris, list}, {gnome, gnomeCut}, {kde, {}, OwnerData::kRefused}}, vx::kDropEffectMove, true},
      {"... or delivered empty", {{uris, list}, {gnome, gnomeCut}, {kde, {}, OwnerData::kEmpty}}, vx::kDropEffectMove, true},
      {"the URL list refused: the GNOME form names the files",
       {{uris, {}, OwnerData::kRefused}, {gnome, gnomeCut}, {kde, "1"}}, vx::kDropEffectMove, true},
      {"the URL list empty", {{uris, {}, OwnerData::kEmpty}, {gnome, gnomeCut}}, vx::kDropEffectMove, true},
      {"the GNOME form refused: the KDE flag tells the cut",
       {{uris, list}, {gnome, {}, OwnerData::kRefused}, {kde, "1"}}, vx::kDropEffectMove, true},
      {"the GNOME form garbled", {{uris, list}, {gnome, "CUT!\nfile:///d/a.wav"}, {kde, "1\n"}}, vx::kDropEffectMove, true},
      {"GNOME and KDE refused: Preferred DropEffect tells it",
       {{uris, list}, {gnome, {}, OwnerData::kRefused}, {kde, {}, OwnerData::kRefused}, {dropEffect, move}},
       vx::kDropEffectMove, true},
      {"Preferred DropEffect as Qt names it",
       {{uris, list}, {"application/x-qt-windows-mime;value=\"Preferred DropEffect\"", move}}, vx::kDropEffectMove, true},
      {"Preferred DropEffect copy (with the link bit)", {{uris, list}, {dropEffect, copyAndLink}}, vx::kDropEffectCopy, true},
      {"a short Preferred DropEffect is no effect", {{uris, list}, {dropEffect, "\x02"}}, vx::kDropEffectCopy, true},
      {"every list refused", {{uris, {}, OwnerData::kRefused}, {gnome, {}, OwnerData::kRefused}, {kde, "1"}},
       vx::kDropEffectNone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OwnerData data(c.targets);
    const vx::FileDropContents contents = vx::ReadFileDrop(&data);
    // offersList is true in every case, including the one where no target can be read, because the
    // targets are listed even when none is delivered.
    EXPECT_TRUE(contents.offersList);
    EXPECT_EQ(contents.files, c.files ? QStringList{QStringLiteral("/d/a.wav")} : QStringList{});
    EXPECT_EQ(contents.others, c.files ? QStringList{QStringLiteral("/d/b.txt")} : QStringList{});
    QStringList files;
    // The effect from ReadFileDropData must match what ReadFile Drop decided, for the same owner.
    EXPECT_EQ(vx::ReadFileDropData(&data, files), c.effect);
  }

  // Each target is asked for once, and once a target has told the effect the
  // later ones are not asked for: an owner slow to refuse costs nothing then.
  OwnerData fileManager({{uris, {}, OwnerData::kRefused}, {gnome, gnomeCut}, {kde, {}, OwnerData::kRefused}});
  // The GNOME form gives both the files and the cut, so the KDE flag after it is never asked for.
  vx::ReadFileDrop(&fileManager);
  // asked records each request in order, so a repeated or extra request shows up here.
  EXPECT_EQ(fileManager.asked, QStringList({QLatin1String(uris), QLatin1String(gnome)}))
      << "each target once, the KDE form not at all";

  // The same owner on the clipboard: paste is offered, and reads a cut.
  QGuiApplication::clipboard()->setMimeData(
      new OwnerData({{uris, list}, {gnome, gnomeCut}, {kde, {}, OwnerData::kRefused}}));
  // The clipboard owns this OwnerData, which has a refused KDE target, and the cut is still read
  // from the GNOME form.
  EXPECT_TRUE(vx::ClipboardHasFiles());
  QStringList files;
  EXPECT_EQ(vx::ReadClipboardFiles(files), vx::kDropEffectMove);
  EXPECT_EQ(files, QStringList{QStringLiteral("/d/a.wav")});
  // Clearing keeps this clipboard content from leaking into the next test.
  QGuiApplication::clipboard()->clear();
}

// Our own offer read back, and the system clipboard both ways.
TEST(FileDropTest, ClipboardRoundTrip) {
  const QStringList paths = {QStringLiteral("/m/FolderA/1.wav"), QStringLiteral("/m/FolderA/2.WAV")};
  QStringList files;
  std::unique_ptr<QMimeData> data(vx::MakeFileDropData(paths, vx::kDropEffectMove));
  // Our own move offer reads back as a move, with the same paths in the same order.
  EXPECT_EQ(vx::ReadFileDropData(data.get(), files), vx::kDropEffectMove);
  EXPECT_EQ(files, paths);

  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(vx::ClipboardHasFiles());
  // An empty path list leaves no files on the clipboard.
  vx::PutFilesOnClipboard({}, vx::kDropEffectCopy);
  EXPECT_FALSE(vx::ClipboardHasFiles());
  vx::PutFilesOnClipboard(paths, vx::kDropEffectCopy);
  EXPECT_TRUE(vx::ClipboardHasFiles());
  files.clear();
  EXPECT_EQ(vx::ReadClipboardFiles(files), vx::kDropEffectCopy);
  EXPECT_EQ(files, paths);
  // The clipboard keeps the GNOME form byte for byte, so file managers can paste it.
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-special/gnome-copied-files")),
            QByteArray("copy\nfile:///m/FolderA/1.wav\nfile:///m/FolderA/2.WAV"));

  // setMimeData takes ownership of the QMimeData, so it is not deleted here.
  auto* fromManager = new QMimeData;
  fromManager->setData(QStringLiteral("x-special/gnome-copied-files"), "cut\nfile:///x/y.wav");
  QGuiApplication::clipboard()->setMimeData(fromManager);
  EXPECT_TRUE(vx::ClipboardHasFiles());
  // files still holds the earlier two paths, so this checks that the read replaces the list and
  // does not add to it.
  EXPECT_EQ(vx::ReadClipboardFiles(files), vx::kDropEffectMove);
  EXPECT_EQ(files, QStringList({QStringLiteral("/x/y.wav")}));
  QGuiApplication::clipboard()->clear();
}

}  // namespace
