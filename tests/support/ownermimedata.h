// Clipboard or drag data as another program offers it, with targets that it
// lists but fails to deliver: a refused target gives no data at all (what
// QMimeData yields when the owner refuses or never answers), an empty one
// gives zero bytes. It records which targets were asked for.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace vx::test {

class OwnerMimeData : public QMimeData {
 public:
  enum Fault { kNone, kRefused, kEmpty };
  struct Target {
    const char* format;
    QByteArray bytes;
    Fault fault = kNone;
  };

  explicit OwnerMimeData(std::vector<Target> targets) : targets_(std::move(targets)) {}

  QStringList formats() const override {
    QStringList list;
    for (const Target& t : targets_) list << QString::fromLatin1(t.format);
    return list;
  }
  bool hasFormat(const QString& format) const override { return formats().contains(format); }

  // The targets asked for, in order.
  mutable QStringList asked;

 protected:
  QVariant retrieveData(const QString& format, QMetaType) const override {
    asked << format;
    for (const Target& t : targets_) {
      if (format != QLatin1String(t.format)) continue;
      if (t.fault == kRefused) return QVariant();
      return t.fault == kEmpty ? QByteArray() : t.bytes;
    }
    return QVariant();
  }

 private:
  std::vector<Target> targets_;
};

}  // namespace vx::test
