// The splash screen shown over the main window while it is being created.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class CSplashWnd : public QWidget {
  Q_OBJECT
 public:
  // Whether a splash is shown at all (false when started for automation).
  static void EnableSplash(bool enable);
  static bool SplashEnabled();
  // Shows bitmap 1092 centred over the screen, owned by `mainWindow`. Does
  // nothing when disabled or when a splash is already shown; a splash that
  // cannot be made is skipped.
  static void ShowSplash(QWidget* mainWindow);
  // Closes the splash (if any) and repaints the main window.
  static void HideSplash();
  // The splash shown now, or null.
  static CSplashWnd* Current();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CSplashWnd(const QPixmap& image, QWidget* owner);
  ~CSplashWnd() override;

  QPixmap image_;
  QPointer<QWidget> owner_;
};
