/*
 * Builds the five-page first-run interview and keeps its buttons, default button and focus in step
 * with the page shown. The constructor creates the pages in the order of the Tab enum, so a tab
 * index is also the Tab value that tabChanged switches on. The Step 2 answers and the debt list
 * live only as widget texts. addDebt and deleteDebt keep the grid and m_firstRowEmpty in step, and
 * BuildInfo reads every text back as a number when the owner asks for the plan. Enter is routed by
 * swapping the default button among Next, Add and the hidden m_noBeep.
 */
#include "planner/workspace/interview.h"

#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include "planner/controls/edit_box.h"
#include "planner/controls/grid.h"
#include "planner/controls/help_page.h"
#include "planner/controls/message_box.h"
#include "planner/controls/month_picker.h"
#include "planner/controls/readable_color.h"
#include "planner/controls/twips.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/storage/plan_file.h"
#include "planner/workspace/entry_rules.h"
#include "planner/workspace/new_debt_dialog.h"

namespace torvane {

using controls::EditBox;
using controls::moveTwips;
using controls::placeNamed;
using controls::placeTwips;

namespace {

// Word wrap with top-left alignment makes a long explanation fill its twips box from the top
// instead of centring in it.
QLabel* wrapped(QWidget* page, const QString& text, int left, int top, int width, int height) {
  auto* label = new QLabel(text, page);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  placeTwips(label, left, top, width, height);
  return label;
}

// Every entry box shares the left edge 3240 twips, under its caption. Selecting all on focus lets
// typing replace a shown value such as $0.
EditBox* entryBox(QWidget* page, const char* name, int top, int width, const QString& text) {
  auto* box = placeNamed(new EditBox(page), name, 3240, top, width, 285);
  box->setText(text);
  QObject::connect(box, &EditBox::focusGained, box, &EditBox::selectAll);
  return box;
}

// A rate text less its last character, the "%".
QString withoutPercent(const QString& text) {
  // Drops the last character whatever it is. An empty text stays empty, since a negative count
  // returns the whole string.
  return text.left(text.size() - 1);
}

void rule(QWidget* page, int top) {
  auto* line = new QFrame(page);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  placeTwips(line, 240, top, 7200, 30);
}

}  // namespace

frmInterview::frmInterview(const Regional& regional, controls::MessageBoxService& boxes,
                           QWidget* parent)
    : ChildWindow(parent), m_regional(regional), m_boxes(boxes) {
  setWindowTitle(tr("Debt-Free Interview"));
  controls::setHelpPage(this, QStringLiteral("interview.htm"));
  resize(controls::twipsToPixels(7890), controls::twipsToPixels(4920));

  // The Enter catcher of Step 2 lies behind the tabs, out of sight and out of the tab order.
  m_noBeep = placeNamed(new QPushButton(this), "btnNoBeep", 4320, 1560, 255, 255);
  m_noBeep->setFocusPolicy(Qt::NoFocus);
  m_noBeep->hide();  // nor does a screen reader find it
  m_tabs = placeNamed(new QTabWidget(this), "tabInter", 120, 120, 7695, 3975);
  m_prev = placeNamed(new QPushButton(tr("< &Previous"), this), "btnPrev", 4680, 4320,
                      1455, 375);
  m_next =
      placeNamed(new QPushButton(tr("&Next >"), this), "btnNext", 6360, 4320, 1335, 375);
  // Set by hand because tabChanged never runs for page 0. That page is current from the first
  // addTab, before currentChanged is connected, and setCurrentIndex(Introduction) below changes
  // nothing, so it emits no signal.
  m_prev->setEnabled(false);

  // Order matters here. addTab appends, so these calls give the pages indices 0 to 4, matching the
  // Tab enum. connectExtraMoney and the connects below also need the boxes and buttons these calls
  // create.
  createIntroduction();
  createStartDate();
  createExtraMoney();
  createListDebts();
  createFinished();
  connectExtraMoney();

  connect(m_prev, &QPushButton::clicked, this,
          [this] { m_tabs->setCurrentIndex(m_tabs->currentIndex() - 1); });
  connect(m_next, &QPushButton::clicked, this,
          [this] { m_tabs->setCurrentIndex(m_tabs->currentIndex() + 1); });
  connect(m_tabs, &QTabWidget::currentChanged, this, &frmInterview::tabChanged);
  connect(m_add, &QPushButton::clicked, this, &frmInterview::addDebt);
  connect(m_delete, &QPushButton::clicked, this, &frmInterview::deleteDebt);
  connect(m_complete, &QPushButton::clicked, this, &frmInterview::complete);
  m_tabs->setCurrentIndex(Introduction);
  // Enter turns the page until a page makes another button the default.
  setDefaultButton(m_next);
  // The pages came after the buttons; Tab still reads tabs, page, then the buttons.
  setTabOrder(m_next, m_tabs);
}

QWidget* frmInterview::addPage(const QString& caption, const QString& heading) {
  // The page has no parent until addTab below takes it into the tab widget.
  auto* page = new QWidget;
  auto* title = new QLabel(heading, page);
  QFont font = title->font();
  font.setPointSizeF(13.5);
  font.setBold(true);
  title->setFont(font);
  QPalette palette = title->palette();
  // Blue is passed through readableOn against the label's window colour rather than used as it is.
  palette.setColor(QPalette::WindowText,
                   controls::readableOn(palette.color(QPalette::Window), Qt::blue));
  title->setPalette(palette);
  moveTwips(title, 240, 120);
  m_tabs->addTab(page, caption);
  return page;
}

void frmInterview::createIntroduction() {
  QWidget* page = addPage(tr("Introduction"), tr("Introduction"));
  QLabel* intro = wrapped(page,
                          tr("This interview will guide you through each step for "
                                         "properly entering your debt information.\n\n"
                                         "You will only need to complete this interview once.  "
                                         "Upon completion of the interview, all information "
                                         "will be saved.\n\n"
                                         "Click the NEXT button to proceed."),
                          600, 720, 5055, 2055);
  intro->setObjectName(QStringLiteral("labIntro"));
}

void frmInterview::createStartDate() {
  QWidget* page = addPage(tr("Step 1 - Start Date"), tr("Start Date"));
  wrapped(page,
          tr("The start date is the date used to calculate the dates when your debts "
                         "will be paid off."),
          600, 570, 3240, 735);
  wrapped(page,
          tr("To change the start date, click on the date to the right and type in "
                         "the new date."),
          600, 1530, 3240, 735);
  m_start = placeNamed(new controls::MonthPicker(QStringLiteral("MM/yyyy"), page), "dtStart", 3960,
                       1530, 1455, 375);
  m_start->setDate(QDate::currentDate());
  m_start->setAccessibleName(tr("Start Date"));  // its caption is a whole sentence
}

void frmInterview::createExtraMoney() {
  QWidget* page = addPage(tr("Step 2 - Extra Money"), tr("Extra Money"));
  // Three bands, each an explanation beside a captioned box, with a rule between bands.
  const struct {
    const char* explanation;
    int top;
    int height;
    const char* caption;
    const char* box;
    int boxWidth;
    const char* initial;
  } bands[] = {
      {QT_TR_NOOP("Take Home Pay is the total of all paychecks in a given month."), 720, 615,
       QT_TR_NOOP("Monthly Take Home Pay"), "blkIncome", 1215, "$0"},
      {QT_TR_NOOP("Extra money used each pay period to attack the principal of the unpaid debt "
                  "at the top of list."),
       1560, 675, QT_TR_NOOP("Initial Attack Money:"), "blkFM", 1335, "$0.00"},
      {QT_TR_NOOP("Growth Rate is the percentage you will increase your Attack Money by every 12 "
                  "months."),
       2400, 675, QT_TR_NOOP("Growth Rate:"), "blkGRate", 1095, "0%"},
  };
  EditBox* boxes[3];
  // Traced for the second band: a rule at 1440, the explanation and the caption both at 1560, and
  // the box 240 lower at 1800. The first band gets no rule above it.
  for (int i = 0; i < 3; ++i) {
    const auto& band = bands[i];
    if (i > 0) rule(page, band.top - 120);
    // QT_TR_NOOP only marks the table's strings for translation; tr does the lookup here at run
    // time.
    wrapped(page, tr(band.explanation), 480, band.top, 2640, band.height);
    moveTwips(new QLabel(tr(band.caption), page), 3240, band.top);
    boxes[i] = entryBox(page, band.box, band.top + 240, band.boxWidth, QLatin1String(band.initial));
  }
  m_income = boxes[0];
  m_fm = boxes[1];
  m_growth = boxes[2];
}

void frmInterview::createListDebts() {
  QWidget* page = addPage(tr("Step 3 - List Debts"), tr("List Debts"));
  wrapped(page,
          tr("Enter all of your debts here.  Click the Add Debt button to add a new "
                         "debt to the list.  Select a debt from the grid below and click the "
                         "Delete Debt button to remove the debt from the list."),
          480, 600, 6960, 735);
  // Five columns: a zero-width column 0, then name, balance, payment and rate, the order BuildInfo
  // reads them back in.
  m_debts = placeNamed(new controls::Grid(5, page), "grdDebts", 120, 1440, 5055, 1815);
  const struct {
    const char* heading;
    int width;
    Qt::Alignment alignment;
  } columns[] = {{"", 0, Qt::AlignLeft},
                 {QT_TR_NOOP("Debt"), 1500, Qt::AlignLeft},
                 {QT_TR_NOOP("Balance"), 1050, Qt::AlignRight},
                 {QT_TR_NOOP("Monthly Payment"), 1050, Qt::AlignRight},
                 {QT_TR_NOOP("Annual Rate"), 1050, Qt::AlignRight}};
  for (int col = 0; col < 5; ++col) {
    m_debts->setColWidthTwips(col, columns[col].width);
    m_debts->setColAlignment(col, columns[col].alignment);
    m_debts->setCellText(0, col, tr(columns[col].heading));
  }
  m_debts->setRowHeightTwips(0, 500);
  // A header row plus one body row. That body row is the placeholder: it stays empty while
  // m_firstRowEmpty is true, and the first debt is written into it rather than appended.
  m_debts->setRows(2);
  m_debts->setAccessibleName(tr("Debts"));
  m_add = placeNamed(new QPushButton(tr("&Add Debt"), page), "btnAdd", 5640, 1800, 1335,
                     375);
  m_delete = placeNamed(new QPushButton(tr("&Delete Debt"), page), "btnDelete", 5640,
                        2400, 1335, 375);
}

void frmInterview::createFinished() {
  QWidget* page = addPage(tr("Finished"), tr("Completed"));
  wrapped(page,
          tr("After all required information has been entered, the Complete button "
                         "will be enabled.  Press this button to complete the interview."),
          600, 600, 6600, 495);
  m_complete = placeNamed(new QPushButton(tr("&Complete"), page), "btnComplete", 1560,
                          1560, 1575, 375);
  // addDebt enables it once the grid holds a debt, and deleteDebt disables it again when the last
  // debt is cleared.
  m_complete->setEnabled(false);
}

void frmInterview::connectExtraMoney() {
  // While income or Attack Money has the focus, the hidden m_noBeep is the default button. Enter
  // then calls nextBox and moves to the next box instead of the next page; m_focusStep tells
  // nextBox which box that is.
  connect(m_income, &EditBox::focusGained, this, [this] {
    m_focusStep = 0;
    setDefaultButton(m_noBeep);
  });
  connect(m_fm, &EditBox::focusGained, this, [this] {
    m_focusStep = 1;
    setDefaultButton(m_noBeep);
  });
  // The growth box leaves the default button alone, because nextBox already made Next the default
  // on its way here.
  connect(m_growth, &EditBox::focusGained, this, [this] { m_focusStep = 2; });

  connect(m_income, &EditBox::focusLost, this, [this] {
    // A readable pay also resets Attack Money to a tenth of it, replacing whatever was typed
    // there. For example, a pay of 2500 gives Attack Money of 250, both shown in the regional
    // currency form with two decimals.
    if (const std::optional<double> pay = entry::readNumber(m_regional, m_income->text())) {
      m_income->setText(QString::fromStdString(m_regional.currencyText(*pay, 2)));
      m_fm->setText(QString::fromStdString(m_regional.currencyText(*pay / 10, 2)));
    } else {
      // Zero in the form a number gets, so the box reads the same either way.
      m_income->setText(QString::fromStdString(m_regional.currencyText(0, 2)));
    }
  });
  // Attack Money and growth are rewritten in the regional form each time the focus leaves them.
  connect(m_fm, &EditBox::focusLost, this,
          [this] { m_fm->setText(entry::amountText(m_regional, m_fm->text(), 2)); });
  connect(m_growth, &EditBox::focusLost, this,
          [this] { m_growth->setText(entry::rateText(m_regional, m_growth->text())); });
  connect(m_noBeep, &QPushButton::clicked, this, &frmInterview::nextBox);
}

// Nothing happens for step 2, the growth box. From there Enter reaches Next, which nextBox made
// the default on the way.
void frmInterview::nextBox() {
  if (m_focusStep == 0) {
    m_fm->setFocus(Qt::OtherFocusReason);
  } else if (m_focusStep == 1) {
    m_growth->setFocus(Qt::OtherFocusReason);
    setDefaultButton(m_next);
  }
}

void frmInterview::SetParent(QObject* parentWindow) {
  m_parentWindow = parentWindow;
}

void frmInterview::resizeEvent(QResizeEvent* event) {
  ChildWindow::resizeEvent(event);
  // Keeps the tab widget centred across the width while leaving its top where it was placed.
  m_tabs->move((width() - m_tabs->width()) / 2, m_tabs->y());
}

void frmInterview::showEvent(QShowEvent* event) {
  ChildWindow::showEvent(event);
  // Inside the main window, the interview is activated each time its frame becomes the active
  // child; alone, when it is first shown.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    // showEvent runs on every show. The flag keeps the connection from being made twice, which
    // would call activated twice per activation.
    if (!m_watchingActivation) {
      m_watchingActivation = true;
      connect(frame, &QMdiSubWindow::aboutToActivate, this, &frmInterview::activated);
    }
    // A frame that is already active when shown gets the same treatment at once.
    if (frame->isActiveWindow()) activated();
  } else {
    activated();
  }
}

void frmInterview::activated() {
  // On the debt list Enter adds a debt; on any other page the focus goes to Next.
  if (m_tabs->currentIndex() == ListDebts)
    setDefaultButton(m_add);
  else
    m_next->setFocus(Qt::ActiveWindowFocusReason);
}

void frmInterview::tabChanged(int tab) {
  // Both buttons are re-enabled first, so only the first and last pages need to disable one.
  m_next->setEnabled(true);
  m_prev->setEnabled(true);
  switch (tab) {
    case Introduction:
      m_prev->setEnabled(false);
      break;
    case StartDate:
      m_start->setFocus(Qt::OtherFocusReason);
      break;
    case ExtraMoney:
      m_income->setFocus(Qt::OtherFocusReason);
      setDefaultButton(m_noBeep);
      break;
    case ListDebts:
      m_add->setFocus(Qt::OtherFocusReason);
      setDefaultButton(m_add);
      break;
    case Finished:
      m_next->setEnabled(false);
      // Complete takes the focus only after a debt has enabled it.
      if (m_complete->isEnabled()) m_complete->setFocus(Qt::OtherFocusReason);
      break;
  }
}

void frmInterview::addDebt() {
  frmNewDebt dialog(m_regional, m_boxes, this);
  // While the placeholder row is empty, the loop starts at rows() and runs zero times, so no name
  // counts as taken. Otherwise it checks every body row, skipping header row 0.
  dialog.setNameTaken([this](const QString& name) {
    for (int row = m_firstRowEmpty ? m_debts->rows() : 1; row < m_debts->rows(); ++row)
      if (m_debts->cellText(row, 1) == name) return true;
    return false;
  });
  // The same dialog is shown again after each refusal, keeping what the user typed. This ends when
  // the user cancels or the debt gets a numeric result from FinCalc.
  for (;;) {
    dialog.exec();
    if (!dialog.IsOK()) return;
    const Value months =
        Ccalc().FinCalc(4, dialog.balance(), dialog.payment(), dialog.rate(), 0, 0);
    // A result that is not a number is treated as a payment that never clears the balance, as the
    // message below says.
    if (months.isNumber()) break;
    m_boxes.show(this, {.text = tr("This debt will never be paid off.  The payment "
                                               "must be greater than the interest payment.")});
  }
  // Column 0 stays empty. The dialog gives the rate as a fraction, and the grid shows it as a
  // percentage: 0.18 becomes 18, rounded to three places, followed by %.
  const QStringList cells = {
      QString(), dialog.description(),
      QString::fromStdString(m_regional.currencyText(dialog.balance(), 2)),
      QString::fromStdString(m_regional.currencyText(dialog.payment(), 2)),
      entry::roundedText(m_regional, dialog.rate() * 100, 3) + QLatin1Char('%')};
  // The first debt fills the placeholder row in place from column 1. Later debts are appended as
  // one tab-separated text, one part per column.
  if (m_firstRowEmpty) {
    for (int col = 1; col < cells.size(); ++col) m_debts->setCellText(1, col, cells[col]);
    m_firstRowEmpty = false;
    m_complete->setEnabled(true);
  } else {
    m_debts->addItem(cells.join(QLatin1Char('\t')));
  }
}

void frmInterview::deleteDebt() {
  // Fewer than three rows means the header plus one body row. That row is cleared instead of
  // removed, whichever row is selected, so the grid keeps its placeholder and Complete is disabled
  // again.
  if (m_debts->rows() < 3) {
    for (int col = 1; col < m_debts->cols(); ++col) m_debts->setCellText(1, col, QString());
    m_firstRowEmpty = true;
    m_complete->setEnabled(false);
    return;
  }
  // With no debt picked there is nothing to remove.
  if (m_debts->currentRow() >= 1) m_debts->removeItem(m_debts->currentRow());
}

void frmInterview::complete() {
  m_isComplete = true;
  // The call goes by name through Qt's meta-object system, so the parent needs an invokable
  // InterviewAction. The QPointer becomes null if that window is destroyed, and then nothing is
  // called.
  if (m_parentWindow) QMetaObject::invokeMethod(m_parentWindow, "InterviewAction");
}

double frmInterview::number(const QString& text) const {
  // Any text that does not read as a number counts as 0.
  return entry::readNumber(m_regional, text).value_or(0.0);
}

bool frmInterview::BuildInfo(const std::filesystem::path& FileName, Cinfo& CurBudget,
                             std::string* why) {
  const QDate start = m_start->date();
  // Builds the std::chrono start date from the picker's year, month and day.
  CurBudget.SetStartDate(std::chrono::year{start.year()} /
                         std::chrono::month{static_cast<unsigned>(start.month())} /
                         std::chrono::day{static_cast<unsigned>(start.day())});
  CurBudget.SetIncome(number(m_income->text()));
  CurBudget.SetFMbase(number(m_fm->text()), true);
  CurBudget.SetFMgrowth(number(withoutPercent(m_growth->text())), true);
  // Debts are written only after Complete was pressed and while the grid holds at least one.
  // Otherwise only the start date and the Step 2 values are set.
  if (m_isComplete && !m_firstRowEmpty) {
    for (int row = 1; row < m_debts->rows(); ++row) {
      // The rate column shows a percentage, and dividing by 100 gives back the fraction the dialog
      // returned: 18% reads as 0.18.
      CurBudget.AddDebt(m_debts->cellText(row, 1).toStdString(), number(m_debts->cellText(row, 2)),
                        number(m_debts->cellText(row, 3)),
                        number(withoutPercent(m_debts->cellText(row, 4))) / 100);
    }
  }
  CurBudget.DeleteDebt(0);
  return SaveInfo(CurBudget, FileName, why);
}

}  // namespace torvane
