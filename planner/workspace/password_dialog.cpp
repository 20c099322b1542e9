/*
 * Builds the password dialog and the two flows that use it: the start-up prompt and the dialog
 * that sets, changes or removes a plan's password. The constructor places every widget at a fixed
 * position and wires OK to confirm and Cancel to reject. Callers call prepare before each exec, so
 * the text and the OK and Cancel flags start fresh, then read GetOK, GetCancel and password once
 * exec returns. confirm checks matching and length only while the verify box is visible, so the
 * prompt layout accepts whatever is typed. The change flow shows a mask while a password is set
 * and treats OK with the mask untouched as no change.
 */
#include "planner/workspace/password_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "planner/controls/edit_box.h"
#include "planner/controls/message_box.h"
#include "planner/controls/twips.h"
#include "planner/core/plan_record.h"
#include "planner/storage/password.h"

namespace torvane {

using controls::EditBox;
using controls::placeNamed;

namespace {

// Both boxes stop input at this length, and the mask is built to the same length so that it fills
// a box exactly.
constexpr int kMaxPassword = 12;

// Stands for a stored password in the change dialog: as long as the box allows, and made of a
// character from the private-use area, which no keyboard types.
const QString kMask(kMaxPassword, QChar(0xE000));

EditBox* passwordBox(QWidget* parent, const char* name, int top) {
  auto* box = placeNamed(new EditBox(parent), name, 1200, top, 2535, 285);
  box->setMaxLength(kMaxPassword);
  box->setPasswordChar(QLatin1Char('*'));
  // Selecting all on focus makes the first key typed replace the whole content, the mask included,
  // rather than add to it.
  QObject::connect(box, &EditBox::focusGained, box, &EditBox::selectAll);
  return box;
}

}  // namespace

frmPW::frmPW(controls::MessageBoxService& boxes, QWidget* parent) : Form(parent), m_boxes(boxes) {
  setWindowTitle(tr("Password"));
  // A title and a close box only, with no minimise or maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setDesignSize(5130, 2625);

  placeNamed(new QLabel(tr("Password"), this), "Label1", 1200, 120, 855, 255);
  m_pw = passwordBox(this, "blkPW", 360);
  m_verifyLabel = placeNamed(new QLabel(tr("Verify Password"), this), "Label2", 1200,
                             840, 1575, 255);
  m_verify = passwordBox(this, "blkVerify", 1080);
  m_rule = placeNamed(new QLabel(tr("A minimum of 4 characters or numbers is required "
                                                "for the password.  To remove password "
                                                "protection, delete password from blanks."),
                                 this),
                      "Label3", 120, 1440, 4935, 600);
  // The rule takes three lines in this font: it runs down to the buttons rather than being cut.
  m_rule->setWordWrap(true);
  m_rule->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  auto* ok =
      placeNamed(new QPushButton(tr("&OK"), this), "OKButton", 1200, 2040, 1215, 375);
  auto* cancel = placeNamed(new QPushButton(tr("&Cancel"), this), "CancelButton", 2520,
                            2040, 1215, 375);
  connect(ok, &QPushButton::clicked, this, &frmPW::confirm);
  connect(cancel, &QPushButton::clicked, this, &frmPW::reject);
  setDefaultButton(ok);
  setCancelButton(cancel);
}

void frmPW::usePromptLayout() {
  // Hiding the verify box also turns off the checks in confirm, which tests whether that box is
  // visible.
  for (QWidget* hidden : {static_cast<QWidget*>(m_verify), static_cast<QWidget*>(m_verifyLabel),
                          static_cast<QWidget*>(m_rule)})
    hidden->hide();
}

void frmPW::prepare(const QString& text) {
  m_pw->setText(text);
  m_verify->setText(text);
  // Clearing both flags matters because askStartupPassword reuses one dialog for each try;
  // otherwise an OK left from an earlier showing would still read as set.
  m_ok = false;
  m_cancel = false;
}

QString frmPW::password() const {
  return m_pw->text();
}

void frmPW::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  // Runs on each showing, so every retry starts with the cursor in the password box.
  m_pw->setFocus(Qt::OtherFocusReason);
}

void frmPW::confirm() {
  if (m_verify->isVisibleTo(this)) {
    if (m_verify->text() != m_pw->text()) {
      m_boxes.show(this, {.text = tr("Password was not verified.")});
      return;
    }
    const qsizetype length = m_pw->text().size();
    // Example: "abc" (3) keeps the dialog open with no message; "" (0) passes, and so does "abcd"
    // (4).
    if (length >= 1 && length <= 3) return;  // the rule below the boxes says why
  }
  m_ok = true;
  accept();
}

void frmPW::reject() {
  m_cancel = true;
  Form::reject();
}

bool askStartupPassword(const Cinfo& info, controls::MessageBoxService& boxes, QWidget* owner) {
  frmPW prompt(boxes, owner);
  if (owner) prompt.setWindowIcon(owner->windowIcon());
  prompt.usePromptLayout();
  // failures counts wrong answers. After the first wrong one the box reads "1 of 3 tries" before
  // the second try; after the third it reads "3 of 3 tries" and the function returns false without
  // showing the prompt again.
  for (int failures = 0;; ++failures) {
    prompt.prepare(QString());
    if (failures >= 1) {
      boxes.show(owner,
                 {.text = frmPW::tr("Incorrect password\n%1 of 3 tries").arg(failures)});
    }
    if (failures == 3) return false;
    prompt.exec();
    if (prompt.GetCancel()) return false;
    // A wrong password and any close without OK both lead to the next pass and count as a failure.
    if (prompt.GetOK() && CheckPW(info, prompt.password().toStdString())) return true;
  }
}

void changePlanPassword(Cinfo& info, controls::MessageBoxService& boxes, QWidget* owner) {
  frmPW dialog(boxes, owner);
  if (owner) dialog.setWindowIcon(owner->windowIcon());
  // A set password comes back only as a hash, so the mask stands in for it in both boxes.
  const QString shown = info.ReqPW() ? kMask : QString();
  do {
    dialog.prepare(shown);
    dialog.exec();
    if (dialog.GetCancel()) return;
  } while (!dialog.GetOK());
  if (info.ReqPW() && dialog.password() == kMask) return;
  // Any other text goes to SetPW as typed, the empty string included.
  SetPW(info, dialog.password().toStdString());
}

}  // namespace torvane
