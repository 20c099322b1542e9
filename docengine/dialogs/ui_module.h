// The library's windows live in libvemo32_qtui.so beside it, loaded the first time a call
// needs a window. Inside a Qt widgets program it uses that program's application; in a program
// without Qt it starts one of its own when a display is there. When no window can be shown the
// calls carry on without one, and the reason goes to standard error once per kind of window.
#pragma once

namespace vemo::dialogs {

class DialogsUi;

// The module's part named by its entry symbol (e.g. "vemoDialogsUi"), or null when no window
// can be shown; `what` names the window in the note on standard error.
void* uiPart(const char* symbol, const char* what);

inline DialogsUi* dialogsUi(const char* what) {
  return static_cast<DialogsUi*>(uiPart("vemoDialogsUi", what));
}

}  // namespace vemo::dialogs
