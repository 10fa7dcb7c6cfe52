// HAND-OVER POINT for the transfer commands of the main window.
//
// The recorder tree starts its transfers through TransferStarter
// (recorder/transferrequest.h), which CMainFrame implements together with its
// transfer commands and progress dialog. Until that implementation is part of
// this branch, TransferStarterOf() hands the views this stand-in: it runs no
// transfer at all and only records the requests it was given. Once CMainFrame
// derives from TransferStarter, TransferStarterOf() returns the frame itself
// and this class is no longer used; delete it then.
#pragma once

#include <QObject>
#include <vector>

#include "transferrequest.h"

class CMainFrame;

namespace vx::app {

class RecordingTransferStarter : public QObject, public TransferStarter {
  Q_OBJECT
 public:
  explicit RecordingTransferStarter(QObject* parent = nullptr) : QObject(parent) {}
  // Records the request; nothing is transferred.
  void StartTransfer(const TransferRequest& request) override { requests.push_back(request); }

  std::vector<TransferRequest> requests;
};

// The frame when it implements TransferStarter; otherwise the frame's
// recording stand-in (made on first use, owned by the frame).
TransferStarter* TransferStarterOf(CMainFrame& frame);

}  // namespace vx::app
