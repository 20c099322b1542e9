#include "planner/workspace/payments_window.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "planner/controls/edit_box.h"
#include "planner/controls/message_box.h"
#include "planner/core/rounding.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/storage/payment_log.h"
#include "planner/workspace/entry_rules.h"

namespace torvane {

namespace {

constexpr double kNothing = std::numeric_limits<double>::quiet_NaN();

// Typing in a cell goes through the house's entry box; a cell left with the text it showed
// changes nothing, so stepping through the grid never records the grey planned amounts.
class MoneyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* box = new controls::EditBox(parent);
    box->setMaxLength(20);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<controls::EditBox*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    box->setText(text);
    box->setProperty("startText", text);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* box = static_cast<controls::EditBox*>(editor);
    if (box->text() != box->property("startText").toString()) model->setData(index, box->text());
  }
};

}  // namespace

// Months down, debts across; reads everything from the window.
class PaymentGridModel : public QAbstractTableModel {
 public:
  explicit PaymentGridModel(frmPayments& window) : m_window(window) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : m_window.lastMonth() + 1;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || m_window.lastMonth() < 0 ? 0 : m_window.plan().GetDebtCount();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const auto debt = static_cast<int16_t>(index.column());
    const int month = index.row();
    const std::optional<double> paid = m_window.recorded(debt, month);
    const double amount = paid ? *paid : m_window.planned(debt, month);
    switch (role) {
      case Qt::DisplayRole:
        if (!paid && amount == 0) return QString();
        return QString::fromStdString(m_window.regional().currencyText(amount, 2));
      case Qt::EditRole:
        return paid || amount != 0 ? QString::fromStdString(m_window.regional().plainText(amount))
                                   : QString();
      case Qt::ForegroundRole:
        return paid ? QColor(Qt::black) : QColor(Qt::gray);
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      case Qt::AccessibleDescriptionRole:
        return paid ? QObject::tr("paid") : QObject::tr("planned");
      default:
        return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
      return QString::fromStdString(
          m_window.plan().GetDebt(static_cast<int16_t>(section), Cinfo::kDebtName).text());
    const auto start = m_window.plan().GetStartDate();
    return QString::fromStdString(m_window.regional().monthText(
        std::chrono::year_month{start.year(), start.month()} + std::chrono::months{section}));
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    return m_window.SetPayment(static_cast<int16_t>(index.column()), index.row(),
                               value.toString());
  }
  void resetAll() {
    beginResetModel();
    endResetModel();
  }
  void monthChanged(int month) {
    emit dataChanged(index(month, 0), index(month, columnCount() - 1));
  }

 private:
  frmPayments& m_window;
};

frmPayments::frmPayments(Regional regional, controls::MessageBoxService& boxes, QWidget* parent)
    : controls::ChildWindow(parent),
      m_regional(std::move(regional)),
      m_boxes(boxes),
      m_model(std::make_unique<PaymentGridModel>(*this)),
      m_grid(new QTableView),
      m_status(new QTableWidget(0, 6)),
      m_problem(new QLabel),
      m_markMonth(new QPushButton(tr("&Mark Month as Paid as Planned"))),
      m_replan(new QPushButton(tr("&Re-plan from This Month..."))) {
  setWindowTitle(tr("Payments"));
  setObjectName(QStringLiteral("frmPayments"));

  m_grid->setObjectName(QStringLiteral("grdPayments"));
  m_grid->setAccessibleName(tr("Payments by month"));
  m_grid->setModel(m_model.get());
  m_grid->setItemDelegate(new MoneyDelegate(m_grid));
  m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setTabKeyNavigation(false);  // one Tab stop; the arrows move between cells
  m_grid->horizontalHeader()->setDefaultSectionSize(96);
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &frmPayments::updateButtons);

  m_status->setObjectName(QStringLiteral("grdStatus"));
  m_status->setAccessibleName(tr("Standing against the plan"));
  m_status->setHorizontalHeaderLabels(
      {tr("Debt"), tr("Status"), tr("Paid"), tr("Planned"), tr("Balance"), tr("Planned balance")});
  m_status->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_status->setTabKeyNavigation(false);
  m_status->verticalHeader()->hide();
  m_status->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

  auto* gridLabel = new QLabel(tr("&Payments by month (grey: the plan's payment; black: paid)"));
  gridLabel->setBuddy(m_grid);
  auto* statusLabel = new QLabel(tr("&Standing against the plan"));
  statusLabel->setBuddy(m_status);

  m_problem->setObjectName(QStringLiteral("lblProblem"));
  m_problem->setWordWrap(true);
  m_problem->setStyleSheet(QStringLiteral("color: #a00000"));
  m_problem->hide();

  m_markMonth->setObjectName(QStringLiteral("btnMarkMonth"));
  m_replan->setObjectName(QStringLiteral("btnReplan"));
  auto* close = new QPushButton(tr("&Close"));
  close->setObjectName(QStringLiteral("btnClose"));
  connect(m_markMonth, &QPushButton::clicked, this, [this] { MarkMonthAsPlanned(currentMonth()); });
  connect(m_replan, &QPushButton::clicked, this, [this] { ReplanFromMonth(currentMonth()); });
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_markMonth);
  buttons->addWidget(m_replan);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_problem);
  layout->addWidget(gridLabel);
  layout->addWidget(m_grid, 3);
  layout->addWidget(statusLabel);
  layout->addWidget(m_status, 2);
  layout->addLayout(buttons);
  resize(820, 560);
  updateButtons();
}

frmPayments::~frmPayments() {
  // The grid reads the window while it goes.
  m_grid->setModel(nullptr);
}

void frmPayments::SetLog(const std::filesystem::path& file) {
  m_log = file;
}

void frmPayments::SetPlan(const Cinfo& CurInfo, bool IsOption1) {
  m_plan = CurInfo;
  m_isOption1 = IsOption1;
  reload();
}

QString frmPayments::problem() const {
  return m_valid ? QString() : m_problem->text();
}

void frmPayments::showProblem(const QString& text) {
  m_valid = false;
  m_lastMonth = -1;
  m_paid.clear();
  m_progress = {};
  m_model->resetAll();
  m_status->setRowCount(0);
  m_problem->setText(text);
  m_problem->show();
  updateButtons();
}

void frmPayments::reload() {
  m_open.reset();
  std::vector<RecordedPayment> payments;
  if (!m_plan.GetStartDate().ok()) {
    showProblem(tr("This plan has no start month yet."));
    return;
  }
  try {
    ComputePlan(m_plan, m_dyn, m_isOption1);
    m_lastMonth = LastPlanMonth(m_plan);
    payments = RecordedFor(m_plan, ReadPaymentLog(m_log));
  } catch (const PlanError& e) {
    showProblem(tr("This plan cannot be computed: %1").arg(QString::fromStdString(e.what())));
    return;
  } catch (const PaymentLogError& e) {
    showProblem(tr("The payment log cannot be read: %1").arg(QString::fromStdString(e.what())));
    return;
  }
  m_valid = true;
  m_problem->hide();
  std::unordered_map<std::string, int16_t> positions;
  for (int16_t d = m_plan.GetDebtCount() - 1; d >= 0; --d)
    positions[m_plan.GetDebt(d, Cinfo::kDebtName).text()] = d;
  m_paid.assign(static_cast<size_t>(m_plan.GetDebtCount()),
                std::vector<double>(static_cast<size_t>(m_lastMonth + 1), kNothing));
  for (const RecordedPayment& p : payments) {
    const auto found = positions.find(p.debt);
    if (found != positions.end() && p.month >= 0 && p.month <= m_lastMonth)
      m_paid[static_cast<size_t>(found->second)][static_cast<size_t>(p.month)] = p.amount;
  }
  m_model->resetAll();
  replay();
  updateButtons();
}

std::optional<double> frmPayments::recorded(int16_t debt, int month) const {
  const double v = m_paid[static_cast<size_t>(debt)][static_cast<size_t>(month)];
  if (std::isnan(v)) return std::nullopt;
  return v;
}

double frmPayments::planned(int16_t debt, int month) const {
  return PlannedPayment(m_plan, m_dyn, debt, month);
}

void frmPayments::replay() {
  std::vector<RecordedPayment> payments;
  for (int16_t d = 0; d < m_plan.GetDebtCount(); ++d) {
    const std::string name = m_plan.GetDebt(d, Cinfo::kDebtName).text();
    for (int k = 0; k <= m_lastMonth; ++k)
      if (const auto paid = recorded(d, k)) payments.push_back({name, k, *paid});
  }
  m_progress = ReplayPayments(m_plan, m_dyn, payments);
  const auto money = [&](double v) {
    return QString::fromStdString(m_regional.currencyText(v, 2));
  };
  m_status->setRowCount(m_plan.GetDebtCount());
  for (const DebtProgress& p : m_progress.debts) {
    const QString cells[] = {
        QString::fromStdString(m_plan.GetDebt(p.position, Cinfo::kDebtName).text()),
        StatusCell(p.position), money(p.paid), money(p.plannedPaid), money(p.balance),
        money(p.plannedBalance)};
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      m_status->setItem(p.position, c, item);
    }
  }
}

QString frmPayments::StatusCell(int16_t debt) const {
  const DebtProgress& p = m_progress.debts.at(static_cast<size_t>(debt));
  const QString by = QString::fromStdString(
      m_regional.currencyText(std::fabs(roundCents(p.balance - p.plannedBalance)), 2));
  switch (p.status) {
    case TrackStatus::Ahead: return tr("ahead by %1").arg(by);
    case TrackStatus::Behind: return tr("behind by %1").arg(by);
    case TrackStatus::OnTrack: break;
  }
  return tr("on track");
}

bool frmPayments::write(const std::function<void(PaymentLog&)>& change) {
  try {
    // Kept open between edits: opening checks the whole file.
    if (!m_open) m_open = std::make_unique<PaymentLog>(m_log);
    change(*m_open);
    return true;
  } catch (const PaymentLogError& e) {
    m_boxes.show(this, {tr("The payment could not be recorded: %1").arg(QString::fromStdString(e.what())),
                        tr("Error")});
    return false;
  }
}

bool frmPayments::SetPayment(int16_t debt, int month, const QString& typed) {
  if (!m_valid) return false;
  const std::string name = m_plan.GetDebt(debt, Cinfo::kDebtName).text();
  const std::string key = MonthKey(m_plan.GetStartDate(), month);
  double& cell = m_paid[static_cast<size_t>(debt)][static_cast<size_t>(month)];
  if (typed.trimmed().isEmpty()) {
    if (std::isnan(cell)) return true;
    if (!write([&](PaymentLog& log) { log.remove(name, key); })) return false;
    cell = kNothing;
  } else {
    const std::optional<double> amount = entry::readNumber(m_regional, typed);
    if (!amount || *amount < 0 || *amount > 1e12) {
      m_boxes.show(this, {tr("Please type an amount of 0 or more, or nothing to remove the "
                             "month's payment."),
                          tr("Error")});
      return false;
    }
    const double paid = roundCents(*amount) + 0.0;
    const auto cents = static_cast<int64_t>(std::llround(paid * 100));
    if (!write([&](PaymentLog& log) { log.add({name, key, cents, {}, {}}); })) return false;
    cell = paid;
  }
  m_model->monthChanged(month);
  replay();
  emit paymentsChanged();
  return true;
}

bool frmPayments::MarkMonthAsPlanned(int month) {
  if (!m_valid || month < 0 || month > m_lastMonth) return false;
  std::vector<PaymentEntry> entries;
  std::vector<std::pair<int16_t, double>> cells;
  for (int16_t d = 0; d < m_plan.GetDebtCount(); ++d) {
    const double amount = planned(d, month);
    if (recorded(d, month) || amount <= 0) continue;
    entries.push_back({m_plan.GetDebt(d, Cinfo::kDebtName).text(),
                       MonthKey(m_plan.GetStartDate(), month),
                       static_cast<int64_t>(std::llround(amount * 100)), {}, {}});
    cells.emplace_back(d, amount);
  }
  if (entries.empty()) return true;
  if (!write([&](PaymentLog& log) { log.addAll(entries); })) return false;
  for (const auto& [d, amount] : cells)
    m_paid[static_cast<size_t>(d)][static_cast<size_t>(month)] = amount;
  m_model->monthChanged(month);
  replay();
  emit paymentsChanged();
  return true;
}

void frmPayments::ReplanFromMonth(int month) {
  if (!m_valid || month < 0 || month > m_lastMonth) return;
  const auto start = m_plan.GetStartDate();
  const QString when = QString::fromStdString(m_regional.monthText(
      std::chrono::year_month{start.year(), start.month()} + std::chrono::months{month}));
  const controls::Message ask{
      tr("Plan again from %1?\n\nThe new plan starts in %1 with the balances your recorded "
         "payments leave (a month without a record counts as unpaid) and leaves out the debts "
         "paid off by then. The current plan is kept as tvpl.ifo.bak.")
          .arg(when),
      tr("Re-plan"), controls::Message::Buttons::YesNo};
  if (m_boxes.show(this, ask) != controls::Answer::Yes) return;
  std::vector<RecordedPayment> payments;
  for (const DebtProgress& p : m_progress.debts) {
    const std::string name = m_plan.GetDebt(p.position, Cinfo::kDebtName).text();
    for (int k = 0; k < month; ++k)
      if (const auto paid = recorded(p.position, k)) payments.push_back({name, k, *paid});
  }
  try {
    emit replanned(ReplanFrom(m_plan, payments, month));
  } catch (const PlanError& e) {
    m_boxes.show(this, {tr("The plan cannot be made again from %1: %2")
                            .arg(when, QString::fromStdString(e.what())),
                        tr("Error")});
  }
}

int frmPayments::currentMonth() const {
  const QModelIndex at = m_grid->currentIndex();
  return at.isValid() ? at.row() : -1;
}

void frmPayments::updateButtons() {
  const bool month = m_valid && currentMonth() >= 0;
  m_markMonth->setEnabled(month);
  m_replan->setEnabled(month);
}

void frmPayments::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  controls::ChildWindow::keyPressEvent(event);
}

}  // namespace torvane
