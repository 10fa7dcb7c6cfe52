// The library wrapper and the recorder session on the real recorder library
// stand-in and a virtual card: presence polls, the wrapper's flag rules, and a
// library that is missing or incomplete.
#include <dlfcn.h>

#include <QCoreApplication>

#include "dssdevicectrl.h"
#include "linkfixture.h"

namespace {

// Folder given to every controller built below that is meant to load the recorder library
// successfully; the last test passes other folders instead.
const QString kRealLibraryFolder = QStringLiteral(VX90USB_DIR);

// Init marks the virtual card present and reads its identifier and device number. After an unplug,
// Poll returns 0, clears presence and the device number, and keeps the identifier. After a replug,
// Poll returns kPresent.
TEST_F(LinkTest, PollFindsTheCardAndForgetsItWhenUnplugged) {
  MakeCard();
  CDssDeviceCtrl ctrl(kRealLibraryFolder);
  ASSERT_TRUE(ctrl.usb().IsLoaded());
  // Both fields hold -1 straight after construction, before Init has run.
  EXPECT_EQ(ctrl.osFamily, -1);
  EXPECT_EQ(ctrl.osVersionCode, -1);
  ctrl.Init(&frame_);
  EXPECT_EQ(ctrl.state().present, 1);
  EXPECT_EQ(ctrl.identifier(), QStringLiteral("TESTCARD"));
  EXPECT_EQ(ctrl.deviceNumber(), 42u);

  // The card tool changes the card outside the controller, so nothing in the controller's state
  // moves until the next Poll.
  ASSERT_EQ(RunCardTool({"unplug", card_}).status(), 0);
  EXPECT_EQ(ctrl.Poll(), 0);
  EXPECT_EQ(ctrl.state().present, 0);
  EXPECT_EQ(ctrl.deviceNumber(), 0u);
  EXPECT_EQ(ctrl.identifier(), QStringLiteral("TESTCARD")) << "the last identifier is kept";
  ASSERT_EQ(RunCardTool({"plug", card_}).status(), 0);
  EXPECT_EQ(ctrl.Poll(), CDssDeviceCtrl::kPresent);
}

// The card is unplugged first, so any poll that does run shows up as present dropping from 1 to 0.
// This makes it visible which calls actually polled.
TEST_F(LinkTest, DeviceChangesPollOnlyForEventSevenWhenIdle) {
  MakeCard();
  CDssDeviceCtrl ctrl(kRealLibraryFolder);
  ctrl.Init(&frame_);
  ASSERT_EQ(ctrl.state().present, 1);
  ASSERT_EQ(RunCardTool({"unplug", card_}).status(), 0);

  // Only event 7 polls. 0x8000 leaves present at 1 although the card is already gone.
  EXPECT_EQ(ctrl.OnDeviceChange(0x8000), 0) << "arrival events other than 7 do not poll";
  EXPECT_EQ(ctrl.state().present, 1);
  ctrl.suspended = 1;
  // While suspended, both the event and a direct Poll return 0 and leave the stale presence in
  // place.
  EXPECT_EQ(ctrl.OnDeviceChange(7), 0);
  EXPECT_EQ(ctrl.Poll(), 0);
  EXPECT_EQ(ctrl.state().present, 1) << "nothing happens while suspended";
  ctrl.suspended = 0;
  ctrl.state().busy = 1;
  EXPECT_EQ(ctrl.OnDeviceChange(7), 0);
  EXPECT_EQ(ctrl.state().present, 1) << "nothing happens while busy";
  ctrl.state().busy = 0;
  EXPECT_EQ(ctrl.OnDeviceChange(7), 0);
  EXPECT_EQ(ctrl.state().present, 0) << "the poll saw the card gone";
  ASSERT_EQ(RunCardTool({"plug", card_}).status(), 0);
  // OnDeviceChange passes on what its poll returned, so it returns kPresent once the card is back.
  EXPECT_EQ(ctrl.OnDeviceChange(7), CDssDeviceCtrl::kPresent);
}

// The wrapper sets busy when a listing or file open succeeds and clears it when a listing ends or
// StopKT1 goes through. It sets portOpen on a successful open and clears it on close. Each time
// busy is cleared, one recorderIdle report reaches the frame.
TEST_F(LinkTest, WrapperKeepsTheBusyAndPortFlags) {
  MakeCard();
  CDssDeviceCtrl ctrl(kRealLibraryFolder);
  ctrl.Init(&frame_);
  CVX90USB& usb = ctrl.usb();
  RecorderState& st = ctrl.state();
  int idle = 0;  // the recorderIdle reports that reached the frame
  QObject::connect(&st.events, &RecorderEvents::recorderIdle, &frame_, [&idle] { ++idle; });

  Fault("StopKT1 5");  // shows whether StopKT1 reached the library
  // With busy at 0, the wrapper answers 2 itself. The faulted 5 would only come back if the call
  // had reached the library.
  EXPECT_EQ(usb.StopKT1(), 2) << "not busy: not passed on";
  EXPECT_EQ(usb.InitUSBPortEx(&frame_, 0), 2);
  EXPECT_EQ(st.portOpen, 1);

  vx::RecorderFileInfo info{};
  // A result of 2 means success throughout this test. Starting a listing sets busy, and each
  // further entry keeps it set.
  ASSERT_EQ(usb.GetDSSFileInfoFirst(1, &info), 2);
  EXPECT_EQ(st.busy, 1);
  ASSERT_EQ(usb.GetDSSFileInfoNext(1, &info), 2);
  EXPECT_EQ(st.busy, 1);
  // The first non-2 result ends the listing. It clears busy and produces one recorderIdle.
  EXPECT_NE(usb.GetDSSFileInfoNext(1, &info), 2);  // end of the listing
  EXPECT_EQ(st.busy, 0);
  // The idle count is read only after the event loop has run, so a report delivered through it is
  // counted too.
  QCoreApplication::processEvents();
  EXPECT_EQ(idle, 1);

  VxTransferRecord rec{};
  ASSERT_EQ(usb.OpenKT1File(1, 1, 512, &rec), 2);
  EXPECT_EQ(st.busy, 1);
  // Now busy, StopKT1 reaches the library, which returns the faulted 5. Busy is cleared even
  // though the result is not 2.
  EXPECT_EQ(usb.StopKT1(), 5) << "busy: passed on";
  EXPECT_EQ(st.busy, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(idle, 2);

  // An open that fails with 8 neither sets busy nor produces a report.
  EXPECT_EQ(usb.OpenKT1File(1, 9, 512, &rec), 8);
  EXPECT_EQ(st.busy, 0) << "a failed open leaves the flag";

  EXPECT_EQ(usb.CloseUSBPort(0), 2);
  EXPECT_EQ(st.portOpen, 0);
  ClearFaults();
  // With the earlier fault cleared, InitUSBPortEx now fails with 4. The wrapper passes the 4
  // through and leaves portOpen at 0.
  Fault("InitUSBPortEx 4");
  EXPECT_EQ(usb.InitUSBPortEx(&frame_, 0), 4);
  EXPECT_EQ(st.portOpen, 0);
}

// Two cases: a folder with no library, and a library missing some entry points. In both, IsLoaded
// is false, Init finds no recorder, every wrapped call answers something other than 2, and both
// flags stay 0.
TEST_F(LinkTest, MissingOrIncompleteLibraryActsAsNoRecorder) {
  MakeCard();
  // The incomplete library is loaded here first so that its call counter can be
  // read after the wrapper has given it up again.
  const QString incomplete = QStringLiteral(INCOMPLETE_DIR);
  // RTLD_NOW resolves every symbol at load. This handle keeps the library mapped, so the counter
  // stays readable after the wrapper has dropped its own reference.
  void* probe = ::dlopen((incomplete + QStringLiteral("/libVX90USB.so")).toLocal8Bit().constData(), RTLD_NOW);
  ASSERT_NE(probe, nullptr) << ::dlerror();
  // vxtest_calls is a counter exported by the incomplete library. It is read once, after the loop.
  auto* calls = static_cast<int*>(::dlsym(probe, "vxtest_calls"));
  ASSERT_NE(calls, nullptr);

  // root_ + "/nowhere" names a folder that holds no library.
  for (const QString& folder : {QString::fromStdString(root_ + "/nowhere"), incomplete}) {
    SCOPED_TRACE(folder.toStdString());
    CDssDeviceCtrl ctrl(folder);
    EXPECT_FALSE(ctrl.usb().IsLoaded());
    ctrl.Init(&frame_);
    EXPECT_EQ(ctrl.state().present, 0);
    EXPECT_EQ(ctrl.OnDeviceChange(7), 0);
    CVX90USB& usb = ctrl.usb();
    uint32_t n = 0;
    const char* id = nullptr;
    vx::RecorderFileInfo info{};
    VxTransferRecord rec{};
    VxSystemTime t{};
    uint8_t buf[512];
    // The whole wrapped call surface is tried once, with ordinary arguments.
    const int32_t results[] = {usb.GetDeviceInfo(&n, &id), usb.InitUSBPortEx(&frame_, 0), usb.CloseUSBPort(0),
                               usb.GetDSSFileInfoFirst(1, &info), usb.GetDSSFileInfoNext(1, &info),
                               usb.GetDSSFileNum(1, &n), usb.OpenKT1File(1, 1, 512, &rec),
                               usb.ReadKT1File(buf, &rec, nullptr), usb.DeleteKT1File(1, 0xFFFF),
                               usb.SetPCTimeToKT1(&t), usb.StartDSSRecording(0, 1), usb.GetEncodeData(buf)};
    for (int32_t rc : results) EXPECT_NE(rc, 2);
    EXPECT_EQ(ctrl.state().busy, 0);
    EXPECT_EQ(ctrl.state().portOpen, 0);
  }
  // A count of 0 shows the wrapper called nothing from the incomplete library, not even the entry
  // points it does export.
  EXPECT_EQ(*calls, 0) << "nothing reached the incomplete library";
  ::dlclose(probe);
}

}  // namespace
