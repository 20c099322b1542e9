/*
 * Builds the mail options dialog from an OptionsDialogRequest and fills each control from the
 * request's MailOptions. On Save it gathers the controls into an OptionsEntry, which goes to
 * request_.save along with the file and section read back from two out-of-sight labels. The
 * constructor sets the radio buttons before calling updateDialControls, which then follows the
 * direct button's toggled signal. save asks before allowing a login without encryption, and it
 * closes the dialog only when request_.save returns no message; Cancel rejects at once.
 */
#include "docengine/mail/options_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace vemo::mail {

namespace {

using dialogs::qtText;

// setMaxLength caps what can be typed, and it also cuts a starting text that is longer than
// maxLength.
QLineEdit* lineEdit(const char* name, const std::string& text, int maxLength) {
  auto* edit = new QLineEdit(qtText(text));
  edit->setObjectName(QString::fromUtf8(name));
  edit->setMaxLength(maxLength);
  return edit;
}

// Looks source up under the "OptionsDialog" translation context; with no translation loaded, the
// source itself comes back.
QString text(const char* source) {
  return QCoreApplication::translate("OptionsDialog", source);
}

// Help for a control, as a tooltip, for "What's This" and for screen readers.
void explain(QWidget* control, const QString& help) {
  control->setToolTip(help);
  control->setWhatsThis(help);
  control->setAccessibleDescription(help);
}

// Captions the account rows with translated text, right-aligned and wrapping like the labels above
// them.
QLabel* caption(const char* source) {
  auto* label = new QLabel(text(source));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setWordWrap(true);
  return label;
}

}  // namespace

OptionsDialog::OptionsDialog(QWidget* owner, const OptionsDialogRequest& request)
    : UnitDialog(owner, QStringLiteral("SMTP EMail Options"), 160, 250), request_(request) {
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

  // The mail account: how the connection is protected, and the login.
  QLabel* securityLabel = place(caption("Security"), 5, 160, 35, 15);
  security_ = place(new QComboBox, 45, 160, 100, 14);
  security_->setObjectName(QStringLiteral("ctl209"));
  security_->addItem(text("None"), static_cast<int>(Security::None));
  security_->addItem(text("STARTTLS"), static_cast<int>(Security::StartTls));
  security_->addItem(text("TLS"), static_cast<int>(Security::Tls));
  // findData finds the item that holds the stored Security value; a value that no item holds gives
  // -1, which leaves the box with nothing chosen.
  security_->setCurrentIndex(security_->findData(static_cast<int>(o.security)));
  explain(security_, text("How the connection to the mail server is protected. STARTTLS (usually "
                          "port 587) and TLS (usually port 465) encrypt it and check the server's "
                          "certificate; a server that cannot do so is refused. None sends "
                          "everything readable on the way."));
  QLabel* loginLabel = place(caption("Mail user"), 5, 180, 35, 15);
  login_ = place(lineEdit("ctl210", o.login, 300), 45, 180, 100, 15);
  explain(login_, text("The user name of your mail account, often your e-mail address. Leave it "
                       "empty when the server takes mail without a login."));
  QLabel* loginPasswordLabel = place(caption("Mail password"), 5, 200, 35, 15);
  // Starts empty whatever is stored: the saved password never reaches this box, and the
  // placeholder only says that one is kept.
  loginPassword_ = place(lineEdit("ctl211", "", 300), 45, 200, 100, 15);
  loginPassword_->setEchoMode(QLineEdit::Password);
  if (request.passwordKept) loginPassword_->setPlaceholderText(text("kept"));
  explain(loginPassword_,
          text("The password of your mail account. It is kept in your desktop's keyring, never "
               "in the options file; without a keyring it is kept until the program ends, and "
               "asked for once when needed. Leave it empty to keep the one kept before."));
  securityLabel->setBuddy(security_);
  loginLabel->setBuddy(login_);
  loginPasswordLabel->setBuddy(loginPassword_);
  // Changes the echo character of the dial-up password box only; the account password box keeps
  // the style's default.
  password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42 }"));

  auto* saveButton = place(new QPushButton(QStringLiteral("&Save")), 65, 225, 40, 14);
  saveButton->setObjectName(QStringLiteral("ctl1"));
  saveButton->setDefault(true);
  auto* cancel = place(new QPushButton(QStringLiteral("&Cancel")), 110, 225, 40, 14);
  cancel->setObjectName(QStringLiteral("ctl2"));
  // save closes the dialog itself, and only on success; Cancel rejects at once.
  connect(saveButton, &QPushButton::clicked, this, &OptionsDialog::save);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // No entry is chosen at first, so a stored name that matches none of the listed ones leaves the
  // list blank instead of showing the first.
  entries_->setCurrentIndex(-1);
  if (o.dial) {
    dial_->setChecked(true);
    // Compares ignoring case and outer spaces on both sides: a stored " office " selects a listed
    // "OFFICE".
    const QString wanted = qtText(trimSpaces(o.entry)).toUpper();
    for (int i = 0; i < entries_->count(); ++i)
      if (entries_->itemText(i).trimmed().toUpper() == wanted) {
        entries_->setCurrentIndex(i);
        break;
      }
  } else {
    direct_->setChecked(true);
  }
  // Called by hand because the signal is connected only afterwards, so the setChecked calls above
  // never reached it.
  updateDialControls();
  connect(direct_, &QRadioButton::toggled, this, &OptionsDialog::updateDialControls);
}

// Only the entry list and the dial-up user and password follow the mode; every other control stays
// enabled.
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
  // With no item chosen, currentData is an invalid QVariant and toInt gives 0.
  entry.security = static_cast<Security>(security_->currentData().toInt());
  entry.login = login_->text().toStdString();
  entry.loginPassword = loginPassword_->text().toStdString();
  // A password in the clear is the user's choice, made knowingly; asked again when the login
  // changes.
  if (asksForPlainLogin(entry)) {
    // Earlier consent holds only if the saved options allowed a plain login with Security None and
    // the trimmed typed login equals the saved one: with "ann" saved, typing " ann " keeps the
    // consent, while typing "bob" asks again.
    const MailOptions& before = request_.options;
    entry.plainLogin = before.plainLogin && before.security == Security::None &&
                       before.login == trimSpaces(entry.login);
    // The question is put only when checkOptionsEntry returns nothing, so an entry it objects to
    // goes on to request_.save without the question.
    if (!entry.plainLogin && checkOptionsEntry(entry).empty()) {
      const auto answer = QMessageBox::question(
          this, QString::fromUtf8(kSetupTitle),
          text("With Security set to None, your mail password crosses the network readable by "
               "anyone on the way. Log in without encryption anyway?"),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
      if (answer != QMessageBox::Yes) return;
      entry.plainLogin = true;
    }
  }
  // The hidden labels are read back trimmed and cut to 299 characters.
  const auto held = [](const QLabel* label) {
    return cutCharacters(trimSpaces(label->text().toStdString()), 299);
  };
  const std::string message = request_.save(entry, held(file_), held(section_));
  if (!message.empty()) {
    // The dialog stays open, so the user can correct the fields and press Save again.
    dialogs::showInformation(this, QString::fromUtf8(kSetupTitle), qtText(message));
    return;
  }
  accept();
}

}  // namespace vemo::mail
