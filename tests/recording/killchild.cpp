// A process that records from the virtual recorder until it is killed: the
// kill test starts it, waits for the file to grow and ends it with SIGKILL.
// Arguments: <recorder library folder> <converter folder> <voice file> <radio index>
#include <QCoreApplication>
#include <cstdio>

#include "recordingrig.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5) return 2;
  RecordingRig rig(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  if (!rig.ready()) return 3;
  QString step;
  if (!rig.Begin(QString::fromLocal8Bit(argv[4]).toInt(), QString::fromLocal8Bit(argv[3]), &step)) {
    std::fprintf(stderr, "cannot start: %s\n", step.toLocal8Bit().constData());
    return 4;
  }
  std::printf("recording\n");
  std::fflush(stdout);
  rig.RunThread([](const MessageLog&) { return true; });
  return 0;
}
