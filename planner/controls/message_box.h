#pragma once

#include <QString>

class QWidget;

namespace torvane::controls {

// Default title of every message box that gives none of its own.
inline const QString kProgramTitle = QStringLiteral("Marlowen");

struct Message {
  enum class Buttons { Ok, YesNo };

  QString text;
  QString title = kProgramTitle;
  Buttons buttons = Buttons::Ok;

  bool operator==(const Message&) const = default;
};

enum class Answer { Ok, Yes, No };

// How windows tell the user something and ask yes or no. Windows are handed one; the program
// gives the real boxes, tests a scripted stand-in.
class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Modal over `owner` (may be null); returns the button pressed.
  virtual Answer show(QWidget* owner, const Message& message) = 0;
};

class QtMessageBoxService final : public MessageBoxService {
 public:
  Answer show(QWidget* owner, const Message& message) override;
};

}  // namespace torvane::controls
