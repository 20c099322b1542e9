// What the library asks of its windowing half for the input box and the progress window. The
// windows are Qt widgets in a module loaded at run time (see ui_module.h), so the library
// itself links no Qt. Owner windows are native window ids of the calling program's widgets
// (QWidget::winId()); 0 means none.
#pragma once

#include <cstdint>
#include <string>

namespace vemo::dialogs {

class DialogsUi {
 public:
  virtual ~DialogsUi() = default;
  // true with result set when OK was pressed; false (result empty) when cancelled.
  virtual bool inputBox(int32_t owner, const std::string& title, const std::string& prompt,
                        const std::string& defaultText, bool allowBlank, std::string& result) = 0;
  // A shown progress window's number (> 0).
  virtual int32_t progressInit(int32_t owner, const std::string& title) = 0;
  virtual void progressSet(int32_t window, int32_t percent, const std::string& status) = 0;
  virtual void progressPos(int32_t window, int32_t x, int32_t y) = 0;
  virtual void progressShutdown(int32_t window) = 0;
  // true when the user pressed cancel or the window is gone.
  virtual bool progressIsCancelled(int32_t window) = 0;
};

}  // namespace vemo::dialogs
