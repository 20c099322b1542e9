// Entry points of libvemo32_qtui.so, the library's windows (see ../dialogs/ui_module.h).
#include "docengine/dialogs/qt_dialog.h"
#include "docengine/dialogs/qt_dialogs_ui.h"
#include "docengine/mail/qt_mail_ui.h"

// Keeps each entry point unmangled and visible in the shared library, so it can be looked up by
// name.
#define UI_ENTRY extern "C" __attribute__((visibility("default")))

UI_ENTRY const char* vemoUiStart() {
  return vemo::dialogs::startQtApplication();
}

// A function-local static: one object, built on the first call.
UI_ENTRY void* vemoDialogsUi() {
  static vemo::dialogs::QtDialogsUi ui;
  return static_cast<vemo::dialogs::DialogsUi*>(&ui);
}

UI_ENTRY void* vemoMailUi() {
  static vemo::mail::QtMailUi ui;
  return static_cast<vemo::mail::MailUi*>(&ui);
}
