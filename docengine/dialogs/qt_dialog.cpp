#include "docengine/dialogs/qt_dialog.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <cstdlib>

namespace vemo::dialogs {

namespace {

// Windows dialog font's stand-in: Arial (Liberation Sans here) 8.25 pt.
QFont dialogFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(8.25);
  return font;
}

bool xDisplayReachable() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool ok = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return ok;
}

}  // namespace

const char* startQtApplication() {
  if (auto* core = QCoreApplication::instance()) {
    auto* app = qobject_cast<QApplication*>(core);
    if (!app) return "the program runs Qt without widgets";
    if (QThread::currentThread() != app->thread())
      return "called from a thread other than the one that owns the program's windows";
    return nullptr;
  }
  // Qt stops the whole process when its platform cannot start, so only start one that will.
  static int argc = 1;
  static char name[] = "vemo32";
  static char platformOption[] = "-platform";
  static char xcb[] = "xcb";
  static char* argv[] = {name, platformOption, xcb, nullptr};
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (chosen && *chosen) {
    argc = 1;  // the platform the environment names
  } else if (xDisplayReachable()) {
    argc = 3;
  } else {
    return "no display (DISPLAY is unset or cannot be reached)";
  }
  // Kept for the rest of the process: the calling program does not know it is there.
  auto* app = new QApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);
  return nullptr;
}

QWidget* ownerWidget(int32_t owner) {
  if (owner == 0) return nullptr;
  QWidget* widget = QWidget::find(static_cast<WId>(static_cast<uint32_t>(owner)));
  return widget ? widget->window() : nullptr;
}

UnitDialog::UnitDialog(QWidget* owner, const QString& title, int width, int height)
    : QDialog(owner) {
  setFont(dialogFont());
  const QFontMetrics metrics(font());
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = (letters / 26 + 1) / 2;
  baseY_ = metrics.height();
  setWindowTitle(title);
  // A fixed frame with a caption and a close box, nothing to minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(unitRect(0, 0, width, height).size());
}

QRect UnitDialog::unitRect(int x, int y, int width, int height) const {
  auto sx = [this](int v) { return (v * baseX_ + 2) / 4; };
  auto sy = [this](int v) { return (v * baseY_ + 4) / 8; };
  return {sx(x), sy(y), sx(width), sy(height)};
}

void UnitDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

QLabel* rightAlignedLabel(Qt::Alignment vertical, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text));
  label->setAlignment(Qt::AlignRight | vertical);
  return label;
}

void showInformation(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace vemo::dialogs
