/*
 * Shows a plan's payments month by month beside what the snowball plan calls for, records typed
 * payments and notes in a payment log file, and follows changes that other programs make to that
 * file. frmPayments holds the computed plan and its dynamic data, the last plan month, and
 * m_cells, a per-debt, per-month copy of the log's records. PaymentGridModel and the status table
 * both read from that copy. reload recomputes the plan, reads the log and rebuilds m_cells; when
 * any step fails, showProblem empties everything and marks the window invalid. Each edit goes
 * through write, which gives the log the record the window showed, and m_cells changes only after
 * a write succeeds. A file watcher and a short single-shot timer start rereads, which wait while
 * the user is typing.
 */
#include "planner/workspace/payments_window.h"

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <unordered_map>

#include "planner/controls/edit_box.h"
#include "planner/controls/message_box.h"
#include "planner/core/rounding.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"
#include "planner/storage/payment_log.h"
#include "planner/workspace/entry_rules.h"

namespace torvane {

namespace {

// Typing in a cell goes through the house's entry box; a cell left without typing changes
// nothing, so stepping through the grid never records the grey planned amounts, while typing the
// planned amount itself records it.
class MoneyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    // Right-aligned, with at most 20 characters: room enough for any amount that readCents and the
    // size check in SetPayment will accept.
    auto* box = new controls::EditBox(parent);
    box->setMaxLength(20);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<controls::EditBox*>(editor);
    // EditRole gives the plain number, so typing edits the planned or paid amount rather than the
    // currency text.
    box->setText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* box = static_cast<controls::EditBox*>(editor);
    // A value that SetPayment refuses leaves the model unchanged, so the cell goes back to what it
    // showed.
    if (box->isModified()) model->setData(index, box->text());
  }
};

}  // namespace

// Months down, debts across; reads everything from the window.
class PaymentGridModel : public QAbstractTableModel {
 public:
  explicit PaymentGridModel(frmPayments& window) : m_window(window) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // One row per plan month, from 0 to lastMonth; an invalid window sets lastMonth to -1, which
    // leaves no rows.
    return parent.isValid() ? 0 : m_window.lastMonth() + 1;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    // No columns once there are no months, so an invalid window shows an empty grid even though
    // the plan still holds debts.
    return parent.isValid() || m_window.lastMonth() < 0 ? 0 : m_window.plan().GetDebtCount();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const auto debt = static_cast<int16_t>(index.column());
    const int month = index.row();
    const std::optional<double> paid = m_window.recorded(debt, month);
    // A recorded payment takes the place of the planned one. Example: a recorded 0 shows as a
    // black 0.00, while an unrecorded month whose planned amount is 0 stays blank.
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
      case Qt::ToolTipRole:
        // The tooltip shows the payment's note when there is one.
        return m_window.note(debt, month).isEmpty() ? QVariant() : m_window.note(debt, month);
      default:
        return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal)
      return QString::fromStdString(
          m_window.plan().GetDebt(static_cast<int16_t>(section), Cinfo::kDebtName).text());
    // Row 0 is the plan's start month; row n is n months later.
    const auto start = m_window.plan().GetStartDate();
    return QString::fromStdString(m_window.regional().monthText(
        std::chrono::year_month{start.year(), start.month()} + std::chrono::months{section}));
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // Every cell can take typing, including months where nothing is planned.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    // The result is SetPayment's: false when the window is invalid, the entry is refused or the
    // log write fails.
    return m_window.SetPayment(static_cast<int16_t>(index.column()), index.row(),
                               value.toString());
  }
  // The model stores nothing of its own, so a reset makes the view ask again for its shape and
  // every cell.
  void resetAll() {
    beginResetModel();
    endResetModel();
  }
  void monthChanged(int month) {
    // Repaints one month across every debt after a record or note in it changes.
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
      m_note(new controls::EditBox),
      m_watcher(new QFileSystemWatcher(this)),
      m_follow(new QTimer(this)),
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
  m_grid->installEventFilter(this);
  // Moving to another cell enables or disables the month buttons and loads that cell's note into
  // the note box.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    updateButtons();
    showNote();
  });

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

  m_note->setObjectName(QStringLiteral("txtNote"));
  m_note->setMaxLength(static_cast<int>(PaymentLog::kMaxNoteChars));
  m_note->setAccessibleName(tr("Note of the selected payment"));
  auto* noteLabel = new QLabel(tr("&Note of the selected payment:"));
  noteLabel->setBuddy(m_note);
  // Enter, or leaving the box, keeps a note typed.
  const auto keepNote = [this] {
    const QModelIndex at = m_grid->currentIndex();
    // The note is written only if it was typed. Clearing the modified flag first stops the second
    // signal, editingFinished after Enter, from writing it again.
    if (!m_note->isModified() || !at.isValid()) return;
    m_note->setModified(false);
    SetNote(static_cast<int16_t>(at.column()), at.row(), m_note->text());
  };
  m_note->setHandlesEnter(true);
  connect(m_note, &controls::EditBox::enterPressed, this, keepNote);
  connect(m_note, &QLineEdit::editingFinished, this, keepNote);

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

  // Payments recorded elsewhere (torvane-cli, another window) show up while the window is open.
  m_follow->setSingleShot(true);
  // Each notification restarts the single-shot timer, so a burst of file changes leads to one
  // followLog 150 ms after the last of them.
  m_follow->setInterval(150);
  connect(m_follow, &QTimer::timeout, this, &frmPayments::followLog);
  connect(m_watcher, &QFileSystemWatcher::fileChanged, m_follow, qOverload<>(&QTimer::start));
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_follow, qOverload<>(&QTimer::start));

  auto* note = new QHBoxLayout;
  note->addWidget(noteLabel);
  note->addWidget(m_note, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_markMonth);
  buttons->addWidget(m_replan);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_problem);
  layout->addWidget(gridLabel);
  layout->addWidget(m_grid, 3);
  layout->addLayout(note);
  layout->addWidget(statusLabel);
  layout->addWidget(m_status, 2);
  layout->addLayout(buttons);
  resize(820, 580);
  updateButtons();
  showNote();
}

frmPayments::~frmPayments() {
  // The grid reads the window while it goes.
  m_grid->setModel(nullptr);
}

void frmPayments::SetLog(const std::filesystem::path& file) {
  // Watching starts at once; an empty path watches nothing.
  m_log = file;
  watchLog();
}

void frmPayments::watchLog() {
  // All paths are dropped and added again on every call. A watched file that is deleted or
  // replaced stops being watched, and a file that appears later is watched only once it is added.
  if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
  if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
  if (m_log.empty()) return;
  // The folder tells when the log or its write-ahead file appears; the files when they change.
  const QString log = QString::fromStdString(m_log.string());
  QStringList paths{QString::fromStdString(m_log.parent_path().string())};
  for (const QString& file : {log, log + QStringLiteral("-wal")})
    if (QFileInfo::exists(file)) paths.append(file);
  m_watcher->addPaths(paths);
}

void frmPayments::SetPlan(const Cinfo& CurInfo, bool IsOption1) {
  // The window keeps its own copy of the plan; the snowball run in reload works on that copy.
  m_plan = CurInfo;
  m_isOption1 = IsOption1;
  reload();
}

QString frmPayments::problem() const {
  // Empty while the window is valid; otherwise it is the text of the last showProblem.
  return m_valid ? QString() : m_problem->text();
}

void frmPayments::showProblem(const QString& text) {
  m_valid = false;
  // m_lastMonth goes to -1 before the model is reset, so the grid asks again and finds no rows and
  // no columns.
  m_lastMonth = -1;
  m_cells.clear();
  m_progress = {};
  m_model->resetAll();
  m_status->setRowCount(0);
  m_problem->setText(text);
  m_problem->show();
  updateButtons();
  showNote();
}

void frmPayments::followLog() {
  // The watcher is set up again even when the reread is skipped, so later changes are still
  // noticed.
  watchLog();
  if (!m_valid || !isVisible()) return;
  // What the user is typing is not swept away; the write checks against what was shown.
  bool typing = m_note->hasFocus();
  // A cell's entry box lives on the grid's viewport while it is open.
  for (const auto* box : m_grid->viewport()->findChildren<controls::EditBox*>())
    typing = typing || box->isVisible();
  if (typing) {
    // The reread is put off for another 150 ms and repeats until no cell box and no note box is in
    // use.
    m_follow->start();
    return;
  }
  readLogAgain();
}

void frmPayments::readLogAgain() {
  // A reload resets the model and loses the current cell; it is set again when that row and column
  // still exist.
  const QModelIndex at = m_grid->currentIndex();
  reload();
  if (at.isValid() && at.row() < m_model->rowCount() && at.column() < m_model->columnCount())
    m_grid->setCurrentIndex(m_model->index(at.row(), at.column()));
}

void frmPayments::reload() {
  std::vector<PaymentEntry> log;
  // A plan without a valid start month cannot place log entries in months, so nothing is computed.
  if (!m_plan.GetStartDate().ok()) {
    showProblem(tr("This plan has no start month yet."));
    return;
  }
  try {
    Ccalc().SnowBall(m_plan, m_dyn, m_isOption1);
    m_lastMonth = LastPlanMonth(m_plan);
    // The plan is computed before the log is read, so a plan error is reported even when the log
    // cannot be read.
    log = ReadPaymentLog(m_log);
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
  // Going from the last debt to the first leaves the lowest position for a shared name. Example:
  // debts 0 and 2 both named "Visa" map to 0.
  for (int16_t d = m_plan.GetDebtCount() - 1; d >= 0; --d)
    positions[m_plan.GetDebt(d, Cinfo::kDebtName).text()] = d;
  m_cells.assign(static_cast<size_t>(m_plan.GetDebtCount()),
                 std::vector<std::optional<PaymentRecord>>(static_cast<size_t>(m_lastMonth + 1)));
  for (const PaymentEntry& e : log) {
    const auto found = positions.find(e.debt);
    const auto month = MonthIndex(m_plan.GetStartDate(), e.month);
    // Entries for a debt not in the plan, or for a month before the start or after the last plan
    // month, are dropped. A later entry for the same cell overwrites an earlier one.
    if (found != positions.end() && month && *month >= 0 && *month <= m_lastMonth)
      m_cells[static_cast<size_t>(found->second)][static_cast<size_t>(*month)] =
          PaymentRecord{e.cents, e.note};
  }
  m_model->resetAll();
  replay();
  updateButtons();
  showNote();
}

const std::optional<PaymentRecord>& frmPayments::cell(int16_t debt, int month) const {
  // No bounds check: callers pass a debt below the debt count and a month from 0 to m_lastMonth.
  return m_cells[static_cast<size_t>(debt)][static_cast<size_t>(month)];
}

std::optional<double> frmPayments::recorded(int16_t debt, int month) const {
  const auto& held = cell(debt, month);
  if (!held) return std::nullopt;
  // Cents to money: 12345 gives 123.45.
  return static_cast<double>(held->cents) / 100;
}

QString frmPayments::note(int16_t debt, int month) const {
  const auto& held = cell(debt, month);
  return held ? QString::fromStdString(held->note) : QString();
}

double frmPayments::planned(int16_t debt, int month) const {
  // Reads the schedule that the last snowball run left in m_dyn.
  return PlannedPayment(m_plan, m_dyn, debt, month);
}

std::vector<RecordedPayment> frmPayments::shownPayments(int last) const {
  std::vector<RecordedPayment> payments;
  for (int16_t d = 0; d < m_plan.GetDebtCount(); ++d) {
    const std::string name = m_plan.GetDebt(d, Cinfo::kDebtName).text();
    // Months run from 0 to last, clamped at m_lastMonth; a last of -1 yields nothing. Months
    // without a record are left out.
    for (int k = 0; k <= last && k <= m_lastMonth; ++k)
      if (const auto paid = recorded(d, k)) payments.push_back({name, k, *paid});
  }
  return payments;
}

void frmPayments::replay() {
  // Runs every shown payment against the plan; the status table row for each debt is its position.
  m_progress = ReplayPayments(m_plan, m_dyn, shownPayments(m_lastMonth));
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
      // Columns 2 to 5 hold money and are right-aligned; the debt name and the status stay
      // left-aligned.
      if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      m_status->setItem(p.position, c, item);
    }
  }
}

QString frmPayments::StatusCell(int16_t debt) const {
  const DebtProgress& p = m_progress.debts.at(static_cast<size_t>(debt));
  // The size of the gap, rounded to cents, whichever way it goes. Example: balance 900 and planned
  // balance 1000 give "by 100.00" in currency form. ReplayPayments decides the direction.
  const QString by = QString::fromStdString(
      m_regional.currencyText(std::fabs(roundCents(p.balance - p.plannedBalance)), 2));
  switch (p.status) {
    case TrackStatus::Ahead: return tr("ahead by %1").arg(by);
    case TrackStatus::Behind: return tr("behind by %1").arg(by);
    case TrackStatus::OnTrack: break;
  }
  return tr("on track");
}

bool frmPayments::write(const std::vector<PaymentChange>& changes) {
  try {
    // Opened for each write, so each is checked against the file as it is now.
    PaymentLog(m_log).apply(changes);
    // Writing can create the log or its write-ahead file, so the watcher is set up again to
    // include them.
    watchLog();
    return true;
  } catch (const PaymentLogChanged& e) {
    // The log no longer holds what the window showed. The reload makes m_cells match the file
    // before the message explains this.
    reload();
    m_boxes.show(this, {tr("Nothing was recorded: a payment was recorded or removed elsewhere "
                           "since the window showed it.\n%1\n\nThe window now shows the payment "
                           "log as it is.")
                            .arg(QString::fromStdString(e.what())),
                        tr("Payments Changed")});
  } catch (const PaymentLogError& e) {
    m_boxes.show(this, {tr("The payment could not be recorded: %1").arg(QString::fromStdString(e.what())),
                        tr("Error")});
  }
  // false only after a message; m_cells is not touched.
  return false;
}

bool frmPayments::ambiguous(int16_t debt) {
  // The log keys entries by debt name, so a name shared by two debts cannot be written. The
  // message is shown here and true is returned.
  const std::string name = m_plan.GetDebt(debt, Cinfo::kDebtName).text();
  for (int16_t d = 0; d < m_plan.GetDebtCount(); ++d) {
    if (d == debt || m_plan.GetDebt(d, Cinfo::kDebtName).text() != name) continue;
    m_boxes.show(this, {tr("Two debts are named \"%1\": their payments could not be told apart. "
                           "Give one of them another name on the debt page first.")
                            .arg(QString::fromStdString(name)),
                        tr("Error")});
    return true;
  }
  return false;
}

bool frmPayments::SetPayment(int16_t debt, int month, const QString& typed) {
  if (!m_valid || ambiguous(debt)) return false;
  const std::string name = m_plan.GetDebt(debt, Cinfo::kDebtName).text();
  const std::string key = MonthKey(m_plan.GetStartDate(), month);
  const std::optional<PaymentRecord> seen = cell(debt, month);
  std::optional<PaymentRecord> next;
  if (typed.trimmed().isEmpty()) {
    // Clearing a month that has no record changes nothing and counts as success; clearing one that
    // has a record leaves next empty, so the change asks the log to drop it.
    if (!seen) return true;
  } else {
    const std::optional<int64_t> cents = m_regional.readCents(typed.toStdString());
    // Size is checked before sign and readability, so a huge amount gets its own message.
    if (cents && *cents > kMaxPaymentCents) {
      m_boxes.show(this, {tr("%1 is too large for a payment.").arg(typed.trimmed()), tr("Error")});
      return false;
    }
    if (!cents || *cents < 0) {
      m_boxes.show(this, {tr("Please type an amount of 0 or more, or nothing to remove the "
                             "month's payment."),
                          tr("Error")});
      return false;
    }
    // More than the debt owes that month is most likely a slip of the keys.
    std::vector<double> paid(static_cast<size_t>(month), 0.0);
    for (int k = 0; k < month; ++k) paid[static_cast<size_t>(k)] = recorded(debt, k).value_or(0);
    const double owed = OwedInMonth(m_plan, debt, paid, month);
    // The comparison is in cents. Example: owed 250.004 rounds to 25000, so typing 250.01 (25001)
    // asks, while 250.00 does not.
    if (static_cast<double>(*cents) > std::round(owed * 100)) {
      const auto money = [&](double v) { return QString::fromStdString(m_regional.currencyText(v, 2)); };
      const controls::Message ask{
          tr("%1 is more than \"%2\" owes in %3 (%4).\n\nRecord it anyway?")
              .arg(money(static_cast<double>(*cents) / 100), QString::fromStdString(name),
                   QString::fromStdString(m_regional.monthText(
                       std::chrono::year_month{m_plan.GetStartDate().year(),
                                               m_plan.GetStartDate().month()} +
                       std::chrono::months{month})),
                   money(owed)),
          tr("Payment Above the Balance"), controls::Message::Buttons::YesNo};
      if (m_boxes.show(this, ask) != controls::Answer::Yes) return false;
    }
    // A changed amount keeps the note the month already had.
    next = PaymentRecord{*cents, seen ? seen->note : std::string()};
  }
  // seen is the record the window showed; the log refuses the change when the file no longer holds
  // it.
  if (!write({{name, key, seen, next}})) return false;
  m_cells[static_cast<size_t>(debt)][static_cast<size_t>(month)] = next;
  m_model->monthChanged(month);
  replay();
  showNote();
  emit paymentsChanged();
  return true;
}

bool frmPayments::SetNote(int16_t debt, int month, const QString& text) {
  if (!m_valid) return false;
  const std::optional<PaymentRecord> seen = cell(debt, month);
  // Only a recorded payment can carry a note, and text equal to the stored note writes nothing.
  if (!seen || QString::fromStdString(seen->note) == text || ambiguous(debt)) return false;
  const PaymentRecord next{seen->cents, text.toStdString()};
  if (!write({{m_plan.GetDebt(debt, Cinfo::kDebtName).text(),
               MonthKey(m_plan.GetStartDate(), month), seen, next}})) {
    // Puts the stored note back into the box after a failed write, or the reloaded note when the
    // log had changed.
    showNote();
    return false;
  }
  m_cells[static_cast<size_t>(debt)][static_cast<size_t>(month)] = next;
  m_model->monthChanged(month);
  return true;
}

bool frmPayments::MarkMonthAsPlanned(int month) {
  if (!m_valid || month < 0 || month > m_lastMonth) return false;
  // What was recorded elsewhere is kept: the month is read again before it is filled.
  readLogAgain();
  if (!m_valid) return false;
  std::vector<PaymentChange> changes;
  std::vector<std::pair<int16_t, PaymentRecord>> cells;
  QStringList shared;
  for (int16_t d = 0; d < m_plan.GetDebtCount(); ++d) {
    const double amount = planned(d, month);
    // Months already recorded and planned amounts of 0 or less are skipped.
    if (recorded(d, month) || amount <= 0) continue;
    const std::string name = m_plan.GetDebt(d, Cinfo::kDebtName).text();
    bool twin = false;
    for (int16_t o = 0; o < m_plan.GetDebtCount(); ++o)
      twin = twin || (o != d && m_plan.GetDebt(o, Cinfo::kDebtName).text() == name);
    if (twin) {
      shared.append(QString::fromStdString(name));
      continue;
    }
    // Example: a planned 99.999 rounds to 10000 cents.
    const PaymentRecord next{static_cast<int64_t>(std::llround(amount * 100)), {}};
    changes.push_back({name, MonthKey(m_plan.GetStartDate(), month), std::nullopt, next});
    cells.emplace_back(d, next);
  }
  // Names shared by two debts are left out and reported, while the other debts are still written.
  if (!shared.isEmpty()) {
    shared.removeDuplicates();
    m_boxes.show(this, {tr("Not marked: %1. Two debts share each of these names, so their "
                           "payments could not be told apart; give them names of their own first.")
                            .arg(shared.join(QStringLiteral(", "))),
                        tr("Mark Month as Paid as Planned")});
  }
  // Nothing to write, for example a month already fully recorded, still counts as success.
  if (changes.empty()) return true;
  if (!write(changes)) return false;
  for (const auto& [d, next] : cells)
    m_cells[static_cast<size_t>(d)][static_cast<size_t>(month)] = next;
  m_model->monthChanged(month);
  replay();
  showNote();
  emit paymentsChanged();
  return true;
}

void frmPayments::ReplanFromMonth(int month) {
  if (!m_valid || month < 0 || month > m_lastMonth) return;
  // The re-plan is made from the log as it is: payments recorded elsewhere are shown first.
  const auto shown = m_cells;
  readLogAgain();
  if (!m_valid) return;
  if (m_cells != shown) {
    m_boxes.show(this, {tr("Payments were recorded or removed elsewhere since the window showed "
                           "them. The window now shows the payment log as it is: look it over, "
                           "then re-plan again."),
                        tr("Payments Changed")});
    return;
  }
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
  try {
    // Only payments before the chosen month count. For month 0 that is none, since
    // shownPayments(-1) is empty. The caller receives the new plan through replanned.
    emit replanned(ReplanFrom(m_plan, shownPayments(month - 1), month));
  } catch (const PlanError& e) {
    m_boxes.show(this, {tr("The plan cannot be made again from %1: %2")
                            .arg(when, QString::fromStdString(e.what())),
                        tr("Error")});
  }
}

int frmPayments::currentMonth() const {
  const QModelIndex at = m_grid->currentIndex();
  // -1 when no cell is current, which turns the month buttons off.
  return at.isValid() ? at.row() : -1;
}

void frmPayments::updateButtons() {
  const bool month = m_valid && currentMonth() >= 0;
  m_markMonth->setEnabled(month);
  m_replan->setEnabled(month);
}

void frmPayments::showNote() {
  const QModelIndex at = m_grid->currentIndex();
  const bool held = m_valid && at.isValid() && cell(static_cast<int16_t>(at.column()), at.row());
  m_note->setText(held ? note(static_cast<int16_t>(at.column()), at.row()) : QString());
  m_note->setModified(false);
  // The note box takes typing only on a recorded cell.
  m_note->setEnabled(held);
  m_note->setPlaceholderText(held ? QString() : tr("Record a payment to give it a note"));
}

bool frmPayments::eventFilter(QObject* watched, QEvent* event) {
  // Delete or Backspace on a cell clears its record, as in a spreadsheet. While a cell is being
  // typed in, its entry box has the keys.
  if (watched == m_grid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const QModelIndex at = m_grid->currentIndex();
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && at.isValid()) {
      // On a cell without a record SetPayment writes nothing. The key is used up either way, so
      // the grid does not act on it too.
      SetPayment(static_cast<int16_t>(at.column()), at.row(), QString());
      return true;
    }
  }
  return controls::ChildWindow::eventFilter(watched, event);
}

void frmPayments::changeEvent(QEvent* event) {
  // Back in the window after recording elsewhere: show the log as it is now.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) m_follow->start();
  controls::ChildWindow::changeEvent(event);
}

void frmPayments::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Escape closes the window rather than being passed on.
    close();
    return;
  }
  controls::ChildWindow::keyPressEvent(event);
}

}  // namespace torvane
