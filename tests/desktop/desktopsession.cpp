/*
 * Starts a private Xvfb server on a free display, waits for its socket, then starts openbox and
 * waits until the root window carries _NET_SUPPORTING_WM_CHECK; the program is then started with
 * DISPLAY pointing there. Every query and input goes through Run, which starts an X tool on that
 * display, waits up to 15 s and returns its standard output; display_ stays empty until Start
 * reads it. Windows are found by listing visible ids with xdotool and matching each title against
 * a pattern, and geometry comes from parsing xwininfo's text.
 */
#include "desktopsession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>

namespace vx::test {
namespace {

// Empty when the name is not found on PATH, which is what MissingTool tests for.
QString Tool(const char* name) { return QStandardPaths::findExecutable(QLatin1String(name)); }

}  // namespace

DesktopSession::DesktopSession() = default;

DesktopSession::~DesktopSession() {
  // The program goes first, then the window manager, then the server, so clients end before their
  // display does; each gets terminate and 5 s, then kill. Null entries, from Start or StartProgram
  // never having run, are skipped.
  for (auto* process : {program_.get(), manager_.get(), server_.get()}) {
    if (process != nullptr && process->state() != QProcess::NotRunning) {
      process->terminate();
      if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
      }
    }
  }
}

QString DesktopSession::MissingTool() {
  // xprop is not in this list: Start works without it.
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xwd"}) {
    if (Tool(tool).isEmpty()) return QLatin1String(tool);
  }
  return QString();
}

bool DesktopSession::Start() {
  // A display of our own: Xvfb takes the first free number itself (under
  // its lock, so servers starting at the same time never share one) and
  // writes it on its standard output once it listens.
  server_ = std::make_unique<QProcess>();
  server_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server_->start(Tool("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp")});
  if (!server_->waitForStarted(10000)) {
    std::fprintf(stderr, "desktop: Xvfb did not start\n");
    return false;
  }
  QByteArray number;
  QElapsedTimer started;
  started.start();
  // The number may arrive in pieces, so output is appended until a newline comes, the server ends
  // or 15 s pass; "93\n" gives display ":93".
  while (!number.contains('\n') && server_->state() == QProcess::Running && started.elapsed() < 15000) {
    server_->waitForReadyRead(100);
    number += server_->readAllStandardOutput();
  }
  bool ok = false;
  const int n = number.trimmed().toInt(&ok);
  if (!ok) {
    std::fprintf(stderr, "desktop: Xvfb named no display (%s)\n", number.constData());
    return false;
  }
  display_ = QStringLiteral(":%1").arg(n);
  // For ":93", mid(1) is "93", so the socket looked for is /tmp/.X11-unix/X93, waited on for up to
  // 15 s.
  const QString socket = QStringLiteral("/tmp/.X11-unix/X") + display_.mid(1);
  QElapsedTimer waited;
  waited.start();
  while (!QFile::exists(socket) && waited.elapsed() < 15000) QThread::msleep(20);
  if (!QFile::exists(socket)) {
    std::fprintf(stderr, "desktop: no socket %s\n", qPrintable(socket));
    return false;
  }

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  // The window manager owns the screen once it answers for its root window.
  // On a loaded machine it may take long or give up at its start (it then
  // ends): it is started a second time before the session counts as failed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    manager_ = std::make_unique<QProcess>();
    manager_->setProcessEnvironment(environment);
    manager_->setProcessChannelMode(QProcess::MergedChannels);
    manager_->start(Tool("openbox"), {});
    if (!manager_->waitForStarted(10000)) return false;
    waited.restart();
    while (waited.elapsed() < 30000 && manager_->state() == QProcess::Running) {
      // xprop prints "window id" only once the window manager has set this property on the root
      // window.
      if (Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
              .contains(QLatin1String("window id"))) {
        return true;
      }
      // Without xprop the property cannot be checked: half a second is given instead and the
      // session counts as started.
      if (Tool("xprop").isEmpty()) {
        QThread::msleep(500);
        return true;
      }
      QThread::msleep(50);
      // No wait: it only takes in output already sent, so the message below can show it.
      manager_->waitForReadyRead(0);
    }
    std::fprintf(stderr, "desktop: openbox did not take the screen %s (%s): %s\n", qPrintable(display_),
                 manager_->state() == QProcess::Running ? "still running" : "ended",
                 manager_->readAll().constData());
    // Killed before the next attempt replaces manager_; after two failures Start returns false.
    manager_->kill();
    manager_->waitForFinished(5000);
  }
  return false;
}

bool DesktopSession::StartProgram(const QString& program, const QStringList& arguments,
                                  QProcessEnvironment environment) {
  // These two override whatever the caller's environment holds; it is taken by value, so the
  // caller's copy is unchanged.
  environment.insert(QStringLiteral("DISPLAY"), display_);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  program_ = std::make_unique<QProcess>();
  program_->setProcessEnvironment(environment);
  program_->setProcessChannelMode(QProcess::ForwardedChannels);
  program_->start(program, arguments);
  return program_->waitForStarted(10000);
}

QString DesktopSession::Run(const QString& tool, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  process.setProcessEnvironment(environment);
  process.start(QStandardPaths::findExecutable(tool), arguments);
  // A timeout returns an empty string, just like a tool that printed nothing, so callers see no
  // windows, an empty title or a zero rectangle.
  if (!process.waitForFinished(15000)) {
    process.kill();
    process.waitForFinished(5000);
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

bool DesktopSession::HasWindow(const QRegularExpression& title) {
  // xdotool takes "." as a pattern matching any non-empty name; each title is then fetched and
  // tested with the Qt pattern, one more xdotool run per window.
  const QStringList ids =
      Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                      QStringLiteral(".")})
          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& id : ids) {
    if (title.match(TitleOf(id.toULong())).hasMatch()) return true;
  }
  return false;
}

unsigned long DesktopSession::WaitForWindow(const QRegularExpression& title, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  // do-while: one search is made even when timeoutMs is 0.
  do {
    const QStringList ids =
        Run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral(".")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
      const unsigned long window = id.toULong();
      // A matching window must also be wider than 10 pixels; smaller ones are passed over and
      // searched again.
      if (title.match(TitleOf(window)).hasMatch() && RectOf(window).width() > 10) return window;
    }
    QThread::msleep(100);
  } while (waited.elapsed() < timeoutMs);
  return 0;
}

bool DesktopSession::WaitForWindowGone(const QRegularExpression& title, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  // True at once when nothing matches; since time is checked only after a match, the last search
  // can end somewhat past timeoutMs.
  while (HasWindow(title)) {
    if (waited.elapsed() > timeoutMs) return false;
    QThread::msleep(100);
  }
  return true;
}

QString DesktopSession::TitleOf(unsigned long window) {
  return Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(window)}).trimmed();
}

QRect DesktopSession::RectOf(unsigned long window) {
  const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
  auto field = [&info](const char* name) {
    // "Width:  412" gives 412; a field not found gives 0, so a window that has gone yields a 0×0
    // rectangle at 0,0.
    const QRegularExpression pattern(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = pattern.match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
  };
  return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

void DesktopSession::Click(const QPoint& point) {
  Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
  QThread::msleep(150);  // a hand settles before it clicks
  Run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}

void DesktopSession::Key(const QString& keys) {
  // xdotool waits 120 ms between the keys it sends.
  Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120"), keys});
}

void DesktopSession::Type(const QString& text) {
  Run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), text});
}

void DesktopSession::Shot(unsigned long window, const QString& path) {
  Run(QStringLiteral("xwd"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("-silent"),
                              QStringLiteral("-out"), path});
}

// Blocks the calling thread for the whole pause.
void PersonPause(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

}  // namespace vx::test
