/*
 * Carries the DialogsUi calls into Qt windows. The input box goes through askForInput, parented to
 * the owner's widget. Each progress window gets the next number as its handle and is kept in a map
 * of guarded pointers that later calls look up by that handle. Calls that redraw or read clicks
 * first drain the event queue, because the caller does its long work between calls.
 */
#include "docengine/dialogs/qt_dialogs_ui.h"

#include <QCoreApplication>

#include "docengine/dialogs/input_box.h"

namespace vemo::dialogs {

namespace {
// The caller's long work runs between our calls, so each call lets the windows catch up.
void handlePendingEvents() {
  QCoreApplication::processEvents();
}
}  // namespace

bool QtDialogsUi::inputBox(int32_t owner, const std::string& title, const std::string& prompt,
                           const std::string& defaultText, bool allowBlank, std::string& result) {
  QString answer;
  const bool ok = askForInput(ownerWidget(owner), qtText(title), qtText(prompt),
                              qtText(defaultText), allowBlank, answer);
  // result is written whether or not the box was confirmed, so the caller always gets a value
  // back.
  result = answer.toStdString();
  return ok;
}

int32_t QtDialogsUi::progressInit(int32_t owner, const std::string& title) {
  auto* window = new ProgressWindow(ownerWidget(owner), qtText(title));
  window->show();
  handlePendingEvents();
  // Pre-increment makes the first handle 1, so 0 never names a window; numbers are not reused
  // after a shutdown.
  progress_[++lastWindow_] = window;
  return lastWindow_;
}

ProgressWindow* QtDialogsUi::progress(int32_t window) const {
  const auto it = progress_.find(window);
  // QPointer reads null once Qt has deleted the widget. An unknown handle and a destroyed window
  // therefore both give null, and each caller skips the call then.
  return it == progress_.end() ? nullptr : it->second.data();
}

void QtDialogsUi::progressSet(int32_t window, int32_t percent, const std::string& status) {
  if (auto* w = progress(window)) w->setProgress(percent, qtText(status));
  handlePendingEvents();
}

void QtDialogsUi::progressPos(int32_t window, int32_t x, int32_t y) {
  if (auto* w = progress(window)) w->move(x, y);
}

void QtDialogsUi::progressShutdown(int32_t window) {
  // Not close(): closing a dialog asks it to cancel, which only marks it.
  if (auto* w = progress(window)) {
    w->hide();
    // Deletion is deferred to the event loop, so the entry is erased now and any later lookup of
    // this handle gives null.
    w->deleteLater();
  }
  progress_.erase(window);
  handlePendingEvents();
}

bool QtDialogsUi::progressIsCancelled(int32_t window) {
  // Events are drained first, so a click on Cancel made since the last call is seen by
  // isCancelled.
  handlePendingEvents();
  const ProgressWindow* w = progress(window);
  // A window that no longer exists counts as cancelled, so a caller polling after shutdown, or
  // with a wrong handle, stops its work.
  return !w || w->isCancelled();
}

}  // namespace vemo::dialogs
