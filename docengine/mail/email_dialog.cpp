/*
 * Builds the Send Internet EMail dialog from a request. Two labels hold the options file and
 * section, and the editable boxes are preloaded from the request's fields. The attachment list is
 * filled by splitting the attachment text on ';' or ','. Send checks that recipients and subject
 * are present, then stores the trimmed values and the non-empty list items joined by ';' in sent_,
 * and accepts. Add and Remove edit the list. Setup passes the window id and the two label texts to
 * the request's setup callback.
 */
#include "docengine/mail/email_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace vemo::mail {

namespace {

using dialogs::qtText;

// autoDefault is off so that Enter inside a box does not press whichever button has focus. Only
// Send is made the default.
QPushButton* button(const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text));
  b->setObjectName(QString::fromUtf8(name));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

EmailDialog::EmailDialog(QWidget* owner, QWidget* fileDialogOwner,
                         const EmailDialogRequest& request)
    : UnitDialog(owner, QStringLiteral("Send Internet EMail"), 320, 230),
      request_(request),
      fileDialogOwner_(fileDialogOwner ? fileDialogOwner : this) {
  // These labels carry the file and section text that setup reads back.
  file_ = place(new QLabel(qtText(request.file)), 0, 300, 10, 10);
  file_->setObjectName(QStringLiteral("ctl900"));
  section_ = place(new QLabel(qtText(request.section)), 0, 300, 10, 10);
  section_->setObjectName(QStringLiteral("ctl901"));
  QLabel* recipientsLabel =
      place(dialogs::rightAlignedLabel(Qt::AlignTop, "EMail Addresses"), 5, 10, 35, 15);
  recipientsLabel->setWordWrap(true);
  QLabel* subjectLabel = place(dialogs::rightAlignedLabel(Qt::AlignTop, "Subject"), 5, 70, 35, 15);
  QLabel* noteLabel = place(dialogs::rightAlignedLabel(Qt::AlignTop, "Note"), 5, 90, 35, 15);
  QLabel* filesLabel = place(dialogs::rightAlignedLabel(Qt::AlignTop, "Files"), 5, 155, 35, 15);

  recipients_ = place(new QPlainTextEdit(qtText(request.fields.recipients)), 45, 10, 265, 58);
  recipients_->setObjectName(QStringLiteral("ctl203"));
  // With setTabChangesFocus on, Tab moves to the next control instead of typing a tab character.
  // The same applies to the note box.
  recipients_->setTabChangesFocus(true);
  subject_ = place(new QLineEdit(qtText(request.fields.subject)), 45, 70, 265, 15);
  subject_->setObjectName(QStringLiteral("ctl204"));
  note_ = place(new QPlainTextEdit(qtText(request.fields.note)), 45, 90, 265, 60);
  note_->setObjectName(QStringLiteral("ctl205"));
  note_->setTabChangesFocus(true);
  files_ = place(new QListWidget, 45, 155, 130, 50);
  files_->setObjectName(QStringLiteral("ctl700"));
  // Each caption names its box for a screen reader.
  recipientsLabel->setBuddy(recipients_);
  subjectLabel->setBuddy(subject_);
  noteLabel->setBuddy(note_);
  filesLabel->setBuddy(files_);
  files_->setAccessibleName(filesLabel->text());  // a list takes no name from its buddy
  // The pattern is static so it is compiled once. For example, "a.txt, b.txt;;" yields "a.txt" and
  // "b.txt", because parts that are blank after trimming are skipped.
  static const QRegularExpression separators(QStringLiteral("[;,]"));
  for (const QString& part : qtText(request.fields.attachments).split(separators))
    if (!part.trimmed().isEmpty()) files_->addItem(part.trimmed());

  auto* add = place(button("ctl302", "&Add File"), 180, 155, 50, 14);
  auto* remove = place(button("ctl303", "&Remove File"), 180, 174, 50, 14);
  auto* setupButton = place(button("ctl304", "&Setup ..."), 45, 210, 40, 14);
  auto* sendButton = place(button("ctl1", "&Send"), 225, 210, 40, 14);
  // As the default button, Send is what Enter in the subject line triggers.
  sendButton->setDefault(true);
  auto* cancel = place(button("ctl2", "&Cancel"), 270, 210, 40, 14);
  connect(add, &QPushButton::clicked, this, &EmailDialog::addFile);
  connect(remove, &QPushButton::clicked, this, &EmailDialog::removeFile);
  connect(setupButton, &QPushButton::clicked, this, &EmailDialog::setup);
  connect(sendButton, &QPushButton::clicked, this, &EmailDialog::send);
  // Cancel rejects the dialog and leaves sent_ unchanged.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void EmailDialog::send() {
  const QString title = QString::fromUtf8(kEmailTitle);
  // Showing the message and returning keeps the dialog open so the user can fill in the missing
  // field.
  if (recipients_->toPlainText().trimmed().isEmpty())
    return dialogs::showInformation(this, title, QString::fromUtf8(kNoRecipientText));
  if (subject_->text().trimmed().isEmpty())
    return dialogs::showInformation(this, title, QString::fromUtf8(kNoSubjectText));
  QStringList files;
  for (int i = 0; i < files_->count(); ++i)
    if (const QString item = files_->item(i)->text().trimmed(); !item.isEmpty()) files << item;
  // Recipients and subject are trimmed, but the note is kept exactly as typed. sent_ is only set
  // after both checks pass.
  sent_ = {trimSpaces(recipients_->toPlainText().toStdString()),
           trimSpaces(subject_->text().toStdString()), note_->toPlainText().toStdString(),
           files.join(QLatin1Char(';')).toStdString()};
  accept();
}

void EmailDialog::addFile() {
  // Only an existing file can be picked; "*" is every file here (names need no dot).
  const QString path =
      QFileDialog::getOpenFileName(fileDialogOwner_, QStringLiteral("Attach File"),
                                   QDir::currentPath(), QStringLiteral("All files (*)"));
  // Cancelling the picker returns an empty path, so nothing is added.
  if (!path.isEmpty()) files_->addItem(path);
}

void EmailDialog::removeFile() {
  // An item is removed only if it is both current and selected. Deleting a QListWidgetItem also
  // takes it out of its list.
  if (QListWidgetItem* item = files_->currentItem(); item && item->isSelected()) delete item;
}

void EmailDialog::setup() {
  const auto held = [](const QLabel* label) {
    // Each label text is trimmed and then cut to at most 299 characters.
    return cutCharacters(trimSpaces(label->text().toStdString()), 299);
  };
  // The window id, narrowed to int32_t, becomes the owner of the options dialog that setup opens.
  request_.setup(static_cast<int32_t>(winId()), held(file_), held(section_));
}

}  // namespace vemo::mail
