#include "playbackcommands.h"

#include <QToolBar>

#include "commandids.h"
#include "mainframe.h"
#include "playbacktransport.h"

namespace vx::app {

// Binds the playback commands and their enabling to the frame's command registry. Each handler
// looks up the transport when it runs, so commands registered before Create has made the bars do
// nothing until the transport exists.
void RegisterPlaybackCommands(CMainFrame& frame) {
  using namespace vx::cmd;
  CMainFrame* f = &frame;
  // run turns a CPlaybackTransport member into a handler that calls it on the transport current at
  // that moment, or does nothing when there is none.
  const auto run = [f](void (CPlaybackTransport::*handler)()) {
    return [f, handler] {
      if (CPlaybackTransport* transport = f->Transport()) (transport->*handler)();
    };
  };
  frame.OnCommand(ID_PLAY, run(&CPlaybackTransport::OnPlayCommand));
  frame.OnCommand(ID_STOP, run(&CPlaybackTransport::OnStopCommand));
  frame.OnCommand(ID_FAST_FORWARD, run(&CPlaybackTransport::OnFastForwardCommand));
  frame.OnCommand(ID_REWIND, run(&CPlaybackTransport::OnRewindCommand));
  frame.OnCommand(ID_CUE_PLAY, run(&CPlaybackTransport::OnCuePlay));
  frame.OnCommand(ID_PLAY_PAUSE, run(&CPlaybackTransport::OnPlayPause));
  frame.OnCommand(ID_SPEED_SLOWER, run(&CPlaybackTransport::OnSpeedSlower));
  frame.OnCommand(ID_SPEED_FASTER, run(&CPlaybackTransport::OnSpeedFaster));
  frame.OnCommand(ID_SPEED_NORMAL, run(&CPlaybackTransport::OnSpeedNormal));
  frame.OnCommand(ID_BAR_STOP, run(&CPlaybackTransport::OnStop));
  frame.OnCommand(ID_BAR_PLAY, run(&CPlaybackTransport::OnPlay));
  for (const int id : {ID_PLAY, ID_BAR_PLAY}) {
    frame.OnUpdate(id, [f](vx::CommandUpdate& update) {
      CPlaybackTransport* transport = f->Transport();
      // Without a transport Play stays enabled; with one, UpdatePlay decides.
      update.Enable(transport != nullptr ? transport->UpdatePlay() : true);
    });
  }
  for (const int id : {ID_STOP, ID_FAST_FORWARD, ID_REWIND, ID_CUE_PLAY, ID_PLAY_PAUSE, ID_BAR_STOP, ID_SPEED_SLOWER,
                       ID_SPEED_FASTER, ID_SPEED_NORMAL}) {
    frame.OnUpdate(id, [](vx::CommandUpdate& update) { update.Enable(true); });
  }
  // The play control bar's REW and FF buttons scan while held (through the
  // bar's scanStart / scanEnd); their clicks do nothing.
  for (const int id : {ID_BAR_REWIND, ID_BAR_FAST_FORWARD}) {
    frame.OnCommand(id, [] {});
    frame.OnUpdate(id, [](vx::CommandUpdate& update) { update.Enable(true); });
  }
  frame.OnCommand(ID_VIEW_PLAY_BAR, [f] {
    // Flips the bar: a hidden bar is shown and a shown bar is hidden.
    if (QToolBar* bar = f->PlayBar()) bar->setVisible(bar->isHidden());
  });
  frame.OnUpdate(ID_VIEW_PLAY_BAR, [f](vx::CommandUpdate& update) {
    QToolBar* bar = f->PlayBar();
    // Each update recomputes playBarVisible from the bar, 0 when there is no bar, and the check
    // mark follows it.
    f->playBarVisible = bar != nullptr && !bar->isHidden() ? 1 : 0;
    update.Enable(true);
    update.SetCheck(f->playBarVisible != 0);
  });
}

}  // namespace vx::app
