/*
 * Keeps at most one splash window at a time, through a file-level pointer. ShowSplash makes the
 * window and paints it at once. HideSplash clears the pointer and then closes the window. The
 * destructor clears the pointer only when it still names the dying window, and a global switch
 * turns the feature off.
 */
#include "splashwnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "resources.h"

namespace {
bool splashEnabled = false;
CSplashWnd* currentSplash = nullptr;  // cleared by its destructor
}  // namespace

void CSplashWnd::EnableSplash(bool enable) { splashEnabled = enable; }
bool CSplashWnd::SplashEnabled() { return splashEnabled; }
CSplashWnd* CSplashWnd::Current() { return currentSplash; }

CSplashWnd::CSplashWnd(const QPixmap& image, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint), image_(image), owner_(owner) {
  setObjectName(QStringLiteral("splash"));
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::ArrowCursor);
  // Logical size: an 800 by 600 pixmap with ratio 2 gives a 400 by 300 window.
  setFixedSize(image_.size() / image_.devicePixelRatio());
  // Centred against the screen: the owner is not visible yet.
  QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

CSplashWnd::~CSplashWnd() {
  if (currentSplash == this) {
    currentSplash = nullptr;
  }
}

void CSplashWnd::ShowSplash(QWidget* mainWindow) {
  if (!splashEnabled || currentSplash != nullptr) {
    return;
  }
  const QPixmap image = vx::Bitmap(vx::res::IDB_SPLASH);
  if (image.isNull()) {
    return;  // no splash image: silently skipped
  }
  currentSplash = new CSplashWnd(image, mainWindow);
  currentSplash->show();
  // Painted now rather than when the event loop next runs, so it shows while the main window is
  // still being created.
  currentSplash->repaint();
}

void CSplashWnd::HideSplash() {
  if (currentSplash == nullptr) {
    return;
  }
  CSplashWnd* splash = currentSplash;
  // Cleared first, so Current() is already null once closing starts.
  currentSplash = nullptr;
  // Read before close, since the window deletes itself on closing.
  QPointer<QWidget> owner = splash->owner_;
  splash->close();  // deletes itself
  if (owner != nullptr) {
    owner->update();
  }
}


void CSplashWnd::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, image_);
}
