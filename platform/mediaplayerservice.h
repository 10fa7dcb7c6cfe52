// The program as a media player on the desktop's session bus (the MPRIS
// D-Bus interface, version 2): desktop media keys, panel applets and
// `playerctl --player=voxtide play-pause` reach playback through it, while
// any window has the focus and without any global key grab.
//
// The service knows nothing of playback itself: the program hands it hooks
// that read the player's state and run its transport commands. It asks for
// the state again through Refresh() (the program calls it when playback or
// the current file may have changed) and announces what changed with the
// standard PropertiesChanged signal; seeks are announced with Seeked.
//
// The bus is used only when the session has one (DBUS_SESSION_BUS_ADDRESS
// set, or $XDG_RUNTIME_DIR/bus present), so that no bus is ever started on
// the program's behalf. User-interface thread only.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace vx {

enum class PlayerStatus { Stopped, Paused, Playing };

// What the player shows now.
struct PlayerState {
  PlayerStatus status = PlayerStatus::Stopped;
  QString path;            // the current file, empty when none is loaded
  qint64 lengthUs = 0;     // its length in microseconds
  qint64 positionUs = 0;   // the play position in microseconds
};

// What the service asks of the program. Null hooks: the command does
// nothing (and the matching Can* property is false where there is one).
struct PlayerHooks {
  std::function<PlayerState()> state;
  std::function<void()> play;
  std::function<void()> pause;
  std::function<void()> stop;
  // Moves the position to `us` (already within 0 ... length).
  std::function<void(qint64 us)> setPosition;
  std::function<void()> raise;
  std::function<void()> quit;
  // The playback rate: null `rate` reads 1.0; null `setRate` leaves it
  // read-only (writes are ignored).
  std::function<double()> rate;
  std::function<void(double)> setRate;
  // The program's own volume 0.0 ... 1.0 (read only); null reads 1.0.
  std::function<double()> volume;
};

class MediaPlayerService : public QObject {
  Q_OBJECT

 public:
  static constexpr char kServiceName[] = "org.mpris.MediaPlayer2.voxtide";
  static constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
  static constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
  static constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
  static constexpr double kMinimumRate = 0.5;
  static constexpr double kMaximumRate = 2.0;

  explicit MediaPlayerService(PlayerHooks hooks, QObject* parent = nullptr);
  ~MediaPlayerService() override;

  // The session bus's address when the session has one configured, else
  // empty: DBUS_SESSION_BUS_ADDRESS, else unix:path=$XDG_RUNTIME_DIR/bus
  // when that socket exists.
  static QString SessionBusAddress();

  // Connects to the session bus (when SessionBusAddress() names one),
  // exports the object and takes the service name. False, with the reason
  // in lastError(), when there is no bus or the name is taken.
  bool Register();
  bool registered() const { return registered_; }
  QString lastError() const { return lastError_; }

  // Replaces the rate hooks (see PlayerHooks) and announces the rate.
  void SetRateHooks(std::function<double()> rate, std::function<void(double)> setRate);

  // Reads the state again and sends PropertiesChanged for what changed.
  void Refresh();
  // Announces a jump of the position (the Seeked signal), with the
  // position read now.
  void AnnounceSeek();

  // --- the D-Bus methods and properties (called by the adaptors) ---
  const PlayerHooks& hooks() const { return hooks_; }
  PlayerState State() const;
  QString StatusText(const PlayerState& state) const;
  QVariantMap Metadata(const PlayerState& state) const;
  QString TrackId(const PlayerState& state) const;
  void Seek(qint64 offsetUs);
  void SetPosition(const QString& trackId, qint64 positionUs);
  double Rate() const;
  void SetRate(double rate);

 private slots:
  // Quit sent as a signal to the player (see Register).
  void OnQuitSignal();

 private:
  void SendChanged(const char* interface, const QVariantMap& changed);

  PlayerHooks hooks_;
  std::unique_ptr<QDBusConnection> bus_;
  QString connectionName_;
  bool registered_ = false;
  QString lastError_;
  // What was last announced.
  QString shownStatus_;
  QVariantMap shownMetadata_;
  double shownRate_ = 1.0;
  bool shownCanPlay_ = false;
};

}  // namespace vx
