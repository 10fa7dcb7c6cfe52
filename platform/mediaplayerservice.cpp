/*
 * Puts the player on the session bus through two Qt adaptors attached to the service object: one
 * answers the root interface (identity, raise, quit), the other the transport. Every property read
 * and method call goes back to the service, which asks the program's hooks for the state and runs
 * their commands. Register opens a private bus connection, exports the object and takes the name.
 * Refresh and AnnounceSeek send nothing until that succeeds. Refresh compares the state with what
 * was last announced and sends one PropertiesChanged holding only what differs.
 */
#include "mediaplayerservice.h"

#include <QCryptographicHash>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <atomic>

#include "busaccess.h"

namespace vx {

namespace {

constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
// The track id MPRIS reserves for no track, used while no file is loaded.
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// Prefix of the per-file track ids built by TrackId.
constexpr char kTrackPrefix[] = "/org/voxtide/track/";

// The root interface: who the player is.
class RootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
  RootAdaptor(MediaPlayerService* service, QObject* object) : QDBusAbstractAdaptor(object), service_(service) {}
  // Quit and Raise are offered only when the program gave a hook for them.
  bool CanQuit() const { return static_cast<bool>(service_->hooks().quit); }
  bool CanRaise() const { return static_cast<bool>(service_->hooks().raise); }
  bool HasTrackList() const { return false; }
  QString Identity() const { return QStringLiteral("Voxtide"); }
  QString DesktopEntry() const { return QStringLiteral("voxtide"); }
  QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
  QStringList SupportedMimeTypes() const {
    return {QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"), QStringLiteral("audio/vnd.wave")};
  }

 public slots:
  void Raise() {
    if (service_->hooks().raise) service_->hooks().raise();
  }
  void Quit() {
    if (service_->hooks().quit) service_->hooks().quit();
  }

 private:
  MediaPlayerService* service_;
};

// The player interface: the transport.
class PlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ MinimumRate)
  Q_PROPERTY(double MaximumRate READ MaximumRate)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ CanPlay)
  Q_PROPERTY(bool CanPause READ CanPause)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)

 public:
  PlayerAdaptor(MediaPlayerService* service, QObject* object) : QDBusAbstractAdaptor(object), service_(service) {}
  QString PlaybackStatus() const { return service_->StatusText(service_->State()); }
  double Rate() const { return service_->Rate(); }
  void SetRate(double rate) { service_->SetRate(rate); }
  QVariantMap Metadata() const { return service_->Metadata(service_->State()); }
  // Read only: no WRITE is declared, so callers on the bus cannot change the volume.
  double Volume() const { return service_->hooks().volume ? service_->hooks().volume() : 1.0; }
  // Read fresh on every property read; Refresh never announces Position, so listeners follow
  // Seeked or read it again.
  qlonglong Position() const { return service_->State().positionUs; }
  double MinimumRate() const { return MediaPlayerService::kMinimumRate; }
  double MaximumRate() const { return MediaPlayerService::kMaximumRate; }
  bool CanGoNext() const { return false; }
  bool CanGoPrevious() const { return false; }
  // Play and Pause are offered only while a file is loaded; Refresh announces both when that
  // changes.
  bool CanPlay() const { return !service_->State().path.isEmpty(); }
  bool CanPause() const { return !service_->State().path.isEmpty(); }
  bool CanSeek() const { return static_cast<bool>(service_->hooks().setPosition); }
  bool CanControl() const { return true; }

 public slots:
  // Next, Previous and OpenUri accept the call and do nothing, matching CanGoNext and
  // CanGoPrevious being false.
  void Next() {}
  void Previous() {}
  // Refresh runs after the hook so that a status change the hook caused is announced at once.
  void Play() {
    if (service_->hooks().play) service_->hooks().play();
    service_->Refresh();
  }
  void Pause() {
    if (service_->hooks().pause) service_->hooks().pause();
    service_->Refresh();
  }
  // Decides by the status read now: Paused and Stopped both lead to Play.
  void PlayPause() {
    if (service_->State().status == PlayerStatus::Playing) {
      Pause();
    } else {
      Play();
    }
  }
  void Stop() {
    if (service_->hooks().stop) service_->hooks().stop();
    service_->Refresh();
  }
  // The offset is in microseconds and relative to the current position.
  void Seek(qlonglong offset) { service_->Seek(offset); }
  void SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    service_->SetPosition(trackId.path(), position);
  }
  void OpenUri(const QString&) {}

 signals:
  // Declared so the interface lists Seeked; AnnounceSeek sends it as a message built by the
  // service.
  void Seeked(qlonglong position);

 private:
  MediaPlayerService* service_;
};

}  // namespace

// The adaptors are children of this object and die with it; they are reached only after Register
// exports the object with ExportAdaptors.
MediaPlayerService::MediaPlayerService(PlayerHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
  new RootAdaptor(this, this);
  new PlayerAdaptor(this, this);
}

// Undoes Register in reverse order: the object, then the name, then the connection. The local
// connection handle is released before disconnectFromBus closes the named connection.
MediaPlayerService::~MediaPlayerService() {
  if (bus_) {
    bus_->unregisterObject(QLatin1String(kObjectPath));
    if (registered_) bus_->unregisterService(QLatin1String(kServiceName));
    bus_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
  }
}

QString MediaPlayerService::SessionBusAddress() { return ConfiguredSessionBusAddress(); }

bool MediaPlayerService::Register() {
  // Calling it again after success changes nothing.
  if (registered_) {
    return true;
  }
  const QString address = SessionBusAddress();
  if (address.isEmpty()) {
    lastError_ = QStringLiteral("no session bus configured");
    return false;
  }
  // A connection of our own, by the address found above: the default
  // session connection would try to start a bus where there is none.
  static std::atomic<int> serial{0};
  // The counter gives every service a distinct connection name (vx-media-player-1, then -2, ...),
  // so two services never share or close each other's connection.
  connectionName_ = QStringLiteral("vx-media-player-%1").arg(++serial);
  bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, connectionName_));
  // On any failure below registered_ stays false, so Refresh and AnnounceSeek send nothing;
  // lastError() holds the bus's reason.
  if (!bus_->isConnected()) {
    lastError_ = bus_->lastError().message();
    return false;
  }
  if (!bus_->registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAdaptors)) {
    lastError_ = bus_->lastError().message();
    return false;
  }
  // The name is taken only after the object is exported. If the name is taken, the export is
  // undone so no object is left answering under another name.
  if (!bus_->registerService(QLatin1String(kServiceName))) {
    lastError_ = bus_->lastError().message();
    bus_->unregisterObject(QLatin1String(kObjectPath));
    return false;
  }
  // "dbus-send" without "--print-reply" sends Quit as a signal addressed to
  // the player, not as a method call: it quits all the same.
  bus_->connect(QString(), QLatin1String(kObjectPath), QLatin1String(kRootInterface), QStringLiteral("Quit"), this,
                SLOT(OnQuitSignal()));
  registered_ = true;
  // Records the current state as already announced, so the first Refresh sends only what changed
  // after registration.
  const PlayerState state = State();
  shownStatus_ = StatusText(state);
  shownMetadata_ = Metadata(state);
  shownRate_ = Rate();
  shownCanPlay_ = !state.path.isEmpty();
  return true;
}

void MediaPlayerService::OnQuitSignal() {
  if (hooks_.quit) hooks_.quit();
}

// Without a state hook the player reads as stopped with no file.
PlayerState MediaPlayerService::State() const { return hooks_.state ? hooks_.state() : PlayerState{}; }

// Stopped, and any value outside the enum, fall through to "Stopped".
QString MediaPlayerService::StatusText(const PlayerState& state) const {
  switch (state.status) {
    case PlayerStatus::Playing: return QStringLiteral("Playing");
    case PlayerStatus::Paused: return QStringLiteral("Paused");
    case PlayerStatus::Stopped: break;
  }
  return QStringLiteral("Stopped");
}

// For example the path /music/a.wav gives /org/voxtide/track/ followed by the 40 hex digits of its
// SHA-1. The same path always gives the same id, so SetPosition can check that the caller means
// the current file.
QString MediaPlayerService::TrackId(const PlayerState& state) const {
  if (state.path.isEmpty()) {
    return QLatin1String(kNoTrack);
  }
  // Object paths allow only [A-Za-z0-9_]: the path's digest names the track.
  const QByteArray digest = QCryptographicHash::hash(state.path.toUtf8(), QCryptographicHash::Sha1).toHex();
  return QLatin1String(kTrackPrefix) + QString::fromLatin1(digest);
}

// With no file loaded, the map holds only mpris:trackid set to NoTrack.
QVariantMap MediaPlayerService::Metadata(const PlayerState& state) const {
  QVariantMap metadata;
  metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackId(state))));
  if (!state.path.isEmpty()) {
    metadata.insert(QStringLiteral("xesam:title"), QFileInfo(state.path).fileName());
    metadata.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(state.path).toString());
    // The length is passed as qlonglong so that it goes on the bus as a 64-bit integer.
    metadata.insert(QStringLiteral("mpris:length"), QVariant::fromValue(static_cast<qlonglong>(state.lengthUs)));
  }
  return metadata;
}

void MediaPlayerService::Seek(qint64 offsetUs) {
  const PlayerState state = State();
  if (!hooks_.setPosition || state.path.isEmpty()) {
    return;
  }
  // Example: position 10 s, length 60 s. An offset of -15 s gives -5,000,000 µs, clamped to 0; an
  // offset of +55 s gives 65 s, clamped to 60 s.
  const qint64 target = std::clamp<qint64>(state.positionUs + offsetUs, 0, state.lengthUs);
  hooks_.setPosition(target);
  AnnounceSeek();
  Refresh();
}

// Unlike Seek, a position out of range is dropped rather than clamped.
void MediaPlayerService::SetPosition(const QString& trackId, qint64 positionUs) {
  const PlayerState state = State();
  // A position for another track, or outside this one, is ignored.
  if (!hooks_.setPosition || state.path.isEmpty() || trackId != TrackId(state) || positionUs < 0 ||
      positionUs > state.lengthUs) {
    return;
  }
  hooks_.setPosition(positionUs);
  AnnounceSeek();
  Refresh();
}

double MediaPlayerService::Rate() const { return hooks_.rate ? hooks_.rate() : 1.0; }

void MediaPlayerService::SetRate(double rate) {
  // The negated comparison also rejects NaN, as well as zero and negative rates. An accepted rate
  // is clamped: 3.0 becomes 2.0 and 0.2 becomes 0.5.
  if (!hooks_.setRate || !(rate > 0.0)) {
    return;
  }
  hooks_.setRate(std::clamp(rate, kMinimumRate, kMaximumRate));
  Refresh();
}

void MediaPlayerService::SetRateHooks(std::function<double()> rate, std::function<void(double)> setRate) {
  hooks_.rate = std::move(rate);
  hooks_.setRate = std::move(setRate);
  // Refresh sends Rate only if the new hook reads a different value than was last announced.
  Refresh();
}

void MediaPlayerService::AnnounceSeek() {
  if (!registered_) {
    return;
  }
  QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kObjectPath), QLatin1String(kPlayerInterface),
                                                   QStringLiteral("Seeked"));
  // The position is read anew, after the hook has moved it.
  signal << static_cast<qlonglong>(State().positionUs);
  bus_->send(signal);
}

void MediaPlayerService::Refresh() {
  if (!registered_) {
    return;
  }
  const PlayerState state = State();
  QVariantMap changed;
  const QString status = StatusText(state);
  if (status != shownStatus_) {
    shownStatus_ = status;
    changed.insert(QStringLiteral("PlaybackStatus"), status);
  }
  const QVariantMap metadata = Metadata(state);
  if (metadata != shownMetadata_) {
    shownMetadata_ = metadata;
    changed.insert(QStringLiteral("Metadata"), metadata);
  }
  // CanPlay and CanPause both follow whether a file is loaded, so they always change together.
  const bool canPlay = !state.path.isEmpty();
  if (canPlay != shownCanPlay_) {
    shownCanPlay_ = canPlay;
    changed.insert(QStringLiteral("CanPlay"), canPlay);
    changed.insert(QStringLiteral("CanPause"), canPlay);
  }
  const double rate = Rate();
  // The comparison is exact, so any different value, however small the change, is announced.
  if (rate != shownRate_) {
    shownRate_ = rate;
    changed.insert(QStringLiteral("Rate"), rate);
  }
  if (!changed.isEmpty()) {
    SendChanged(kPlayerInterface, changed);
  }
}

void MediaPlayerService::SendChanged(const char* interface, const QVariantMap& changed) {
  QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kObjectPath), QLatin1String(kPropertiesInterface),
                                                   QStringLiteral("PropertiesChanged"));
  // The empty list of invalidated properties means every changed property's new value is carried
  // in the map.
  signal << QLatin1String(interface) << changed << QStringList();
  bus_->send(signal);
}

}  // namespace vx

#include "mediaplayerservice.moc"
