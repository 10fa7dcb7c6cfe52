#include "sessionlink.h"

#include <QObject>

#include "appstate.h"
#include "dssdevicectrl.h"
#include "voicefilewriter.h"

namespace vx::session {

struct OwnedObjects {
  CDssDeviceCtrl deviceCtrl;
  vx::VoiceFileWriter voiceWriter;
};

void OwnedObjectsDeleter::operator()(OwnedObjects* owned) const { delete owned; }

OwnedObjectsPtr CreateOwnedObjects(AppState& app) {
  OwnedObjectsPtr owned(new OwnedObjects);
  app.deviceCtrl = &owned->deviceCtrl;
  app.voiceWriter = &owned->voiceWriter;
  return owned;
}

void DestroyOwnedObjects(AppState& app, OwnedObjectsPtr& owned) {
  app.deviceCtrl = nullptr;
  app.voiceWriter = nullptr;
  owned.reset();
}

void Init(AppState& app) {
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->Init(nullptr);
    app.osFamily = app.deviceCtrl->osFamily;
    app.osVersionCode = app.deviceCtrl->osVersionCode;
  }
}

void SetNotifyWindow(AppState& app, QObject* window) {
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->SetNotifyWindow(window);
  }
}

bool Suspended(AppState& app) {
  return app.deviceCtrl != nullptr && app.deviceCtrl->suspended;
}

void SetSuspended(AppState& app, bool on) {
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->suspended = on;
  }
}

bool Busy(AppState& app) {
  return app.deviceCtrl != nullptr && app.deviceCtrl->state().busy;
}

void ClosePort(AppState& app) {
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->state().portOpen = false;
    app.deviceCtrl->usb().CloseUSBPort(0);
  }
}

void OnDeviceChange(AppState& app, int event) {
  if (app.deviceCtrl != nullptr) {
    app.deviceCtrl->OnDeviceChange(event);
  }
}

bool ImaAdpcmAvailable() {
  return vx::VoiceFileWriter::IsImaAdpcmAvailable();
}

}  // namespace vx::session
