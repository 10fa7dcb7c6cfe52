#include "sessionlink.h"

#include <QObject>
#include <type_traits>

#include "appstate.h"

#if VX_HAVE_VOICEFILE
#include "voicefilewriter.h"
#endif
#if VX_HAVE_RECORDER
#include "dssdevicectrl.h"
#endif

namespace vx::session {

struct OwnedObjects {
#if VX_HAVE_RECORDER
  CDssDeviceCtrl deviceCtrl;
#endif
#if VX_HAVE_VOICEFILE
  vx::VoiceFileWriter voiceWriter;
#endif
  // Without the recorder link the shell keeps the suspension flag itself.
  bool suspended = false;
};

namespace {
// Points the application state's writer field at the writer when the field
// has the writer's type (the state may declare it before the voice file
// library is part of the build; then the field stays empty).
template <typename Field, typename Writer>
void AssignWriter(Field& field, Writer* writer) {
  if constexpr (std::is_convertible_v<Writer*, Field>) {
    field = writer;
  }
}

// The objects of the one application state of the process.
OwnedObjects* gOwned = nullptr;
[[maybe_unused]] OwnedObjects* ownedOf(AppState& /*app*/) { return gOwned; }
}  // namespace

void OwnedObjectsDeleter::operator()(OwnedObjects* owned) const { delete owned; }

OwnedObjectsPtr CreateOwnedObjects(AppState& app) {
  OwnedObjectsPtr owned(new OwnedObjects);
#if VX_HAVE_RECORDER
  app.deviceCtrl = &owned->deviceCtrl;
#endif
#if VX_HAVE_VOICEFILE
  AssignWriter(app.voiceWriter, &owned->voiceWriter);
#endif
  (void)app;
  gOwned = owned.get();
  return owned;
}

void DestroyOwnedObjects(AppState& app, OwnedObjectsPtr& owned) {
  app.deviceCtrl = nullptr;
  app.voiceWriter = nullptr;
  if (gOwned == owned.get()) {
    gOwned = nullptr;
  }
  owned.reset();
}

void Init(AppState& app) {
#if VX_HAVE_RECORDER
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->Init(nullptr);
    app.osFamily = app.deviceCtrl->osFamily;
    app.osVersionCode = app.deviceCtrl->osVersionCode;
  }
#else
  // No recorder link: the platform codes of "other platforms".
  app.osFamily = -1;
  app.osVersionCode = -1;
#endif
}

void SetNotifyWindow(AppState& app, QObject* window) {
#if VX_HAVE_RECORDER
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->SetNotifyWindow(window);
  }
#else
  (void)app;
  (void)window;
#endif
}

bool Suspended(AppState& app) {
#if VX_HAVE_RECORDER
  return app.deviceCtrl != nullptr && app.deviceCtrl->suspended;
#else
  OwnedObjects* owned = ownedOf(app);
  return owned != nullptr && owned->suspended;
#endif
}

void SetSuspended(AppState& app, bool on) {
#if VX_HAVE_RECORDER
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->suspended = on;
  }
#else
  if (OwnedObjects* owned = ownedOf(app)) {
    owned->suspended = on;
  }
#endif
}

bool Busy(AppState& app) {
#if VX_HAVE_RECORDER
  return app.deviceCtrl != nullptr && app.deviceCtrl->state().busy;
#else
  (void)app;
  return false;
#endif
}

void ClosePort(AppState& app) {
#if VX_HAVE_RECORDER
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->state().portOpen = false;
    app.deviceCtrl->usb().CloseUSBPort(0);
  }
#else
  (void)app;
#endif
}

void OnDeviceChange(AppState& app, int event) {
#if VX_HAVE_RECORDER
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->OnDeviceChange(event);
  }
#else
  (void)app;
  (void)event;
#endif
}

bool ImaAdpcmAvailable() {
#if VX_HAVE_VOICEFILE
  return vx::VoiceFileWriter::IsImaAdpcmAvailable();
#else
  return true;  // the encoder is the program's own
#endif
}

}  // namespace vx::session
