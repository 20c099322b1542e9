/*
 * Shows a one-line text prompt laid out in dialog units. askForInput opens a fresh box each round
 * and loops until it gets an answer: non-blank text after OK, blank text when that is allowed, or
 * a cancel.
 */
#include "docengine/dialogs/input_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace vemo::dialogs {

namespace {
// Limits typing, and also the default text, which is cut to this length before it is shown.
constexpr int kMaxInput = 300;
}

InputBox::InputBox(QWidget* owner, const QString& title, const QString& prompt, const QString& text)
    : UnitDialog(owner, title, 150, 90) {
  auto* label = place(new QLabel(prompt), 5, 5, 90, 40);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  edit_ = place(new QLineEdit(text.left(kMaxInput)), 5, 50, 135, 12);
  edit_->setObjectName(QStringLiteral("input"));
  edit_->setMaxLength(kMaxInput);
  label->setBuddy(edit_);  // the prompt names the box for a screen reader
  auto* ok = place(new QPushButton(QStringLiteral("&Ok")), 100, 5, 40, 14);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  auto* cancel = place(new QPushButton(QStringLiteral("&Cancel")), 100, 20, 40, 14);
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  edit_->setFocus();
  edit_->selectAll();
}

QString InputBox::text() const {
  return edit_->text();
}

bool askForInput(QWidget* owner, const QString& title, const QString& prompt,
                 const QString& defaultText, bool allowBlank, QString& result) {
  result.clear();
  for (;;) {
    // A new box each round, so after the blank warning the field shows the default text again
    // rather than what was typed.
    InputBox box(owner, title, prompt, defaultText);
    if (box.exec() != QDialog::Accepted) return false;
    const QString text = box.text();
    if (!text.trimmed().isEmpty()) {
      result = text;
      return true;
    }
    // Text of only spaces counts as blank here, so result stays empty rather than holding the
    // spaces.
    if (allowBlank) return true;
    QMessageBox blank(QMessageBox::NoIcon, QString(), kBlankInputText, QMessageBox::Ok, owner);
    blank.exec();
  }
}

}  // namespace vemo::dialogs
