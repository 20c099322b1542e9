// Loaded by vemo32 only inside a running Qt application, to show its notice as a message box.
#include <QApplication>
#include <QMessageBox>
#include <QThread>

extern "C" __attribute__((visibility("default"))) int vemoShowInformation(const char* caption,
                                                                          const char* text) {
  // A box needs a widgets application and its GUI thread; otherwise the caller writes to stderr.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return 0;
  QMessageBox::information(nullptr, QString::fromUtf8(caption), QString::fromUtf8(text));
  return 1;
}
