// The message store without any widget: its folder scan, the folder
// operations and the rules that keep them inside the store, on real folders
// with hostile names, links and link loops.
#include "messagestore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QHash>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <random>

namespace {

using vx::MessageStore;
using vx::StoreFolder;
using Kind = vx::StoreFolderKind;

bool MakeLink(const QString& target, const QString& link) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool Touch(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

bool IsLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every folder of a scan, depth first.
void Walk(const StoreFolder& folder, const std::function<void(const StoreFolder&)>& visit) {
  visit(folder);
  for (const StoreFolder& child : folder.children) Walk(child, visit);
}

const StoreFolder* Find(const StoreFolder& root, const QString& path) {
  const StoreFolder* found = nullptr;
  Walk(root, [&](const StoreFolder& f) {
    if (found == nullptr && f.path == path && f.kind != Kind::Tray) found = &f;
  });
  return found;
}

class MessageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    base_ = temp_.path();
    root_ = base_ + QStringLiteral("/Message");
    store_.SetRoot(root_);
    ASSERT_TRUE(store_.CreateOnDisk());
    outside_ = base_ + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(outside_ + QStringLiteral("/keep")));
    ASSERT_TRUE(Touch(outside_ + QStringLiteral("/keep/letter.wav")));
  }
  QString P(const char* relative) const { return root_ + QLatin1Char('/') + QString::fromUtf8(relative); }
  bool Mk(const char* relative) const { return QDir().mkpath(P(relative)); }

  QTemporaryDir temp_;
  QString base_, root_, outside_;
  MessageStore store_;
};

TEST_F(MessageStoreTest, ScanShowsTheLayoutAndKeepsUserFoldersNamedLikeTheTreesTexts) {
  for (const char* folder : {"Recording/Memo", "FolderA/Sub/Deeper", "FolderB", "Schedule/20051212",
                             "Schedule/notes", "Projects", "音声ﾌｫﾙﾀﾞｰ", "転送ﾌｧｲﾙﾄﾚｲ", "A ﾌｫﾙﾀﾞｰ", "folderb"}) {
    ASSERT_TRUE(Mk(folder));
  }
  ASSERT_TRUE(Touch(P("loose.wav")));
  const StoreFolder top = store_.Scan();
  ASSERT_EQ(top.kind, Kind::Top);
  ASSERT_EQ(top.children.size(), 2u);
  const StoreFolder& tray = top.children[0];
  const StoreFolder& recording = top.children[1];
  EXPECT_EQ(tray.kind, Kind::Tray);
  EXPECT_EQ(tray.path, root_);
  EXPECT_EQ(recording.kind, Kind::Recording);
  EXPECT_EQ(recording.path, P("Recording"));

  QStringList trayUsers;
  for (const StoreFolder& child : tray.children) {
    if (child.kind == Kind::UserFolder) trayUsers << child.name;
  }
  trayUsers.sort();
  // Case matters on this file system: "folderb" is a user folder of its own.
  EXPECT_EQ(trayUsers, (QStringList{"A ﾌｫﾙﾀﾞｰ", "Projects", "folderb", "転送ﾌｧｲﾙﾄﾚｲ", "音声ﾌｫﾙﾀﾞｰ"}));
  for (const QString& name : trayUsers) {
    const StoreFolder* folder = Find(top, root_ + QLatin1Char('/') + name);
    ASSERT_NE(folder, nullptr) << name.toStdString();
    EXPECT_EQ(folder->kind, Kind::UserFolder);
  }
  ASSERT_NE(Find(top, P("FolderA/Sub/Deeper")), nullptr);
  EXPECT_EQ(Find(top, P("FolderA"))->kind, Kind::FolderA);
  const StoreFolder* date = Find(top, P("Schedule/20051212"));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->kind, Kind::DateFolder);
  EXPECT_EQ(Find(top, P("Schedule/notes")), nullptr) << "only eight-digit folders are date folders";
  EXPECT_EQ(Find(top, P("Recording/Memo"))->kind, Kind::UserFolder);
}

TEST_F(MessageStoreTest, LinksIntoTheStoreAreShownOnceAndLoopsEndTheWalk) {
  ASSERT_TRUE(Mk("FolderA/Real/Inner"));
  ASSERT_TRUE(MakeLink(P("FolderA/Real"), P("FolderB/Shortcut")));         // into the store
  ASSERT_TRUE(MakeLink(outside_, P("FolderB/Elsewhere")));                 // out of the store
  ASSERT_TRUE(MakeLink(P("FolderA/Real"), P("FolderA/Real/Inner/Up")));    // a loop back to its ancestor
  ASSERT_TRUE(MakeLink(QStringLiteral("."), P("FolderB/Self")));           // a folder linking to itself
  ASSERT_TRUE(MakeLink(QStringLiteral("Loop2"), P("Loop1")));              // links pointing at each other
  ASSERT_TRUE(MakeLink(QStringLiteral("Loop1"), P("Loop2")));
  ASSERT_TRUE(MakeLink(root_, P("Recording/Store")));                      // the whole store again

  const StoreFolder top = store_.Scan();  // must end: every folder is entered once at most
  int folders = 0;
  Walk(top, [&](const StoreFolder&) { ++folders; });
  EXPECT_LT(folders, 20);

  // The real folder is found first (FolderA is loaded before FolderB), so the
  // link is shown without being entered; the link out of the store is not shown.
  const StoreFolder* shortcut = Find(top, P("FolderB/Shortcut"));
  ASSERT_NE(shortcut, nullptr);
  EXPECT_TRUE(shortcut->link);
  EXPECT_FALSE(shortcut->entered);
  EXPECT_TRUE(shortcut->children.empty());
  EXPECT_EQ(Find(top, P("FolderB/Elsewhere")), nullptr);
  const StoreFolder* up = Find(top, P("FolderA/Real/Inner/Up"));
  ASSERT_NE(up, nullptr);
  EXPECT_FALSE(up->entered);
  EXPECT_EQ(Find(top, P("Loop1")), nullptr) << "a link that resolves nowhere is no folder";
}

TEST_F(MessageStoreTest, DeletingALinkRemovesTheLinkAndNeverWhatItPointsTo) {
  // A user folder that is a link to a folder inside the store, and one whose
  // target is outside the store (made behind the program's back).
  ASSERT_TRUE(Mk("FolderA/Real"));
  ASSERT_TRUE(Touch(P("FolderA/Real/a.wav")));
  ASSERT_TRUE(MakeLink(P("FolderA/Real"), P("Linked")));
  ASSERT_TRUE(MakeLink(outside_, P("Away")));
  QStringList removed;
  EXPECT_EQ(store_.DeleteFolder(P("Linked"), &removed), 0);
  EXPECT_EQ(removed, QStringList{P("Linked")});
  EXPECT_FALSE(IsLink(P("Linked")));
  EXPECT_TRUE(QFile::exists(P("FolderA/Real/a.wav")));
  EXPECT_EQ(store_.DeleteFolder(P("Away")), 0);
  EXPECT_TRUE(QFile::exists(outside_ + QStringLiteral("/keep/letter.wav")));

  // Links inside a deleted folder go as links; their targets stay.
  ASSERT_TRUE(Mk("Projects/Sub"));
  ASSERT_TRUE(Touch(P("Projects/Sub/b.wav")));
  ASSERT_TRUE(MakeLink(outside_, P("Projects/Sub/out")));
  ASSERT_TRUE(MakeLink(P("FolderA"), P("Projects/toA")));
  removed.clear();
  EXPECT_EQ(store_.DeleteFolder(P("Projects"), &removed), 0);
  EXPECT_EQ(removed, (QStringList{P("Projects/Sub"), P("Projects")}));
  EXPECT_FALSE(QFileInfo::exists(P("Projects")));
  EXPECT_TRUE(QFile::exists(outside_ + QStringLiteral("/keep/letter.wav")));
  EXPECT_TRUE(QFile::exists(P("FolderA/Real/a.wav")));
}

TEST_F(MessageStoreTest, TheRootTheFixedFoldersAndEverythingOutsideAreRefused) {
  ASSERT_TRUE(Mk("Projects"));
  ASSERT_TRUE(MakeLink(outside_, P("Projects/out")));
  const struct {
    QString path;
    const char* why;
  } refused[] = {
      {root_, "the store root"},
      {P("FolderA"), "a fixed folder"},
      {P("Recording"), "a fixed folder"},
      {P("Schedule"), "a fixed folder"},
      {P("Projects/.."), "a path with .."},
      {P("Projects/../FolderB"), "a path with .."},
      {root_ + QStringLiteral("/"), "the root with a trailing slash"},
      {outside_, "a folder outside the store"},
      {base_, "the store's parent"},
      {P("Projects/out/keep"), "a folder reached through a link out of the store"},
      {QStringLiteral("Message/Projects"), "a relative path"},
  };
  for (const auto& c : refused) {
    EXPECT_NE(store_.DeleteFolder(c.path), 0) << c.why;
    EXPECT_NE(store_.RenameFolder(c.path, QStringLiteral("x")), 0) << c.why;
  }
  EXPECT_TRUE(QDir(P("FolderA")).exists());
  EXPECT_TRUE(QFile::exists(outside_ + QStringLiteral("/keep/letter.wav")));
  EXPECT_NE(store_.CreateFolder(outside_, QStringLiteral("x")), 0);
  EXPECT_NE(store_.CreateFolder(P("Projects/out"), QStringLiteral("x")), 0);
  EXPECT_FALSE(QFileInfo::exists(outside_ + QStringLiteral("/x")));

  // A fixed folder reached by another name (a bind mount would do the same)
  // is still a fixed folder.
  ASSERT_TRUE(MakeLink(P("FolderB"), P("Projects/B")));
  EXPECT_EQ(store_.DeleteFolder(P("Projects/B")), 0);  // the link goes ...
  EXPECT_TRUE(QDir(P("FolderB")).exists());             // ... not FolderB
}

TEST_F(MessageStoreTest, NamesAreCheckedAndNothingIsReplaced) {
  ASSERT_TRUE(Mk("Projects"));
  ASSERT_TRUE(Mk("Empty"));
  ASSERT_TRUE(Touch(P("Projects/a.wav")));
  const struct {
    QString name;
    int error;
  } names[] = {
      {QString(), EINVAL},         {QStringLiteral("."), EINVAL},      {QStringLiteral(".."), EINVAL},
      {QStringLiteral("a/b"), EINVAL}, {QStringLiteral("Empty"), EEXIST}, {QStringLiteral("FolderA"), EPERM},
      {QStringLiteral("Recording"), EPERM},
  };
  for (const auto& c : names) {
    EXPECT_EQ(store_.RenameFolder(P("Projects"), c.name), c.error) << c.name.toStdString();
    EXPECT_EQ(store_.CreateFolder(root_, c.name), c.error == EEXIST ? EEXIST : c.error) << c.name.toStdString();
  }
  EXPECT_TRUE(QFile::exists(P("Projects/a.wav")));
  EXPECT_TRUE(QDir(P("Empty")).exists());

  QString renamed;
  EXPECT_EQ(store_.RenameFolder(P("Projects"), QStringLiteral("音声ﾌｫﾙﾀﾞｰ"), &renamed), 0);
  EXPECT_EQ(renamed, P("音声ﾌｫﾙﾀﾞｰ"));
  EXPECT_TRUE(QFile::exists(P("音声ﾌｫﾙﾀﾞｰ/a.wav")));
  // The fixed names are only taken in the root: deeper they are plain names.
  QString created;
  EXPECT_EQ(store_.CreateFolder(P("FolderA"), QStringLiteral("FolderA"), &created), 0);
  EXPECT_EQ(created, P("FolderA/FolderA"));
  // Schedule holds date folders only, made through AddDateFolder.
  EXPECT_EQ(store_.CreateFolder(P("Schedule"), QStringLiteral("Mine")), EPERM);
  EXPECT_EQ(store_.AddDateFolder(QStringLiteral("2006010"), nullptr), EINVAL);
  EXPECT_EQ(store_.AddDateFolder(QStringLiteral("../../x"), nullptr), EINVAL);
  EXPECT_EQ(store_.AddDateFolder(QStringLiteral("20060105"), &created), 0);
  EXPECT_EQ(created, P("Schedule/20060105"));
  EXPECT_EQ(store_.AddDateFolder(QStringLiteral("20060105"), nullptr), EEXIST);
}

TEST_F(MessageStoreTest, AStoreAndAFixedFolderKeptOnAnotherDiskByALinkKeepWorking) {
  // The whole store is a link, and FolderA inside it is a link to a folder
  // elsewhere: both are the user's way of keeping recordings on another disk.
  const QString disk = base_ + QStringLiteral("/disk");
  ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/store")));
  ASSERT_TRUE(QDir().mkpath(disk + QStringLiteral("/a/Old")));
  const QString linkedRoot = base_ + QStringLiteral("/Linked");
  ASSERT_TRUE(MakeLink(disk + QStringLiteral("/store"), linkedRoot));
  MessageStore store(linkedRoot);
  ASSERT_TRUE(store.CreateOnDisk());
  ASSERT_TRUE(QDir(linkedRoot + QStringLiteral("/FolderA")).removeRecursively());
  ASSERT_TRUE(MakeLink(disk + QStringLiteral("/a"), linkedRoot + QStringLiteral("/FolderA")));

  const StoreFolder top = store.Scan();
  EXPECT_NE(Find(top, linkedRoot + QStringLiteral("/FolderA/Old")), nullptr);
  QString created;
  EXPECT_EQ(store.CreateFolder(linkedRoot + QStringLiteral("/FolderA"), QStringLiteral("New"), &created), 0);
  EXPECT_TRUE(QDir(disk + QStringLiteral("/a/New")).exists());
  EXPECT_EQ(store.RenameFolder(created, QStringLiteral("Newer")), 0);
  EXPECT_EQ(store.DeleteFolder(linkedRoot + QStringLiteral("/FolderA/Newer")), 0);
  EXPECT_EQ(store.DeleteFolder(linkedRoot + QStringLiteral("/FolderA/Old")), 0);
  EXPECT_FALSE(QDir(disk + QStringLiteral("/a/Old")).exists());
  EXPECT_EQ(store.DeleteFolder(linkedRoot + QStringLiteral("/FolderA")), EPERM);
  EXPECT_TRUE(QDir(disk + QStringLiteral("/a")).exists());
}

// Random create / rename / delete on a store holding a file in every folder,
// with names drawn from the tree's own texts, the fixed names and links.
// After every step: no file outside the deleted folder disappeared, the
// folders outside the store are untouched, and every scanned path lies
// inside the store.
TEST_F(MessageStoreTest, RandomFolderOperationsNeverLoseAFileOutsideTheDeletedFolder) {
  const QStringList names = {QStringLiteral("音声ﾌｫﾙﾀﾞｰ"), QStringLiteral("転送ﾌｧｲﾙﾄﾚｲ"), QStringLiteral("A ﾌｫﾙﾀﾞｰ"),
                             QStringLiteral("ﾚｺｰﾃﾞｨﾝｸﾞ"),  QStringLiteral("FolderA"),      QStringLiteral("folderb"),
                             QStringLiteral("Recording"),  QStringLiteral("x"),           QStringLiteral("..")};
  for (const char* fixed : {"Recording", "FolderA", "FolderB", "Schedule"}) {
    ASSERT_TRUE(Touch(P(fixed) + QStringLiteral("/keep.wav")));
  }
  ASSERT_TRUE(MakeLink(outside_, P("FolderB/out")));
  // Files are followed by inode, so that a renamed folder's files still count.
  auto collectFiles = [&] {
    QHash<quint64, QString> found;
    for (const QString& where : {root_, outside_}) {
      QDirIterator it(where, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0) found.insert(st.st_ino, path);
      }
    }
    return found;
  };
  QHash<quint64, QString> files = collectFiles();
  const QString outsideFile = outside_ + QStringLiteral("/keep/letter.wav");

  std::mt19937 random(20261216);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 400; ++step) {
    std::vector<QString> folders;
    Walk(store_.Scan(), [&](const StoreFolder& f) { folders.push_back(f.path); });
    for (const QString& path : folders) {
      ASSERT_TRUE(store_.Contains(path)) << path.toStdString();
    }
    const QString target = folders[static_cast<std::size_t>(pick(static_cast<int>(folders.size())))];
    const QString name = names[pick(names.size())] + (pick(2) ? QString::number(pick(3)) : QString());
    QString deleted;
    switch (pick(4)) {
      case 0:
      case 1: {
        QString created;
        if (store_.CreateFolder(target, name, &created) == 0) {
          ASSERT_TRUE(Touch(created + QStringLiteral("/f.wav")));
        }
        break;
      }
      case 2:
        store_.RenameFolder(target, name);
        break;
      case 3:
        if (store_.DeleteFolder(target) == 0) deleted = target;
        break;
    }
    const QHash<quint64, QString> now = collectFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
      if (now.contains(it.key())) continue;
      // A file may only go with the folder that was deleted.
      ASSERT_TRUE(!deleted.isEmpty() && it.value().startsWith(deleted + QLatin1Char('/')))
          << "step " << step << ": " << it.value().toStdString() << " disappeared";
    }
    ASSERT_TRUE(QFile::exists(outsideFile)) << "step " << step;
    for (const char* fixed : {"Recording", "FolderA", "FolderB", "Schedule"}) {
      ASSERT_TRUE(QFile::exists(P(fixed) + QStringLiteral("/keep.wav"))) << "step " << step;
    }
    files = now;
  }
}

}  // namespace
