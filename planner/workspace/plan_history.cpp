/*
 * Names and undoes plan changes by keeping whole copies of the plan. samePlan and
 * describePlanChange compare two plans field by field: start month, take-home pay, both plans'
 * Attack Money, the debts and the one-off payments. PlanHistory holds a reference to the live
 * record and a copy, m_known, of the last state it recorded. record() pushes any difference as a
 * PlanChange on the QUndoStack, and undo or redo hands a stored copy back through put(). The
 * stack's clean index decides whether the record is marked saved or changed.
 */
#include "planner/workspace/plan_history.h"

#include <QCoreApplication>
#include <QEvent>
#include <QUndoCommand>
#include <QUndoStack>
#include <vector>

namespace torvane {

namespace {

QString name(const Cinfo& plan, int16_t debt) {
  return QString::fromStdString(plan.GetDebt(debt, Cinfo::kDebtName).text());
}

// Two debts match when name, balance, minimum payment, rate and terms all match. Positions may
// differ, which lets describeDebts match a debt across a shifted list.
bool sameDebt(const Cinfo& a, int16_t i, const Cinfo& b, int16_t j) {
  for (const int32_t field :
       {Cinfo::kDebtName, Cinfo::kDebtBalance, Cinfo::kDebtPayment, Cinfo::kDebtRate}) {
    if (!(a.GetDebt(i, field) == b.GetDebt(j, field))) return false;
  }
  return a.GetDebtTerms(i) == b.GetDebtTerms(j);
}

// Position by position, so the same debts in another order count as different.
bool sameDebts(const Cinfo& a, const Cinfo& b) {
  if (a.GetDebtCount() != b.GetDebtCount()) return false;
  for (int16_t i = 0; i < a.GetDebtCount(); ++i)
    if (!sameDebt(a, i, b, i)) return false;
  return true;
}

// The base and growth are read at index 0, then the count, then each entry's month and amount in
// order.
bool sameAttackMoney(const Cinfo& a, const Cinfo& b, bool planOne) {
  if (a.GetFM(0, Cinfo::kFMBase, planOne) != b.GetFM(0, Cinfo::kFMBase, planOne) ||
      a.GetFM(0, Cinfo::kFMGrowth, planOne) != b.GetFM(0, Cinfo::kFMGrowth, planOne) ||
      a.GetFMCount(planOne) != b.GetFMCount(planOne))
    return false;
  for (int16_t i = 0; i < a.GetFMCount(planOne); ++i) {
    if (a.GetFM(i, Cinfo::kFMMonth, planOne) != b.GetFM(i, Cinfo::kFMMonth, planOne) ||
        a.GetFM(i, Cinfo::kFMAmount, planOne) != b.GetFM(i, Cinfo::kFMAmount, planOne))
      return false;
  }
  return true;
}

// The one debt change between two debt lists, or empty when it is not a single one.
QString describeDebts(const Cinfo& a, const Cinfo& b) {
  const int16_t n = a.GetDebtCount();
  const int16_t m = b.GetDebtCount();
  // An added or deleted debt: the lists agree apart from one position.
  if (m == n + 1 || n == m + 1) {
    const Cinfo& longer = m > n ? b : a;
    const Cinfo& shorter = m > n ? a : b;
    // at stops at the first position where the lists part, and every later debt of the shorter
    // list must match the longer one a place further on. Example: Visa, Car becoming Visa, Boat,
    // Car stops at 1 (Car against Boat); Car then matches position 2, and the text is Add Boat.
    int16_t at = 0;
    while (at < shorter.GetDebtCount() && sameDebt(shorter, at, longer, at)) ++at;
    for (int16_t i = at; i < shorter.GetDebtCount(); ++i)
      if (!sameDebt(shorter, i, longer, int16_t(i + 1))) return {};
    return m > n ? PlanHistory::tr("Add %1").arg(name(b, at))
                 : PlanHistory::tr("Delete %1").arg(name(a, at));
  }
  if (n != m) return {};
  std::vector<int16_t> differ;
  for (int16_t i = 0; i < n; ++i)
    if (!sameDebt(a, i, b, i)) differ.push_back(i);
  if (differ.size() == 1) {
    const int16_t d = differ.front();
    struct Field {
      int32_t code;
      const char* what;
    };
    static const Field fields[] = {{Cinfo::kDebtBalance, QT_TRANSLATE_NOOP("torvane::PlanHistory", "Change %1's balance")},
                                   {Cinfo::kDebtPayment, QT_TRANSLATE_NOOP("torvane::PlanHistory", "Change %1's minimum payment")},
                                   {Cinfo::kDebtRate, QT_TRANSLATE_NOOP("torvane::PlanHistory", "Change %1's rate")}};
    // The field texts are marked for translation above and translated here in PlanHistory's
    // context.
    std::vector<const Field*> changed;
    for (const Field& f : fields)
      if (a.GetDebt(d, f.code) != b.GetDebt(d, f.code)) changed.push_back(&f);
    const bool renamed = name(a, d) != name(b, d);
    const bool newTerms = !(a.GetDebtTerms(d) == b.GetDebtTerms(d));
    // New terms are named only when nothing else changed. A rename alone, or one of the three
    // figures alone, gets its own text; any other mix reads Change %1.
    if (newTerms && !renamed && changed.empty())
      return PlanHistory::tr("Change %1's terms").arg(name(a, d));
    if (newTerms) return PlanHistory::tr("Change %1").arg(name(a, d));
    if (renamed && changed.empty())
      return PlanHistory::tr("Rename %1 to %2").arg(name(a, d), name(b, d));
    if (!renamed && changed.size() == 1) return PlanHistory::tr(changed.front()->what).arg(name(a, d));
    return PlanHistory::tr("Change %1").arg(name(a, d));
  }
  // A debt moved: the same debts in another order, one of them out of its place.
  std::vector<bool> used(size_t(n), false);
  // Each debt of a must pair with a distinct equal debt of b, and used stops one debt of b from
  // answering for two. Only reached after sameDebts failed with equal counts and no single
  // difference, so differ is not empty. Example: Visa, Car, Home becoming Car, Home, Visa reads
  // Move Visa.
  for (int16_t i = 0; i < n; ++i) {
    bool found = false;
    for (int16_t j = 0; j < n && !found; ++j) {
      if (!used[size_t(j)] && sameDebt(a, i, b, j)) found = used[size_t(j)] = true;
    }
    if (!found) return {};
  }
  return PlanHistory::tr("Move %1").arg(name(a, differ.front()));
}

}  // namespace

bool samePlan(const Cinfo& a, const Cinfo& b) {
  return a.GetStartDate() == b.GetStartDate() && a.GetIncome() == b.GetIncome() &&
         sameAttackMoney(a, b, true) && sameAttackMoney(a, b, false) && sameDebts(a, b) &&
         a.GetOneOff() == b.GetOneOff();
}

QString describePlanChange(const Cinfo& a, const Cinfo& b) {
  QStringList changes;
  if (!sameDebts(a, b)) {
    const QString debts = describeDebts(a, b);
    changes << (debts.isEmpty() ? PlanHistory::tr("Change the debts") : debts);
  }
  if (a.GetIncome() != b.GetIncome()) changes << PlanHistory::tr("Change take-home pay");
  if (a.GetStartDate() != b.GetStartDate()) changes << PlanHistory::tr("Change the start month");
  if (!(a.GetOneOff() == b.GetOneOff())) changes << PlanHistory::tr("Change the one-off payments");
  // Base alone reads Attack Money, growth alone reads growth, and neither means the monthly
  // entries changed; both read Change Plan N.
  for (const bool planOne : {true, false}) {
    if (sameAttackMoney(a, b, planOne)) continue;
    const int plan = planOne ? 1 : 2;
    const auto field = [&](int32_t code) {
      return a.GetFM(0, code, planOne) != b.GetFM(0, code, planOne);
    };
    if (field(Cinfo::kFMBase) && !field(Cinfo::kFMGrowth))
      changes << PlanHistory::tr("Change Plan %1's Attack Money").arg(plan);
    else if (field(Cinfo::kFMGrowth) && !field(Cinfo::kFMBase))
      changes << PlanHistory::tr("Change Plan %1's growth").arg(plan);
    else if (!field(Cinfo::kFMBase))
      changes << PlanHistory::tr("Change Plan %1's monthly Attack Money").arg(plan);
    else
      changes << PlanHistory::tr("Change Plan %1").arg(plan);
  }
  if (changes.size() > 1) return PlanHistory::tr("Change the plan");
  return changes.isEmpty() ? QString() : changes.front();
}

// One change: the plan before and after it. The first redo is the change the user already made.
class PlanChange : public QUndoCommand {
 public:
  PlanChange(PlanHistory& history, Cinfo before, Cinfo after, const QString& text)
      : QUndoCommand(text), m_history(history), m_before(std::move(before)),
        m_after(std::move(after)) {}
  void undo() override { m_history.put(m_before); }
  // QUndoStack::push calls redo() at once. m_done skips that first call, because the record
  // already holds m_after.
  void redo() override {
    if (m_done) m_history.put(m_after);
    m_done = true;
  }

 private:
  PlanHistory& m_history;
  Cinfo m_before;
  Cinfo m_after;
  bool m_done = false;
};

PlanHistory::PlanHistory(Cinfo& info, QObject* parent)
    : QObject(parent), m_info(info), m_known(info), m_stack(new QUndoStack(this)) {
  // The stack moves its index after each undo or redo: only then is it known whether the plan
  // is back at the saved state.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  // At the clean index the record is marked saved; at any other index it is marked changed.
  connect(m_stack, &QUndoStack::indexChanged, this, [this] {
    if (m_stack->isClean())
      m_info.MarkSaved();
    else
      m_info.MarkChanged();
  });
}

PlanHistory::~PlanHistory() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

// ShortcutOverride arrives before a key shortcut fires, so an unrecorded edit is kept before an
// Undo shortcut acts. The event always goes on, since QObject::eventFilter returns false.
bool PlanHistory::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonRelease:
      record();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void PlanHistory::reset() {
  // A plan that differs from its file already (one read only in part) has no saved state to
  // return to.
  const bool updated = m_info.IsUpdated();
  // updated is read before clear() because clearing can move the index, and the indexChanged
  // handler would then mark the record saved. resetClean leaves no clean index, so no undo or redo
  // marks such a plan saved.
  m_stack->clear();
  m_known = m_info;
  if (updated) {
    m_stack->resetClean();
    m_info.MarkChanged();
  }
}

void PlanHistory::record(const QString& name) {
  if (samePlan(m_known, m_info)) return;
  const QString text = name.isEmpty() ? describePlanChange(m_known, m_info) : name;
  Cinfo before = m_known;
  m_known = m_info;
  m_stack->push(new PlanChange(*this, std::move(before), m_info, text));
}

// An unrecorded edit becomes its own change first, so the clean index sits after it. m_known then
// copies the whole record, fields samePlan ignores included.
void PlanHistory::saved() {
  record();
  m_known = m_info;
  m_stack->setClean();
  m_info.MarkSaved();
}

void PlanHistory::put(const Cinfo& plan) {
  // The password stays as it is now: it is set and removed only in its own dialog.
  const std::string password = m_info.GetPW();
  m_info = plan;
  m_info.SetStoredPW(password);
  // The key or mouse release that follows an undo then finds no difference and records nothing.
  m_known = m_info;
  emit planReplaced();
}

}  // namespace torvane
