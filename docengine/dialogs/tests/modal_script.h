// Works a chain of modal windows (dialogs and message boxes run by exec()) as a user would:
// each step runs on the next modal window that opens and becomes active.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

namespace vemo::testing {

class ModalScript {
 public:
  using Step = std::function<void(QDialog&)>;
  explicit ModalScript(std::vector<Step> steps);
  ~ModalScript();
  // True when every step ran.
  bool finished() const { return next_ == steps_.size(); }

 private:
  void poll();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QPointer<QDialog> last_;
  QTimer timer_;
};

// The text a message box showed, and its title.
struct ShownMessage {
  QString title;
  QString text;
};
// A step that records the message box it meets and presses its OK button.
ModalScript::Step acknowledge(ShownMessage& seen);

}  // namespace vemo::testing
