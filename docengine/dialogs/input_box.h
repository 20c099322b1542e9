// The input box: asks for one line of text.
#pragma once

#include "docengine/dialogs/qt_dialog.h"

class QLineEdit;

namespace vemo::dialogs {

inline const QString kBlankInputText = QStringLiteral("You cannot leave the input blank.");

class InputBox : public UnitDialog {
 public:
  InputBox(QWidget* owner, const QString& title, const QString& prompt, const QString& text);
  QString text() const;

 private:
  QLineEdit* edit_;
};

// Runs the box until it gives an answer: OK on a blank text shows kBlankInputText and asks
// again unless allowBlank. true with result set after OK; false with result empty after Cancel.
bool askForInput(QWidget* owner, const QString& title, const QString& prompt,
                 const QString& defaultText, bool allowBlank, QString& result);

}  // namespace vemo::dialogs
