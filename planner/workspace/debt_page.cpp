/*
 * Builds the debt page's widgets at fixed design positions in twips and wires them together. The
 * constructor creates the timeline, then the debt list with its totals line, then the two Extra
 * Money plan pages and the Debt tabs. Only after every entry box exists does it hand those boxes
 * and an edit callback to DebtEditRules, and then it connects the signals. Each change the rules
 * accept comes back through applyEdit, which recomputes the plan and then either refreshes the
 * figures or restores the record as it was. resizeEvent stretches the page downward only.
 */
#include "planner/workspace/debt_page.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "planner/controls/edit_box.h"
#include "planner/controls/frame.h"
#include "planner/controls/grid.h"
#include "planner/controls/message_box.h"
#include "planner/controls/readable_color.h"
#include "planner/controls/tab_control.h"
#include "planner/controls/twips.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/workspace/attack_money_panel.h"
#include "planner/workspace/debt_edit_rules.h"
#include "planner/workspace/debt_page_layout.h"
#include "planner/workspace/debt_timeline.h"

namespace torvane {

using controls::EditBox;
using controls::Grid;
using controls::placeNamed;
using controls::placeTwips;
using debt_layout::bold;
using debt_layout::caption;
using debt_layout::entryBox;
using debt_layout::valueLabel;

namespace {

// Size of the page in twips at its design layout. The constructor makes it the minimum size, and
// resizeEvent measures growth in height against kDesignHeight.
constexpr int kDesignWidth = 8955;
constexpr int kDesignHeight = 6150;

void rule(QWidget* parent, Qt::Orientation orientation, int left, int top, int length) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  if (orientation == Qt::Horizontal)
    placeTwips(line, left, top - 15, length, 30);
  else
    placeTwips(line, left - 15, top, 30, length);
}

// Every frame on the page is made here: placed under its object name, with a blue caption.
controls::Frame* frame(QWidget* parent, const char* name, const QString& title, int left, int top,
                       int width, int height) {
  auto* area = placeNamed(new controls::Frame(title, parent), name, left, top, width, height);
  area->setCaptionColor(QColor(0, 0, 255));
  return area;
}

// One grid column as setColumns needs it. The heading is an untranslated text marked for
// translation, which frmDebt::tr turns into the shown text.
struct Column {
  const char* heading;
  int width;  // twips; 0 hides the column
  Qt::Alignment alignment;
};

// Writes headings into row 0 and sets each width and alignment in list order, so the first entry
// is column 0. The hidden column 0 of each grid comes from an entry with width 0.
void setColumns(Grid* grid, std::initializer_list<Column> columns) {
  int c = 0;
  for (const Column& column : columns) {
    grid->setCellText(0, c, frmDebt::tr(column.heading));
    grid->setColWidthTwips(c, column.width);
    grid->setColAlignment(c, column.alignment);
    ++c;
  }
}

}  // namespace

// Order matters here. createDebtInfoPage must have built m_name through m_nextDebt before
// DebtEditRules receives them, and connectParts needs m_rules, the timeline and both plan panels
// to exist.
frmDebt::frmDebt(const Regional& regional, controls::MessageBoxService& boxes, QWidget* parent)
    : ChildWindow(parent), m_regional(regional), m_boxes(boxes) {
  setObjectName(QStringLiteral("frmDebt"));
  setWindowTitle(tr("Debt"));
  // The design size converted to pixels is the smallest the page may get, and resizing to it
  // starts the page at design size.
  setMinimumSize(controls::twipsToPixels(kDesignWidth), controls::twipsToPixels(kDesignHeight));
  resize(minimumSize());
  m_timelineFrame = frame(this, "Frame2", tr("Timeline"), 0, 0, 8895, 975);
  m_timeline = new DebtTimeline(m_timelineFrame);
  createDebtList();
  createExtraMoney();
  createDebtTabs();
  // The rules get the entry boxes and a callback into applyEdit, so every change they accept
  // passes through the recompute-or-restore step in this file.
  m_rules = new DebtEditRules(
      *this, m_regional, m_boxes, {m_name, m_balance, m_pay, m_rate, m_change, m_nextDebt},
      [this](const std::function<void()>& edit) { return applyEdit(edit); });
  connectParts();
}

// Only stores the two pointers; nothing is computed until BuildDebtPage. The income and plan-entry
// handlers check m_info for null because they can fire before this call.
void frmDebt::SetInfo(Cinfo& CurB, Cdyninfo& CurD) {
  m_info = &CurB;
  m_dyn = &CurD;
}

// Forwarded to the editing rules, which hold the log path.
void frmDebt::SetPaymentLog(const std::filesystem::path& file) {
  m_rules->setPaymentLog(file);
}

void frmDebt::createDebtList() {
  m_payoffFrame = frame(this, "Frame4", tr("Accelerated Pay-Off"), 0, 1080, 8895, 1815);
  QWidget* f = m_payoffFrame;
  m_new = placeNamed(new QPushButton(tr("Add &New Debt"), f), "btnNew", 7320, 0, 1455, 255);
  m_new->setFont(bold(font()));
  m_new->setToolTip(tr("Add a new debt.  All debts will be reorganized to show new payment plan."));

  // Eight columns. Column 0 holds each debt's key; it is hidden at width 0 and read back to learn
  // which debt a row shows.
  m_debts = placeNamed(new Grid(8, f), "gDebt", 120, 240, 8655, 1095);
  // The grid control's default column width, which "Annual Rate" keeps.
  constexpr int kDefaultWidth = 960;
  setColumns(m_debts, {{"", 0, Qt::AlignLeft},
                       {QT_TR_NOOP("Debt"), 1900, Qt::AlignLeft},
                       {QT_TR_NOOP("Balance"), 1150, Qt::AlignRight},
                       {QT_TR_NOOP("Monthly Payment"), 1100, Qt::AlignRight},
                       {QT_TR_NOOP("Annual Rate"), kDefaultWidth, Qt::AlignRight},
                       {QT_TR_NOOP("Saved to Date"), 1150, Qt::AlignRight},
                       {QT_TR_NOOP("This Payment"), 1100, Qt::AlignRight},
                       {QT_TR_NOOP("Payoff Date"), 1000, Qt::AlignRight}});
  // Row 0 is the heading row, 500 twips high, so debt rows start at row 1.
  m_debts->setRowHeightTwips(0, 500);
  m_debts->setSelectionBehavior(QAbstractItemView::SelectRows);  // a debt is picked whole
  m_debts->setAccessibleName(tr("Debts"));
  m_debts->setToolTip(
      tr("Click on a debt to make it active.  View additional information from the "
         "Debt Information and Amortization tabs below."));

  // One line: the heading row carries the totals.
  m_totals = placeNamed(new Grid(4, f), "gTotals", 120, 1320, 8655, 375);
  // The first four widths match the debt list's. The count and the two totals in cells 1 to 3
  // therefore sit under the Debt, Balance and Monthly Payment columns.
  setColumns(m_totals, {{"", 0, Qt::AlignLeft},
                        {"", 1900, Qt::AlignLeft},
                        {"", 1150, Qt::AlignRight},
                        {"", 1100, Qt::AlignRight}});
  m_totals->setRowHeightTwips(0, 375);
  // No scroll bars on a grid whose only row fills its 375 twip height.
  m_totals->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_totals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_totals->setAccessibleName(tr("Totals"));
  m_totals->setFocusPolicy(Qt::NoFocus);  // nothing to pick in one line of sums
}

void frmDebt::createExtraMoney() {
  // The Extra Money and Debt frames both start at 3000 twips, and resizeEvent moves them together
  // to the bottom edge.
  m_extraFrame = frame(this, "Frame1", tr("Extra Money"), 0, 3000, 3135, 3135);
  m_planTabs = placeNamed(new controls::TabControl(m_extraFrame), "SSTab1", 120, 240, 2895, 2775);
  m_planTabs->setToolTip(
      tr("Plan 1 and 2 work independently of each other.  Use different Initial "
         "Attack Money values to see time difference of paying off debts."));
  // Panel 0 is Plan 1 and panel 1 is Plan 2, matching tabs 0 and 1. planTabChanged sets
  // m_isOption1 from the tab index and activePanel indexes m_plans by it, so these two lines must
  // keep this order.
  m_plans[0] = new AttackMoneyPanel(m_planTabs->addPage(tr("Plan 1")), 1, m_regional);
  m_plans[1] = new AttackMoneyPanel(m_planTabs->addPage(tr("Plan 2")), 2, m_regional);
}

void frmDebt::createDebtTabs() {
  m_debtFrame = frame(this, "Frame3", tr("Debt"), 3240, 3000, 5655, 3135);
  m_debtTabs = placeNamed(new controls::TabControl(m_debtFrame), "SSTab3", 120, 240, 5415, 2775);
  // Pages are added in this order, so their tab indexes are 0, 1 and 2.
  createSummaryPage(m_debtTabs->addPage(tr("All Debts Summary")));
  createDebtInfoPage(m_debtTabs->addPage(tr("Debt Information")));
  createAmortizationPage(m_debtTabs->addPage(tr("Amortization")));
}

void frmDebt::createSummaryPage(QWidget* page) {
  rule(page, Qt::Horizontal, 240, 1080, 4920);
  caption(page, tr("Number of Debts:"), 240, 1320, 1560);
  m_debtNum = valueLabel(page, "txtDebtNum", 1560, 1320, 700);
  caption(page, tr("Total Interest Saved:"), 2280, 1320, 3840);
  m_totalSaved = valueLabel(page, "txtTsaved", 3840, 1320, 1500);
  caption(page, tr("Debt-Free Date:"), 360, 1800, 1560);
  // Placed by hand rather than through valueLabel, so it can take a larger bold font and blue
  // text.
  m_debtFree = placeNamed(new QLabel(page), "txtDFdate", 1560, 1680, 2295, 375);
  QFont large = bold(font());
  large.setPointSizeF(13.5);
  m_debtFree->setFont(large);
  QPalette blue = m_debtFree->palette();
  // The blue is not set directly; readableOn is given it together with the label's background
  // colour.
  blue.setColor(QPalette::WindowText,
                controls::readableOn(blue.color(QPalette::Window), QColor(0, 0, 255)));
  m_debtFree->setPalette(blue);
  rule(page, Qt::Horizontal, 240, 2160, 4920);
  caption(page, tr("Take Home Pay:"), 240, 2280, 1460);
  m_income = placeNamed(new EditBox(page), "blkIncome", 1460, 2270, 1095, 285);
  caption(page, tr("Monthly Debt Ratio:"), 3000, 2280, 4440);
  m_ratio = valueLabel(page, "txtRatio", 4440, 2280, 900);
  // Shown until a plan is loaded; ShowDebtRatio replaces it.
  m_ratio->setText(QStringLiteral("0%"));
}

void frmDebt::createDebtInfoPage(QWidget* page) {
  // 30 twips below the window's design: the tabs are taller in this type, and the caption
  // would touch them.
  caption(page, tr("Debt Description:"), 120, 390);
  m_name = entryBox(page, "blkName", 120, 600, 2295, 20);
  caption(page, tr("Balance:"), 120, 960);
  m_balance = entryBox(page, "blkBalance", 120, 1200, 1335, 15);
  m_balance->setToolTip(tr("Balance of remaining debt."));
  caption(page, tr("Minimum Payment:"), 120, 1560);
  m_pay = entryBox(page, "blkPay", 120, 1800, 1215, 15);
  m_pay->setToolTip(tr("Minimum required payment at time of balance."));
  caption(page, tr("Annual Rate (%):"), 120, 2160);
  m_rate = entryBox(page, "blkRate", 120, 2400, 1095, 0);
  m_rate->setToolTip(tr("Annual interest rate"));

  // The Enter catcher goes first, so the Change button is drawn over it.
  m_nextDebt = placeNamed(new QPushButton(page), "btnNxtDebt", 1560, 2400, 135, 195);
  // Without focus it is skipped by Tab and is reached only as the dialog's default button.
  m_nextDebt->setFocusPolicy(Qt::NoFocus);
  m_nextDebt->hide();  // covered anyway; hidden, a screen reader does not find it either
  m_change = placeNamed(new QPushButton(tr("&Change"), page), "btnChange", 1440, 2280, 975, 375);
  m_change->setToolTip(tr("Apply changes to current debt."));
  m_delete = placeNamed(new QPushButton(tr("&Delete"), page), "btnDelete", 4200, 2280, 1095, 375);
  m_delete->setToolTip(tr("Delete selected debt"));

  // A vertical rule separates the entry boxes on the left from the payoff figures on the right.
  rule(page, Qt::Vertical, 2520, 480, 2280);
  caption(page, tr("Payoff Date:"), 2640, 600, 3600);
  m_payoff = valueLabel(page, "txtPayoff", 3600, 600, 1700);
  caption(page, tr("Interest Saved:"), 2640, 960, 3840);
  m_saved = valueLabel(page, "txtSaved", 3840, 960, 1500);
}

void frmDebt::createAmortizationPage(QWidget* page) {
  // Placeholder until selectDebt writes the picked debt's name here.
  m_descrip = valueLabel(page, "txtDescrip", 120, 480, 5000);
  m_descrip->setText(tr("Debt Name"));
  // Six columns, with a hidden column 0 as in the debt list; ShowAmortization fills that column
  // with empty text.
  m_amor = placeNamed(new Grid(6, page), "gAmor", 120, 720, 5055, 1935);
  setColumns(m_amor, {{"", 0, Qt::AlignLeft},
                      {QT_TR_NOOP("Pmt"), 500, Qt::AlignRight},
                      {QT_TR_NOOP("Payment"), 1050, Qt::AlignRight},
                      {QT_TR_NOOP("Principal"), 1050, Qt::AlignRight},
                      {QT_TR_NOOP("Interest"), 1050, Qt::AlignRight},
                      {QT_TR_NOOP("Balance"), 1050, Qt::AlignRight}});
  m_amor->setToolTip(tr("Amortization chart of selected debt"));
  m_amor->setAccessibleName(tr("Amortization"));
  // The display option every grid switches on: the rows follow the scroll thumb while it is
  // dragged, so a long list can be searched by eye.
  for (Grid* grid : {m_debts, m_totals, m_amor}) grid->verticalScrollBar()->setTracking(true);
}

// Runs once, from the constructor, so each connection below is made once.
void frmDebt::connectParts() {
  connect(m_rules, &DebtEditRules::paymentsRenamed, this, &frmDebt::paymentsRenamed);
  connect(m_timeline, &DebtTimeline::dragged, this, &frmDebt::showPayment);
  connect(m_timeline, &DebtTimeline::moved, this, [this](int payment) {
    // During a build the rows are not yet those of the new plan; the build shows payment 1.
    if (!m_building) showPayment(payment);
    activePanel().follow(payment, m_building);
  });
  connect(m_timeline, &DebtTimeline::startPicked, this, &frmDebt::startDateChanged);
  connect(m_planTabs, &controls::TabControl::currentChanged, this, &frmDebt::planTabChanged);
  connect(m_debts, &controls::Grid::rowPicked, this, &frmDebt::selectDebt);

  // Change and Delete act on m_selectedDebt, which selectDebt keeps in step with the picked row.
  // Both buttons are disabled while the page shows no figures.
  connect(m_change, &QPushButton::clicked, this,
          [this] { m_rules->changeDebt(*m_info, m_selectedDebt); });
  connect(m_delete, &QPushButton::clicked, this,
          [this] { m_rules->deleteDebt(*m_info, m_selectedDebt); });
  connect(m_new, &QPushButton::clicked, this, [this] { m_rules->addNewDebt(*m_info); });
  // The income box raises enterPressed itself, so both leaving it and pressing Enter store the pay
  // and update the ratio.
  m_income->setHandlesEnter(true);
  for (auto signal : {&EditBox::focusLost, &EditBox::enterPressed}) {
    connect(m_income, signal, this, [this] {
      if (!m_info) return;
      m_rules->takeHomePay(*m_info, m_income);
      ShowDebtRatio();
    });
  }
  // m_plans holds exactly two panels, and both get the same wiring.
  for (AttackMoneyPanel* panel : m_plans) connectPlanPanel(*panel);
}

// Scrolling a panel redraws rows only when it is the plan on view. Its entries go to the rules
// with the panel's own plan flag, and they are dropped while no record is set.
void frmDebt::connectPlanPanel(AttackMoneyPanel& panel) {
  connect(&panel, &AttackMoneyPanel::scrolled, this, [this, &panel] {
    if (&panel == &activePanel()) ShowAttackMoney();
  });
  connect(&panel, &AttackMoneyPanel::baseEntered, this, [this, &panel](const QString& onEntry) {
    if (m_info) m_rules->baseEntered(*m_info, panel.base(), onEntry, panel.isPlanOne());
  });
  connect(&panel, &AttackMoneyPanel::growthEntered, this, [this, &panel](const QString& onEntry) {
    if (m_info) m_rules->growthEntered(*m_info, panel.growth(), onEntry, panel.isPlanOne());
  });
  connect(&panel, &AttackMoneyPanel::rowEntered, this,
          [this, &panel](const AttackMoneyEntry& entry) {
            if (m_info) m_rules->attackMoneyEntered(*m_info, entry, panel.isPlanOne());
          });
}

// m_info must be set. The whole record is copied before the edit so that a refused plan can be
// restored. If the edit leaves a plan that makes the engine throw PlanError, the copy is put back
// and the engine's message is shown with a note that nothing changed.
bool frmDebt::applyEdit(const std::function<void()>& edit) {
  const Cinfo before = *m_info;
  edit();
  try {
    Recalculate();
  } catch (const PlanError& refused) {
    // The plan stays as it was, and so do the figures on show.
    *m_info = before;
    m_boxes.show(
        this, {.text = QString::fromStdString(refused.what()) + tr("\n\nThe change was not made."),
               .title = tr("Error")});
    // Figures on show are rebuilt from the restored record; a page that had none is cleared again
    // rather than recomputed.
    if (m_hasFigures)
      BuildDebtPage();
    else
      clearFigures();
    return false;
  }
  refresh();
  return true;
}

void frmDebt::resizeEvent(QResizeEvent* event) {
  ChildWindow::resizeEvent(event);
  // The page stretches downwards only: the lower frames keep to the bottom edge and the debt
  // list takes the height between. Widths never change.
  // Below each threshold the design position holds.
  const int inner = height();
  // Heights here are in pixels. At a height of 600 the lower frames go to y 391; at 170 or less
  // they keep their design top of 3000 twips.
  const int lowerTop = inner > 170 ? inner - 209 : controls::twipsToPixels(3000);
  for (controls::Frame* lower : {m_extraFrame, m_debtFrame}) lower->move(lower->x(), lowerTop);
  // At height 600 the list frame is 121 + 600 - 405 = 316 pixels tall; at 410 or less it stays at
  // 121.
  m_payoffFrame->resize(m_payoffFrame->width(), inner > 410 ? 121 + inner - 405 : 121);
  const int outer = controls::pixelsToTwips(height());
  // Growth is counted in twips from the design height of 6150, but only past 6239. At 7000 twips
  // the grids gain 850; at 6200 they keep their design size.
  const int grow = outer > 6239 ? outer - kDesignHeight : 0;
  // The totals line moves down by exactly the amount the debt list grows, so it stays directly
  // below the list.
  placeTwips(m_totals, 120, 1320 + grow, 8655, 375);
  placeTwips(m_debts, 120, 240, 8655, 1095 + grow);
}

}  // namespace torvane
