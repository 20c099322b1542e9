#include "docengine/mail/options_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vemo::mail {

namespace {

using dialogs::qtText;

QLineEdit* lineEdit(const char* name, const std::string& text, int maxLength) {
  auto* edit = new QLineEdit(qtText(text));
  edit->setObjectName(QString::fromUtf8(name));
  edit->setMaxLength(maxLength);
  return edit;
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* owner, const OptionsDialogRequest& request)
    : UnitDialog(owner, QStringLiteral("SMTP EMail Options"), 160, 190), request_(request) {
  // The file and section travel with the dialog, out of sight, as Save reads them back.
  file_ = place(new QLabel(qtText(request.file)), 0, 300, 10, 10);
  file_->setObjectName(QStringLiteral("ctl900"));
  section_ = place(new QLabel(qtText(request.section)), 0, 300, 10, 10);
  section_->setObjectName(QStringLiteral("ctl901"));
  QLabel* serverLabel =
      place(dialogs::rightAlignedLabel(Qt::AlignVCenter, "Server"), 5, 10, 35, 15);
  QLabel* portLabel = place(dialogs::rightAlignedLabel(Qt::AlignVCenter, "Port"), 5, 30, 35, 15);
  QLabel* replyLabel =
      place(dialogs::rightAlignedLabel(Qt::AlignVCenter, "Reply Address"), 5, 50, 35, 15);
  replyLabel->setWordWrap(true);
  QLabel* userLabel =
      place(dialogs::rightAlignedLabel(Qt::AlignVCenter, "UserID"), 5, 120, 35, 15);
  QLabel* passwordLabel =
      place(dialogs::rightAlignedLabel(Qt::AlignVCenter, "Password"), 5, 140, 35, 15);

  const MailOptions& o = request.options;
  server_ = place(lineEdit("ctl200", o.server, 300), 45, 10, 100, 15);
  port_ = place(lineEdit("ctl202", std::to_string(o.port), 300), 45, 30, 100, 15);
  reply_ = place(lineEdit("ctl206", o.reply, 300), 45, 50, 100, 15);
  direct_ = place(new QRadioButton(QStringLiteral("I am connected directly to the internet.")), 5,
                  75, 140, 12);
  direct_->setObjectName(QStringLiteral("ctl500"));
  dial_ = place(new QRadioButton(QStringLiteral("Dial the internet using ....")), 5, 85, 140, 12);
  dial_->setObjectName(QStringLiteral("ctl501"));
  entries_ = place(new QComboBox, 15, 100, 130, 14);
  entries_->setObjectName(QStringLiteral("ctl400"));
  for (const auto& name : request.entries) entries_->addItem(qtText(name));
  user_ = place(lineEdit("ctl207", o.user, 99), 45, 120, 100, 15);
  password_ = place(lineEdit("ctl208", o.password, 99), 45, 140, 100, 15);
  // Shown as stars: the password is not for onlookers.
  password_->setEchoMode(QLineEdit::Password);
  // Each caption names its box for a screen reader; the entry list has no caption of its own.
  serverLabel->setBuddy(server_);
  portLabel->setBuddy(port_);
  replyLabel->setBuddy(reply_);
  userLabel->setBuddy(user_);
  passwordLabel->setBuddy(password_);
  entries_->setAccessibleName(QStringLiteral("Dial-up entry"));
  password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42 }"));

  auto* saveButton = place(new QPushButton(QStringLiteral("&Save")), 65, 165, 40, 14);
  saveButton->setObjectName(QStringLiteral("ctl1"));
  saveButton->setDefault(true);
  auto* cancel = place(new QPushButton(QStringLiteral("&Cancel")), 110, 165, 40, 14);
  cancel->setObjectName(QStringLiteral("ctl2"));
  connect(saveButton, &QPushButton::clicked, this, &OptionsDialog::save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  entries_->setCurrentIndex(-1);
  if (o.dial) {
    dial_->setChecked(true);
    const QString wanted = qtText(trimSpaces(o.entry)).toUpper();
    for (int i = 0; i < entries_->count(); ++i)
      if (entries_->itemText(i).trimmed().toUpper() == wanted) {
        entries_->setCurrentIndex(i);
        break;
      }
  } else {
    direct_->setChecked(true);
  }
  updateDialControls();
  connect(direct_, &QRadioButton::toggled, this, &OptionsDialog::updateDialControls);
}

void OptionsDialog::updateDialControls() {
  const bool dialling = dial_->isChecked();
  entries_->setEnabled(dialling);
  user_->setEnabled(dialling);
  password_->setEnabled(dialling);
}

void OptionsDialog::save() {
  OptionsEntry entry;
  entry.server = server_->text().toStdString();
  entry.port = port_->text().toStdString();
  entry.reply = reply_->text().toStdString();
  entry.dial = dial_->isChecked();
  entry.entry = entries_->currentText().toStdString();
  entry.user = user_->text().toStdString();
  entry.password = password_->text().toStdString();
  const auto held = [](const QLabel* label) {
    return cutCharacters(trimSpaces(label->text().toStdString()), 299);
  };
  const std::string message = request_.save(entry, held(file_), held(section_));
  if (!message.empty()) {
    dialogs::showInformation(this, QString::fromUtf8(kSetupTitle), qtText(message));
    return;
  }
  accept();
}

}  // namespace vemo::mail
