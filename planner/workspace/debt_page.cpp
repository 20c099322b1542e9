#include "planner/workspace/debt_page.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "planner/controls/edit_box.h"
#include "planner/controls/fit_text.h"
#include "planner/controls/frame.h"
#include "planner/controls/grid.h"
#include "planner/controls/month_picker.h"
#include "planner/controls/readable_color.h"
#include "planner/controls/simple_controls.h"
#include "planner/controls/slider.h"
#include "planner/controls/tab_control.h"
#include "planner/controls/twips.h"
#include "planner/controls/up_down.h"

namespace torvane {

using controls::EditBox;
using controls::Grid;
using controls::moveTwips;
using controls::placeNamed;
using controls::placeTwips;

namespace {

constexpr int kDesignWidth = 8955;
constexpr int kDesignHeight = 6150;

// A caption at (left, top); one that would run into the control at `right` is set smaller.
QLabel* label(QWidget* parent, const QString& caption, int left, int top, int right = 0) {
  auto* text = new QLabel(caption, parent);
  if (right > 0) {
    const int room = controls::twipsToPixels(right - left) - 2;
    QFont type = text->font();
    type.setPointSizeF(controls::fittingPointSize(type, caption, room));
    text->setFont(type);
  }
  moveTwips(text, left, top);
  return text;
}

QFont bold(QFont font) {
  font.setBold(true);
  return font;
}

// A bold label whose text the page sets; wide enough for any figure it shows.
QLabel* valueLabel(QWidget* parent, const char* name, int left, int top, int width) {
  auto* value = new QLabel(parent);
  value->setFont(bold(parent->font()));
  placeNamed(value, name, left, top, width, 255);
  return value;
}

EditBox* box(QWidget* parent, const char* name, int left, int top, int width, int maxLength) {
  auto* entry = placeNamed(new EditBox(parent), name, left, top, width, 285);
  entry->setMaxLength(maxLength);
  return entry;
}

void rule(QWidget* parent, Qt::Orientation orientation, int left, int top, int length) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  if (orientation == Qt::Horizontal)
    placeTwips(line, left, top - 15, length, 30);
  else
    placeTwips(line, left - 15, top, 30, length);
}

controls::Frame* frame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                       int width, int height) {
  auto* area = placeNamed(new controls::Frame(caption, parent), name, left, top, width, height);
  area->setCaptionColor(QColor(0, 0, 255));
  return area;
}

struct Column {
  const char* heading;
  int width;  // twips; 0 hides the column
  Qt::Alignment alignment;
};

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

frmDebt::frmDebt(const Regional& regional, controls::MessageBoxService& boxes, QWidget* parent)
    : ChildWindow(parent), m_regional(regional), m_boxes(boxes) {
  setObjectName(QStringLiteral("frmDebt"));
  setWindowTitle(tr("Debt"));
  setMinimumSize(controls::twipsToPixels(kDesignWidth), controls::twipsToPixels(kDesignHeight));
  resize(minimumSize());
  createTimeline();
  createDebtList();
  createExtraMoney();
  createDebtTabs();
  connectView();
  connectEditing();
}

void frmDebt::createTimeline() {
  m_timelineFrame = frame(this, "Frame2", tr("Timeline"), 0, 0, 8895, 975);
  QWidget* f = m_timelineFrame;
  label(f, tr("Start Date"), 120, 240);
  m_startDate = placeNamed(new controls::MonthPicker(QStringLiteral("M/yyyy"), f), "sDate", 120,
                           480, 1215, 375);
  m_startDate->setToolTip(
      tr("The Start Date is the date by which all pay-offs are calculated."));
  label(f, tr("Current Date:"), 1800, 120, 2760);
  m_today = valueLabel(f, "txtToday", 2760, 120, 2000);
  // Each arrow pair lies half under the slider, so only its outer arrow shows.
  m_leftScroll = placeNamed(new controls::UpDown(f), "leftScroll", 1680, 360, 480, 495);
  m_rightScroll = placeNamed(new controls::UpDown(f), "rightScroll", 8280, 360, 480, 495);
  m_slider = placeNamed(new controls::Slider(f), "sToday", 1920, 360, 6615, 495);
  m_slider->setAutoFillBackground(true);
  m_slider->raise();
  m_slider->setAccessibleName(tr("Current payment"));
  m_leftScroll->setArrowNames(tr("Earlier month"), tr("Later month"));
  m_rightScroll->setArrowNames(tr("Earlier month"), tr("Later month"));
  m_leftScroll->hideCoveredArrow(Qt::RightArrow);
  m_rightScroll->hideCoveredArrow(Qt::LeftArrow);
  m_slider->setDragPrefix(tr("Payment: "));
  m_slider->setToolTip(
      tr("The timeline allows you to move to a given payment.  Calculatoins in the "
                     "Accelerated Pay-off reflect current debt."));
}

void frmDebt::createDebtList() {
  m_payoffFrame = frame(this, "Frame4", tr("Accelerated Pay-Off"), 0, 1080, 8895, 1815);
  QWidget* f = m_payoffFrame;
  m_new =
      placeNamed(new QPushButton(tr("Add &New Debt"), f), "btnNew", 7320, 0, 1455, 255);
  m_new->setFont(bold(font()));
  m_new->setToolTip(
      tr("Add a new debt.  All debts will be reorganized to show new payment plan."));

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
  m_debts->setRowHeightTwips(0, 500);
  m_debts->setSelectionBehavior(QAbstractItemView::SelectRows);  // a debt is picked whole
  m_debts->setAccessibleName(tr("Debts"));
  m_debts->setToolTip(
      tr("Click on a debt to make it active.  View additional information from the "
                     "Debt Information and Amortization tabs below."));

  // One line: the heading row carries the totals.
  m_totals = placeNamed(new Grid(4, f), "gTotals", 120, 1320, 8655, 375);
  setColumns(m_totals, {{"", 0, Qt::AlignLeft},
                        {"", 1900, Qt::AlignLeft},
                        {"", 1150, Qt::AlignRight},
                        {"", 1100, Qt::AlignRight}});
  m_totals->setRowHeightTwips(0, 375);
  m_totals->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_totals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_totals->setAccessibleName(tr("Totals"));
  m_totals->setFocusPolicy(Qt::NoFocus);  // nothing to pick in one line of sums
}

void frmDebt::createExtraMoney() {
  m_extraFrame = frame(this, "Frame1", tr("Extra Money"), 0, 3000, 3135, 3135);
  m_planTabs = placeNamed(new controls::TabControl(m_extraFrame), "SSTab1", 120, 240, 2895, 2775);
  m_planTabs->setToolTip(
      tr("Plan 1 and 2 work independently of each other.  Use different Initial "
                     "Attack Money values to see time difference of paying off debts."));
  createPlanPage(m_planTabs->addPage(tr("Plan 1")), m_plans[0], 1);
  createPlanPage(m_planTabs->addPage(tr("Plan 2")), m_plans[1], 2);
}

void frmDebt::createPlanPage(QWidget* page, PlanPanel& panel, int plan) {
  const auto name = [plan](const char* stem) {
    return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(plan).toLatin1();
  };
  label(page, tr("Initial Attack Money"), 240, 480, 1680);
  panel.base = box(page, name("blkBase").constData(), 1680, 420, 975, 0);
  panel.base->setToolTip(tr("Extra money applied to your debt."));
  label(page, tr("Growth Per Year (%)"), 240, 840, 1680);
  panel.growth = box(page, name("blkGrowth").constData(), 1680, 780, 975, 0);
  panel.growth->setToolTip(
      tr("Increase the Attack Money by this percent every 12 months."));

  for (auto [caption, left, width] : {std::tuple{QT_TR_NOOP("Pmt"), 360, 735},
                                          {QT_TR_NOOP("Attack Money"), 1080, 1215}}) {
    auto* heading = new QLabel(tr(caption), page);
    heading->setFrameShape(QFrame::Box);
    heading->setAlignment(Qt::AlignCenter);
    placeTwips(heading, left, 1200, width, 255);
  }
  for (int k = 0; k < 5; ++k) {
    const int top = 1440 + 240 * k;
    auto* pmt = new QLabel(QStringLiteral("#"), page);
    pmt->setObjectName(QStringLiteral("txtPmt%1(%2)").arg(plan).arg(k));
    pmt->setFrameShape(QFrame::Box);
    pmt->setAlignment(Qt::AlignCenter);
    pmt->setAutoFillBackground(true);
    placeTwips(pmt, 360, top, 735, 285);
    panel.pmt[k] = pmt;

    auto* fm = new EditBox(page);
    fm->setObjectName(QStringLiteral("blkFM%1(%2)").arg(plan).arg(k));
    placeTwips(fm, 1080, top, 1215, 285);
    fm->setAlignment(Qt::AlignRight);
    fm->setMaxLength(plan == 1 ? 15 : 0);
    fm->setAccessibleName(tr("Attack Money, row %1").arg(k + 1));
    fm->setToolTip(
        tr("Override the default Attack Money.  To return a payment to the original "
                       "Attack Money value, clear field and press the Enter key."));
    panel.fm[k] = fm;
  }
  panel.scroll =
      placeNamed(new controls::VScrollBar(page), name("sFM").constData(), 2280, 1200, 255, 1485);
  panel.scroll->setAccessibleName(tr("Attack Money rows"));
}

void frmDebt::createDebtTabs() {
  m_debtFrame = frame(this, "Frame3", tr("Debt"), 3240, 3000, 5655, 3135);
  m_debtTabs = placeNamed(new controls::TabControl(m_debtFrame), "SSTab3", 120, 240, 5415, 2775);
  createSummaryPage(m_debtTabs->addPage(tr("All Debts Summary")));
  createDebtInfoPage(m_debtTabs->addPage(tr("Debt Information")));
  createAmortizationPage(m_debtTabs->addPage(tr("Amortization")));
}

void frmDebt::createSummaryPage(QWidget* page) {
  rule(page, Qt::Horizontal, 240, 1080, 4920);
  label(page, tr("Number of Debts:"), 240, 1320, 1560);
  m_debtNum = valueLabel(page, "txtDebtNum", 1560, 1320, 700);
  label(page, tr("Total Interest Saved:"), 2280, 1320, 3840);
  m_totalSaved = valueLabel(page, "txtTsaved", 3840, 1320, 1500);
  label(page, tr("Debt-Free Date:"), 360, 1800, 1560);
  m_debtFree = placeNamed(new QLabel(page), "txtDFdate", 1560, 1680, 2295, 375);
  QFont large = bold(font());
  large.setPointSizeF(13.5);
  m_debtFree->setFont(large);
  QPalette blue = m_debtFree->palette();
  blue.setColor(QPalette::WindowText,
                controls::readableOn(blue.color(QPalette::Window), QColor(0, 0, 255)));
  m_debtFree->setPalette(blue);
  rule(page, Qt::Horizontal, 240, 2160, 4920);
  label(page, tr("Take Home Pay:"), 240, 2280, 1460);
  m_income = placeNamed(new EditBox(page), "blkIncome", 1460, 2270, 1095, 285);
  label(page, tr("Monthly Debt Ratio:"), 3000, 2280, 4440);
  m_ratio = valueLabel(page, "txtRatio", 4440, 2280, 900);
  m_ratio->setText(QStringLiteral("0%"));
}

void frmDebt::createDebtInfoPage(QWidget* page) {
  // 30 twips below the window's design: the tabs are taller in this type, and the caption
  // would touch them.
  label(page, tr("Debt Description:"), 120, 390);
  m_name = box(page, "blkName", 120, 600, 2295, 20);
  label(page, tr("Balance:"), 120, 960);
  m_balance = box(page, "blkBalance", 120, 1200, 1335, 15);
  m_balance->setToolTip(tr("Balance of remaining debt."));
  label(page, tr("Minimum Payment:"), 120, 1560);
  m_pay = box(page, "blkPay", 120, 1800, 1215, 15);
  m_pay->setToolTip(tr("Minimum required payment at time of balance."));
  label(page, tr("Annual Rate (%):"), 120, 2160);
  m_rate = box(page, "blkRate", 120, 2400, 1095, 0);
  m_rate->setToolTip(tr("Annual interest rate"));

  // The Enter catcher goes first, so the Change button is drawn over it.
  m_nextDebt = placeNamed(new QPushButton(page), "btnNxtDebt", 1560, 2400, 135, 195);
  m_nextDebt->setFocusPolicy(Qt::NoFocus);
  m_nextDebt->hide();  // covered anyway; hidden, a screen reader does not find it either
  m_change = placeNamed(new QPushButton(tr("&Change"), page), "btnChange", 1440, 2280,
                        975, 375);
  m_change->setToolTip(tr("Apply changes to current debt."));
  m_delete = placeNamed(new QPushButton(tr("&Delete"), page), "btnDelete", 4200, 2280,
                        1095, 375);
  m_delete->setToolTip(tr("Delete selected debt"));

  rule(page, Qt::Vertical, 2520, 480, 2280);
  label(page, tr("Payoff Date:"), 2640, 600, 3600);
  m_payoff = valueLabel(page, "txtPayoff", 3600, 600, 1700);
  label(page, tr("Interest Saved:"), 2640, 960, 3840);
  m_saved = valueLabel(page, "txtSaved", 3840, 960, 1500);
}

void frmDebt::createAmortizationPage(QWidget* page) {
  m_descrip = valueLabel(page, "txtDescrip", 120, 480, 5000);
  m_descrip->setText(tr("Debt Name"));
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

void frmDebt::resizeEvent(QResizeEvent* event) {
  ChildWindow::resizeEvent(event);
  // The page stretches downwards only: the lower frames keep to the bottom edge and the debt
  // list takes the height between. Widths never change.
  // Below each threshold the design position holds.
  const int inner = height();
  const int lowerTop = inner > 170 ? inner - 209 : controls::twipsToPixels(3000);
  for (controls::Frame* lower : {m_extraFrame, m_debtFrame}) lower->move(lower->x(), lowerTop);
  m_payoffFrame->resize(m_payoffFrame->width(), inner > 410 ? 121 + inner - 405 : 121);
  const int outer = controls::pixelsToTwips(height());
  const int grow = outer > 6239 ? outer - kDesignHeight : 0;
  placeTwips(m_totals, 120, 1320 + grow, 8655, 375);
  placeTwips(m_debts, 120, 240, 8655, 1095 + grow);
}

}  // namespace torvane
