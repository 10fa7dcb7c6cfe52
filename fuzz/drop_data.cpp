// File lists that file managers put on the clipboard or into a drag: any
// bytes in the four formats. What ReadFileDropData returns must be usable as
// it stands: an effect of 0, 1 or 2; files only with an effect; each file an
// absolute local path without NUL characters (a NUL would cut the path short
// when it reaches the file system, naming another file) that passes the
// voice-file filter; and the list, written out again by MakeFileDropData,
// reads back the same.
//
// Input: one byte of flags (bit 0 text/uri-list, bit 1 the GNOME form, bit 2
// the KDE form, bit 3 Preferred DropEffect), then for each present format a 16-bit little-endian length
// and that many bytes (cut to what is left).
#include <QMimeData>
#include <QStringList>
#include <memory>

#include "filedrop.h"
#include "fuzzcheck.h"

VXFUZZ_TARGET(drop_data) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  std::size_t at = 1;
  QMimeData mime;
  const char* formats[] = {vx::kUriListMime, vx::kGnomeCopiedFilesMime, vx::kKdeCutSelectionMime,
                           vx::kPreferredDropEffectMime};
  for (int i = 0; i < 4; ++i) {
    if ((flags & (1u << i)) == 0) continue;
    std::size_t length = 0;
    if (at + 2 <= size) {
      length = vxfuzz::Le16(data + at);
      at += 2;
    }
    length = std::min(length, size - at);
    mime.setData(QLatin1String(formats[i]),
                 QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length)));
    at += length;
  }

  QStringList files{QStringLiteral("/untouched.wav")};
  const int effect = vx::ReadFileDropData(&mime, files);
  VXFUZZ_CHECK(effect == vx::kDropEffectNone || effect == vx::kDropEffectCopy || effect == vx::kDropEffectMove,
               "effect " << effect);
  if (effect == vx::kDropEffectNone) return 0;
  VXFUZZ_CHECK(!files.isEmpty(), "an effect without files");
  for (const QString& file : files) {
    VXFUZZ_CHECK(file.startsWith(QLatin1Char('/')), "not an absolute path: " << file.toStdString());
    VXFUZZ_CHECK(!file.contains(QChar(0)), "a NUL inside " << file.toUtf8().toHex().toStdString());
    VXFUZZ_CHECK(vx::ExtensionFilter(file), "not a voice file: " << file.toStdString());
  }

  // What we offer from these files reads back as the same list and effect.
  const std::unique_ptr<QMimeData> again(vx::MakeFileDropData(files, effect));
  VXFUZZ_CHECK(again != nullptr, "no data made of " << files.size() << " files");
  QStringList reread;
  const int rereadEffect = vx::ReadFileDropData(again.get(), reread);
  VXFUZZ_CHECK(rereadEffect == effect, "effect " << effect << " read back as " << rereadEffect);
  VXFUZZ_CHECK(reread == files, "the list of " << files.size() << " files read back as " << reread.size()
                                               << (reread.isEmpty() ? "" : ", first " + reread.front().toStdString()));
  return 0;
}
