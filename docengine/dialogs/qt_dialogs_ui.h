// The Qt half of the input box and progress window calls.
#pragma once

#include <QPointer>
#include <map>

#include "docengine/dialogs/dialogs_ui.h"
#include "docengine/dialogs/progress_window.h"

namespace vemo::dialogs {

// Implements DialogsUi over Qt. One instance keeps each progress window it opened until that
// window is shut down.
class QtDialogsUi final : public DialogsUi {
 public:
  bool inputBox(int32_t owner, const std::string& title, const std::string& prompt,
                const std::string& defaultText, bool allowBlank, std::string& result) override;
  int32_t progressInit(int32_t owner, const std::string& title) override;
  void progressSet(int32_t window, int32_t percent, const std::string& status) override;
  void progressPos(int32_t window, int32_t x, int32_t y) override;
  void progressShutdown(int32_t window) override;
  bool progressIsCancelled(int32_t window) override;

 private:
  ProgressWindow* progress(int32_t window) const;

  // Keyed by handle. QPointer turns a window that Qt deleted into null rather than a dangling
  // pointer.
  std::map<int32_t, QPointer<ProgressWindow>> progress_;
  // The last handle given out; 0 before any window, so the first handle is 1.
  int32_t lastWindow_ = 0;
};

}  // namespace vemo::dialogs
