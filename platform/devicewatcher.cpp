#include "devicewatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSettings>
#include <QSocketNotifier>
#include <QTimer>

#include "settings.h"

namespace vx {

namespace {

constexpr const char* kIdentityFile = "VXCARD.ID";

QByteArray ReadAll(int fd) {
  QByteArray all;
  if (::lseek(fd, 0, SEEK_SET) < 0) {
    return all;
  }
  char buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    all.append(buf, static_cast<int>(n));
  }
  return all;
}

QString ConfiguredCardPath() {
  const QByteArray env = qgetenv("VOXTIDE_CARD");
  if (!env.isEmpty()) {
    return QFile::decodeName(env);
  }
  auto settings = UserSettings();
  return settings ? settings->value(QStringLiteral("Recorder/CardPath")).toString() : QString();
}

// A folder that stands for a recorder mounted as a drive (VOXTIDE_DRIVE).
QString ConfiguredDrivePath() { return qEnvironmentVariable("VOXTIDE_DRIVE"); }

}  // namespace

DeviceWatcher::DeviceWatcher(QObject* parent) : QObject(parent), settle_(new QTimer(this)) {
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  connect(settle_, &QTimer::timeout, this, &DeviceWatcher::Report);

  // The kernel marks the mount table with POLLPRI|POLLERR when it changes.
  mountFd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (mountFd_ >= 0) {
    mounts_ = ReadAll(mountFd_);
    mountNotifier_ = new QSocketNotifier(mountFd_, QSocketNotifier::Exception, this);
    connect(mountNotifier_, &QSocketNotifier::activated, this, &DeviceWatcher::OnMountsChanged);
  }

  cardPath_ = ConfiguredCardPath();
  if (!cardPath_.isEmpty()) cardPath_ = QDir::cleanPath(QDir(cardPath_).absolutePath());
  drivePath_ = ConfiguredDrivePath();
  if (!drivePath_.isEmpty()) drivePath_ = QDir::cleanPath(QDir(drivePath_).absolutePath());
  if (!cardPath_.isEmpty() || !drivePath_.isEmpty()) {
    fsWatcher_ = new QFileSystemWatcher(this);
    connect(fsWatcher_, &QFileSystemWatcher::directoryChanged, this, &DeviceWatcher::OnPathChanged);
    connect(fsWatcher_, &QFileSystemWatcher::fileChanged, this, &DeviceWatcher::OnPathChanged);
    cardState_ = CardState();
    Rearm();
  }
}

DeviceWatcher::~DeviceWatcher() {
  delete mountNotifier_;
  mountNotifier_ = nullptr;
  if (mountFd_ >= 0) {
    ::close(mountFd_);
  }
}

void DeviceWatcher::OnMountsChanged() {
  // Reading the table again acknowledges the change.
  QByteArray now = ReadAll(mountFd_);
  if (now != mounts_) {
    mounts_ = std::move(now);
    settle_->start();
  }
}

// What the card location looks like now: absent, or the identity file's size and time.
QString DeviceWatcher::CardState() const {
  QString state;
  QFileInfo id(cardPath_ + QLatin1Char('/') + QLatin1String(kIdentityFile));
  if (!cardPath_.isEmpty() && id.exists()) {
    state = QStringLiteral("%1 %2 %3")
                .arg(id.size())
                .arg(id.lastModified().toMSecsSinceEpoch())
                .arg(id.metadataChangeTime().toMSecsSinceEpoch());
  }
  // A drive folder: which entries its root holds (its recorder folders or
  // recordings coming and going).
  if (!drivePath_.isEmpty() && QFileInfo(drivePath_).isDir()) {
    state += QStringLiteral("|drive:") +
             QDir(drivePath_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                        QDir::Name)
                 .join(QLatin1Char('/'));
  }
  return state;
}

// Watches the card folder (its identity file coming and going), the identity
// file itself, and the nearest existing folder above the card (the card folder
// being created or removed). Paths that vanished drop out of the watcher, so
// this runs again after every change.
void DeviceWatcher::Rearm() {
  if (fsWatcher_ == nullptr) {
    return;
  }
  QStringList wanted;
  if (!cardPath_.isEmpty()) {
    const QString id = cardPath_ + QLatin1Char('/') + QLatin1String(kIdentityFile);
    if (QFileInfo::exists(id)) {
      wanted << id;
    }
  }
  for (const QString& path : {cardPath_, drivePath_}) {
    if (path.isEmpty()) continue;
    if (QFileInfo(path).isDir()) {
      wanted << path;
    }
    QString up = QFileInfo(path).absolutePath();
    while (!QFileInfo(up).isDir() && up != QLatin1String("/")) {
      up = QFileInfo(up).absolutePath();
    }
    if (!wanted.contains(up)) wanted << up;
  }
  const QStringList watched = fsWatcher_->files() + fsWatcher_->directories();
  for (const QString& p : watched) {
    if (!wanted.contains(p)) {
      fsWatcher_->removePath(p);
    }
  }
  for (const QString& p : wanted) {
    if (!watched.contains(p)) {
      fsWatcher_->addPath(p);
    }
  }
}

void DeviceWatcher::OnPathChanged() {
  Rearm();
  QString now = CardState();
  if (now != cardState_) {
    cardState_ = std::move(now);
    settle_->start();
  }
}

void DeviceWatcher::Report() { emit deviceNodesChanged(); }

}  // namespace vx
