// Times the folder scan of the document and the file list's refresh over a
// folder of voice files, and one `soxi -D` over the same files, in the same run.
//
//   bench_library_scan <folder> <count> [runs]
//   bench_library_scan <folder> <count> scan-once
//
// The second form makes the files, then scans the folder once and ends: run
// under `strace -c` it shows the system calls the scan makes per file.
//
// Creates <count> one-second voice files in <folder> when it does not hold them
// yet, warms the page cache, then reports the best of [runs] (default 5) for:
// the scan alone, the scan + filling + painting the list, and soxi.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "appstate.h"
#include "dictationdoc.h"
#include "dictationlistview.h"
#include "filelistmodel.h"
#include "listviewex.h"
#include "wavebuilder.h"

extern char** environ;

namespace {

// A one-second voice file of quality mode 0: fmt (IMA ADPCM), fact, cd, data.
QByteArray VoiceFileBytes(int index) {
  using vx::testing::Bytes;
  using vx::testing::Chunk;
  const uint32_t blocks = 22;
  Bytes fmt = vx::testing::FmtPayload(0x11, 1, 11025, 5588, 256, 4);
  vx::testing::Put16(fmt, 2);
  vx::testing::Put16(fmt, 505);
  Bytes fact;
  vx::testing::Put32(fact, blocks * 505);
  const Bytes info = {1, static_cast<uint8_t>(1 + index % 12), static_cast<uint8_t>(1 + index % 28),
                      static_cast<uint8_t>(index % 24), static_cast<uint8_t>(index % 60), 0, 0, 0, 0, 0, 0, 0};
  const Bytes file = vx::testing::RiffWave(
      {Chunk("fmt ", fmt), Chunk("fact", fact), Chunk("cd  ", info), Chunk("data", Bytes(blocks * 256, 0))});
  return QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
}

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Best(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, Milliseconds(work));
  return best;
}

// Runs `soxi -D` once with every file as an argument (in `folder`), output discarded.
bool RunSoxi(const QString& folder, const std::vector<std::string>& names) {
  std::vector<char*> argv;
  std::string soxi = "soxi", flag = "-D";
  argv.push_back(soxi.data());
  argv.push_back(flag.data());
  for (const std::string& name : names) argv.push_back(const_cast<char*>(name.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const QByteArray dir = QFile::encodeName(folder);
  posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "soxi", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <folder> <count> [runs]\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const int count = std::atoi(argv[2]);
  const bool scanOnce = argc > 3 && std::string(argv[3]) == "scan-once";
  const int runs = argc > 3 && !scanOnce ? std::max(1, std::atoi(argv[3])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qtApp(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));

  QDir().mkpath(folder);
  // A folder that holds its files already is left alone, so that a scan-once
  // run makes no system calls of its own per file.
  const bool complete = QDir(folder).entryList(QDir::Files).size() == count;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const QString name = QStringLiteral("VX_A%1.wav").arg(i, 5, 10, QLatin1Char('0'));
    names.push_back(name.toStdString());
    const QString path = folder + QLatin1Char('/') + name;
    if (!complete && !QFile::exists(path)) {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(VoiceFileBytes(i)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
      }
    }
  }
  if (QDir(folder).entryList(QDir::Files).size() != count) {
    std::fprintf(stderr, "%s must hold exactly the %d benchmark files\n", qPrintable(folder), count);
    return 1;
  }

  if (scanOnce) {
    AppState app;
    app.selection.SetFolderPath(folder);
    app.selection.SetFolderKind(FolderKind::FolderA);
    CDictationDoc doc(app.Library());
    return doc.ScanFolder(folder + QStringLiteral("/*.wav")) == count ? 0 : 1;
  }

  AppState app;
  app.selection.SetFolderPath(folder);
  app.selection.SetFolderKind(FolderKind::FolderA);
  CDictationDoc doc(app.Library());
  CDictationListView list(app.Library(), doc);
  list.resize(700, 500);
  list.show();
  QCoreApplication::processEvents();
  const QString pattern = folder + QStringLiteral("/*.wav");

  // Warm the page cache and every lazy initialisation once.
  if (doc.ScanFolder(pattern) != count) {
    std::fprintf(stderr, "scan listed a different number of files\n");
    return 1;
  }
  const bool haveSoxi = RunSoxi(folder, names);

  const double scanMs = Best(runs, [&] { doc.fileCount = doc.ScanFolder(pattern); });
  const double listMs = Best(runs, [&] {
    list.Refresh();          // scan + rows + sort + selection of row 0
    list.listControl()->viewport()->repaint();  // paint what the user sees
  });
  if (list.model()->rowCount() != count) {
    std::fprintf(stderr, "list shows %d rows, expected %d\n", list.model()->rowCount(), count);
    return 1;
  }
  const double soxiMs = haveSoxi ? Best(runs, [&] { RunSoxi(folder, names); }) : -1;

  std::printf("files %d, best of %d, warm cache\n", count, runs);
  std::printf("  scan (every record)        %8.1f ms  %9.0f files/s\n", scanMs, count / scanMs * 1000);
  std::printf("  scan + fill + paint list   %8.1f ms  %9.0f files/s\n", listMs, count / listMs * 1000);
  if (haveSoxi) {
    std::printf("  soxi -D (one process)      %8.1f ms  %9.0f files/s\n", soxiMs, count / soxiMs * 1000);
    std::printf("  scan / soxi                %8.2f\n", scanMs / soxiMs);
  } else {
    std::printf("  soxi not available\n");
  }
  return 0;
}
