/*
 * Builds every payoff figure for a plan with debt terms by simulating whole cents month by month.
 * courseOf turns each debt's record and terms into a Course of month indexes, cents and monthly
 * rates. A DebtState walks one Course: step prices the month, the caller settles what is paid, and
 * close moves the balance on. runModel drives the states of all debts in a payoff order against a
 * monthly budget and reports each settled month to a watcher. interestToCome replays one debt
 * alone at its minimum to get the interest it would pay and its balance path.
 */
#include "planner/core/terms_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <memory>
#include <utility>

#include "planner/core/cent_model.h"
#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"

namespace torvane {

namespace {

using namespace cent_model;

// The plan's start reduced to a month, the base from which every month index below is counted.
std::chrono::year_month startMonth(const Cinfo& info) {
  const auto start = info.GetStartDate();
  return {start.year(), start.month()};
}

// One debt's terms in month indexes and cents.
struct Course {
  int16_t position = 0;
  int64_t balance = 0;  // at the start
  int64_t stored = 0;   // the stored minimum, positive
  double rate = 0;      // monthly, before any change
  std::vector<std::pair<int, double>> changes;  // month index, monthly rate
  // A value of -1 means there is no promotion: the test k <= promoUntil never holds for k >= 0.
  int promoUntil = -1;
  double promoRate = 0;
  bool deferred = false;
  // When true, the minimum is share times the balance, at least floor; when false, it is the
  // stored minimum.
  bool percent = false;
  double share = 0;
  int64_t floor = 0;
  bool plusInterest = false;
};

// Throws PlanError from toCents when an amount cannot be held in cents; the debt's quoted name
// goes into the message.
Course courseOf(const Cinfo& info, int16_t d) {
  const std::string name = "The debt " + quoted(info, d);
  const DebtTerms& terms = info.GetDebtTerms(d);
  const auto start = startMonth(info);
  Course c;
  c.position = d;
  c.balance = toCents(info.GetDebt(d, Cinfo::kDebtBalance).number(), name);
  // The record holds the payment as a negative amount, so it is negated here to give a positive
  // minimum.
  c.stored = -toCents(info.GetDebt(d, Cinfo::kDebtPayment).number(), name);
  // Yearly rates become monthly by dividing by 12, so 0.18 becomes 0.015; rate changes and the
  // promotion are treated the same way.
  c.rate = info.GetDebt(d, Cinfo::kDebtRate).number() / 12;
  for (const RateChange& change : terms.rates)
    c.changes.emplace_back(MonthsBetween(start, change.from), change.rate / 12);
  if (terms.promo) {
    c.promoUntil = MonthsBetween(start, terms.promo->until);
    c.promoRate = terms.promo->rate / 12;
    c.deferred = terms.promo->deferred;
  }
  if (terms.minimum) {
    c.percent = true;
    c.share = terms.minimum->percent;
    c.floor = toCents(terms.minimum->floor, name + "'s minimum floor");
    c.plusInterest = terms.minimum->plusInterest;
  }
  return c;
}

// Checks every debt's terms before building anything. A problem with a negative debt index is
// reported for the whole plan; otherwise it names that debt.
std::vector<Course> coursesOf(const Cinfo& info) {
  if (auto problem = info.CheckTerms()) {
    const std::string who = problem->debt < 0 ? std::string("The plan")
                                              : "The debt " + quoted(info, static_cast<int16_t>(problem->debt));
    throw PlanError(who + ": " + problem->field + " " + problem->message + ".");
  }
  std::vector<Course> courses;
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) courses.push_back(courseOf(info, d));
  return courses;
}

// One debt month by month. step() computes a month's charges and minimum; the caller decides
// what is paid and then calls close().
struct DebtState {
  // Points into a Course that must outlive this state; copies of the state share the same Course.
  const Course* c;
  int64_t balance;
  // Interest at the non-promotion rate, added up during a deferred promotion and charged in the
  // month after it ends.
  int64_t deferredSum = 0;
  // Index of the next rate change not yet applied. It only moves forward, so step must be called
  // with month indexes that never go back.
  size_t nextChange = 0;
  double without;  // the monthly rate in force without the promotion
  int64_t charged = 0;   // deferred interest charged this month
  int64_t interest = 0;  // this month's interest, at the rate in force
  int64_t due = 0;
  int64_t minimum = 0;  // this month's minimum, up to what is owed
  int64_t paid = 0;

  explicit DebtState(const Course& course) : c(&course), balance(course.balance), without(course.rate) {}

  // Sets charged, interest, due, minimum and paid for month k without changing balance; close
  // applies the payment afterwards.
  void step(int k, const Cinfo& info) {
    // Applies every change whose month has been reached, so a change dated before the start takes
    // effect in month 0.
    while (nextChange < c->changes.size() && c->changes[nextChange].first <= k)
      without = c->changes[nextChange++].second;
    charged = 0;
    // Paid off in time, the added-up interest is dropped.
    if (c->deferred && k == c->promoUntil + 1 && balance > 0) {
      charged = deferredSum;
      balance += charged;
      deferredSum = 0;
    }
    const double b = static_cast<double>(balance);
    // During the promotion its rate takes precedence over any rate change; after it, the last
    // change applied, or the debt's own rate.
    const double rate = k <= c->promoUntil ? c->promoRate : without;
    // Rounded to the nearest cent using the current rounding mode. Example: 100000 cents at 0.015
    // gives 1500, so due is 101500.
    const double i = std::nearbyint(b * rate);
    // Written as a negated comparison so that a NaN result is rejected as well as an overflowing
    // one.
    if (!(std::fabs(b + i) < kMaxCents)) {
      throw PlanError("The interest of the debt " + quoted(info, c->position) +
                      " is too large to compute.");
    }
    interest = static_cast<int64_t>(i);
    // This is the amount that is dropped if the debt is paid off before the promotion ends.
    if (c->deferred && k <= c->promoUntil) deferredSum += static_cast<int64_t>(std::nearbyint(b * without));
    due = balance + interest;
    int64_t wanted = c->stored;
    if (c->percent) {
      // Example: with share 0.02 and floor 2500 on 100000 cents, 2000 is raised to 2500. With
      // plusInterest and 1500 of interest, it becomes 4000.
      wanted = std::max(c->floor, static_cast<int64_t>(std::nearbyint(c->share * b)));
      if (c->plusInterest) wanted += interest;
    }
    // Capped at due, so the last payment clears the balance exactly and never takes it below zero.
    minimum = std::min(wanted, due);
    paid = minimum;
  }
  // The month's interest, the deferred charge included.
  int64_t interestPaid() const { return charged + interest; }
  // Because paid never exceeds due, the balance only drops below zero if the caller sets paid
  // above due.
  void close() { balance = due - paid; }
};

// The debt alone at its own minimum from the state given (the month `k` is the next to run):
// the interest still to come. Throws PlanError when it is never paid off.
int64_t interestToCome(DebtState s, int k, const Cinfo& info, std::vector<int64_t>* path) {
  // Once its terms change no more, a balance that does not fall never will.
  int settled = s.c->promoUntil + 1;
  // Before the last promotion month or the last rate change, a balance that does not fall may
  // still fall later, so the check waits until both have passed.
  if (!s.c->changes.empty()) settled = std::max(settled, s.c->changes.back().first);
  int64_t sum = 0;
  // s is a copy, so the caller's state, including nextChange and deferredSum, is left as it was.
  for (; s.balance > 0; ++k) {
    const int64_t before = s.balance;
    if (k >= kMaxMonths) {
      throw PlanError("At its minimum payment the debt " + quoted(info, s.c->position) +
                      " would not be paid off within 32,767 months.");
    }
    s.step(k, info);
    sum += s.interestPaid();
    s.close();
    // A month after settled whose balance did not drop proves the debt will never be paid off,
    // since each later month repeats the same terms.
    if (k > settled && s.balance >= before) {
      throw PlanError("The debt " + quoted(info, s.c->position) +
                      " will never be paid off at its minimum payment: from " +
                      MonthText(startMonth(info) + std::chrono::months{k}) +
                      " the minimum does not cover the interest.");
    }
    // path[i] is the balance after month index i when the replay starts at month 0.
    if (path) path->push_back(s.balance);
  }
  return sum;
}

// Receives each debt's month as the model pays it.
struct NoWatch {
  void month(int, int64_t, int64_t) {}
  void row(const DebtState&, int) {}
};

// Adds up one-off payments by month index, so two payments in the same month are summed; months
// with none stay zero.
std::vector<int64_t> oneOffCents(const Cinfo& info) {
  std::vector<int64_t> cents;
  const auto start = startMonth(info);
  for (const OneOffPayment& p : info.GetOneOff()) {
    const int k = MonthsBetween(start, p.month);
    // Such months are never simulated, so they are skipped rather than growing the vector.
    if (k >= kMaxMonths) continue;  // past any plan the model can run
    if (static_cast<size_t>(k) >= cents.size()) cents.resize(static_cast<size_t>(k) + 1, 0);
    cents[static_cast<size_t>(k)] += toCents(p.amount, "A one-off payment");
  }
  return cents;
}

// Watch needs month(k, budget, required) and row(state, k). NoWatch and TimelineWatch both meet
// that shape.
template <class Watch>
StrategyResult runModel(const Cinfo& info, bool IsOption1, const std::vector<int16_t>& order,
                        const std::vector<Course>& courses, Watch& watch) {
  const int count = info.GetDebtCount();
  StrategyResult result = cent_model::startResult(order, count);

  std::vector<DebtState> owed;
  owed.reserve(order.size());
  // Paid-off debts keep contributing their minimum, so the freed money goes to the debts still
  // owed.
  int64_t minimums = 0;  // every stored minimum, paid off or not
  for (int16_t d : order) {
    owed.emplace_back(courses[static_cast<size_t>(d)]);
    minimums += owed.back().c->stored;
  }
  const std::vector<int64_t> oneOff = oneOffCents(info);

  AttackMoney attack(info, IsOption1);
  for (int k = 0; !owed.empty(); ++k) {
    if (k >= kMaxMonths) {
      throw PlanError("With this payoff order the plan would take more than 32,767 months to pay "
                      "off.");
    }
    // Months past the end of oneOff add nothing to the budget.
    const int64_t budget = minimums + attack.cents(k) +
                           (static_cast<size_t>(k) < oneOff.size() ? oneOff[static_cast<size_t>(k)] : 0);
    int64_t left = budget;
    int64_t required = 0;
    for (DebtState& d : owed) {
      d.step(k, info);
      result.interestCents[static_cast<size_t>(d.c->position)] += d.interestPaid();
      left -= d.paid;
      required += d.minimum;
    }
    watch.month(k, budget, required);
    // left is negative when the minimums owed exceed the budget, and it is handed over to be
    // spread along the order.
    cent_model::spreadRemainder(owed, left);
    for (DebtState& d : owed) {
      d.close();
      watch.row(d, k);
      if (d.balance <= 0) {
        result.payoffMonth[static_cast<size_t>(d.c->position)] = static_cast<int16_t>(k);
        // Set again at each payoff, so months ends as one more than the index of the last payoff.
        result.months = k + 1;
      }
    }
    // Paid-off debts are removed only after every row of the month has been reported.
    std::erase_if(owed, [](const DebtState& d) { return d.balance <= 0; });
  }
  for (int64_t cents : result.interestCents) result.totalInterestCents += cents;
  return result;
}

// Writes the model's months into a timeline, as the engine's rows read.
class TimelineWatch {
 public:
  // Replays each debt alone before the model runs, so lifetime interest and minimum paths are
  // ready for row. This throws PlanError if any debt is never paid off at its minimum.
  TimelineWatch(const Cinfo& info, Cdyninfo& dyn, const std::vector<Course>& courses)
      : m_info(info), m_dyn(dyn), m_courses(courses) {
    const size_t count = courses.size();
    m_paidInterest.assign(count, 0);
    m_onPath.assign(count, true);
    m_minimumPath.resize(count);
    m_lifetime.assign(count, 0);
    for (size_t d = 0; d < count; ++d)
      m_lifetime[d] = interestToCome(DebtState(courses[d]), 0, info, &m_minimumPath[d]);
  }

  void month(int, int64_t budget, int64_t required) { m_extra.push_back(budget - required); }

  void row(const DebtState& s, int k) {
    const auto d = static_cast<size_t>(s.c->position);
    m_paidInterest[d] += s.interestPaid();
    m_dyn.AddDyn(s.c->position, static_cast<double>(s.balance) / 100,
                 -static_cast<double>(s.paid) / 100, -static_cast<double>(s.interestPaid()) / 100);
    if (s.paid < s.minimum) {
      m_short.push_back({s.c->position, static_cast<int16_t>(k), static_cast<double>(s.paid) / 100,
                         static_cast<double>(s.minimum) / 100});
    }
    // Saved interest: the interest of the debt alone at its minimum, less the interest paid so
    // far and what is still to come at the minimum from here. Nothing is saved while the debt
    // is where its minimum alone would have it.
    int64_t toCome = m_lifetime[d] - m_paidInterest[d];
    const std::vector<int64_t>& path = m_minimumPath[d];
    // Once a debt leaves its minimum-alone path it is never treated as on it again, even if a
    // balance happens to match later.
    m_onPath[d] = m_onPath[d] && static_cast<size_t>(k) < path.size() &&
                  path[static_cast<size_t>(k)] == s.balance;
    // Off the path, the remaining interest is found by replaying from the following month with a
    // copy of this state.
    if (!m_onPath[d]) toCome = interestToCome(s, k + 1, m_info, nullptr);
    // Example: lifetime 5000, paid so far 1200 and 2800 still to come give 1200 + 2800 - 5000,
    // which is -1000 cents, passed as -10.00.
    m_dyn.SetSaveInterest(s.c->position, static_cast<int16_t>(k),
                          static_cast<double>(m_paidInterest[d] + toCome - m_lifetime[d]) / 100);
  }

  // The Attack Money series: as planned, and as applied (the budget less the minimums owed),
  // which it answers in currency units.
  std::vector<double> finish(bool IsOption1, int months) {
    // The horizon covers both the plan and the longest minimum-alone path, and is at least one
    // month.
    size_t horizon = static_cast<size_t>(std::max(months, 1));
    for (const auto& path : m_minimumPath) horizon = std::max(horizon, path.size());
    // Capped one below the month limit so that horizon + 1 entries fit, and the value fits the
    // int16_t passed to BuildFM.
    horizon = std::min<size_t>(horizon, kMaxMonths - 1);
    m_dyn.BuildFM(m_info, static_cast<int16_t>(horizon), IsOption1);
    // Past the last payoff every minimum is free.
    AttackMoney attack(m_info, IsOption1);
    const std::vector<int64_t> oneOff = oneOffCents(m_info);
    int64_t minimums = 0;
    for (const Course& c : m_courses) minimums += c.stored;
    // Months after the last payoff had no model row, so each one gets the full budget, since no
    // minimum is owed any more.
    for (size_t k = m_extra.size(); k <= horizon; ++k) {
      const int64_t extra = k < oneOff.size() ? oneOff[k] : 0;
      m_extra.push_back(minimums + attack.cents(static_cast<int>(k)) + extra);
    }
    // Trims any months the model ran beyond the horizon, leaving exactly horizon + 1 entries.
    m_extra.resize(horizon + 1);
    std::vector<double> applied;
    applied.reserve(m_extra.size());
    for (int64_t cents : m_extra) applied.push_back(static_cast<double>(cents) / 100);
    return applied;
  }

  std::vector<ShortMonth> shortMonths() { return std::move(m_short); }
  std::vector<double> minimumInterest() const {
    std::vector<double> interest;
    // Adding 0.0 turns the -0.0 produced by a zero lifetime into 0.0.
    for (int64_t cents : m_lifetime) interest.push_back(-static_cast<double>(cents) / 100 + 0.0);
    return interest;
  }

 private:
  const Cinfo& m_info;
  Cdyninfo& m_dyn;
  const std::vector<Course>& m_courses;
  std::vector<int64_t> m_paidInterest;
  std::vector<bool> m_onPath;  // each debt: every month so far where its minimum alone had it
  std::vector<std::vector<int64_t>> m_minimumPath;  // each debt alone: balance after month k
  std::vector<int64_t> m_lifetime;                  // each debt alone: all its interest
  std::vector<int64_t> m_extra;                     // by month
  std::vector<ShortMonth> m_short;
};

}  // namespace

// TimelineWatch fills the applied series itself: the model's budget is not the engine's
// planned series raised step by step.
class TermsTimeline {
 public:
  // Fills dyn with one debt's rows per payoff order month and returns the order, each debt's
  // minimum-alone interest and its short months.
  static PlanFigures fill(const Cinfo& info, Cdyninfo& dyn, bool IsOption1) {
    // Invalid terms throw here, before InitDyn, so dyn is left untouched in that case.
    const std::vector<Course> courses = coursesOf(info);
    dyn.InitDyn(info.GetDebtCount());
    try {
      PlanFigures figures;
      figures.order = PlanDebtOrder(info);
      std::vector<int16_t> order;
      for (const PayoffEntry& e : figures.order) order.push_back(e.position);
      TimelineWatch watch(info, dyn, courses);
      const StrategyResult r = runModel(info, IsOption1, order, courses, watch);
      dyn.applied_ = watch.finish(IsOption1, r.months);
      figures.minimumInterest = watch.minimumInterest();
      figures.shortMonths = watch.shortMonths();
      return figures;
    } catch (...) {
      // Any failure once dyn has been started leaves it empty before the exception is passed on.
      dyn.InitDyn(0);
      throw;
    }
  }
};

// Returns a yearly rate. A promotion's rate takes precedence even when the promotion starts later;
// otherwise it is the last change dated on or before the start month.
double StartRate(const Cinfo& CurInfo, int16_t debt) {
  const DebtTerms& terms = CurInfo.GetDebtTerms(debt);
  const auto start = startMonth(CurInfo);
  if (terms.promo) return terms.promo->rate;
  double rate = CurInfo.GetDebt(debt, Cinfo::kDebtRate).number();
  for (const RateChange& change : terms.rates)
    if (change.from <= start) rate = change.rate;
  return rate;
}

double StartMinimum(const Cinfo& CurInfo, int16_t debt) {
  // Runs only month 0 on a fresh state, so rate changes and the promotion in force at the start
  // decide the interest used by a plus-interest minimum.
  const Course c = courseOf(CurInfo, debt);
  DebtState s(c);
  s.step(0, CurInfo);
  return static_cast<double>(c.percent ? s.minimum : c.stored) / 100;
}

// Orders debts by the months each needs alone at its stored payment and start rate; FinCalc code 4
// gives that count.
PayoffOrder PlanDebtOrder(const Cinfo& CurInfo) {
  const Ccalc calc;
  // Without terms, the engine's own order is returned unchanged.
  if (!CurInfo.HasTerms()) return calc.DebtOrder(CurInfo);
  PayoffOrder order;
  order.reserve(static_cast<size_t>(CurInfo.GetDebtCount()));
  for (int16_t d = 0; d < CurInfo.GetDebtCount(); ++d) {
    const Value months = calc.FinCalc(4, CurInfo.GetDebt(d, Cinfo::kDebtBalance).number(),
                                      CurInfo.GetDebt(d, Cinfo::kDebtPayment).number(),
                                      StartRate(CurInfo, d), 0, 0);
    if (!months.isNumber()) {
      throw PlanError("The debt " + quoted(CurInfo, d) +
                      " will never be paid off.  The payment must be greater than the interest "
                      "payment.");
    }
    order.push_back({months.number(), d});
  }
  // The engine's exchange sort, so that ties fall as on the debt page.
  for (size_t j = 0; j < order.size(); ++j) {
    // Each smaller entry found is swapped into least and the displaced one is left behind at i.
    // Example: months [3,2,1] become [1,3,2] after j=0 and [1,2,3] after j=1.
    PayoffEntry least = order[j];
    for (size_t i = j + 1; i < order.size(); ++i)
      if (order[i].months < least.months) std::swap(order[i], least);
    order[j] = least;
  }
  return order;
}

std::vector<int16_t> TermsRuleOrder(const Cinfo& CurInfo, PayoffRule rule,
                                    const std::vector<int16_t>& custom) {
  // A custom order is returned as given once CustomOrderProblem finds nothing wrong; otherwise
  // std::invalid_argument carries its text.
  if (rule == PayoffRule::Custom) {
    const std::string problem = CustomOrderProblem(custom, CurInfo.GetDebtCount());
    if (!problem.empty()) throw std::invalid_argument(problem);
    return custom;
  }
  std::vector<int16_t> positions;
  for (const PayoffEntry& e : PlanDebtOrder(CurInfo)) positions.push_back(e.position);
  // Both sorts are stable and start from PlanDebtOrder, so ties keep that order. Any other rule
  // returns PlanDebtOrder unchanged.
  if (rule == PayoffRule::Rate) {
    std::vector<double> rates;
    for (int16_t d = 0; d < CurInfo.GetDebtCount(); ++d) rates.push_back(StartRate(CurInfo, d));
    std::stable_sort(positions.begin(), positions.end(), [&](int16_t a, int16_t b) {
      return rates[static_cast<size_t>(a)] > rates[static_cast<size_t>(b)];
    });
  } else if (rule == PayoffRule::Balance) {
    const auto balance = [&](int16_t d) { return CurInfo.GetDebt(d, Cinfo::kDebtBalance).number(); };
    std::stable_sort(positions.begin(), positions.end(),
                     [&](int16_t a, int16_t b) { return balance(a) < balance(b); });
  }
  return positions;
}

StrategyResult TermsCompareOrder(const Cinfo& CurInfo, bool IsOption1,
                                 const std::vector<int16_t>& order) {
  const std::vector<Course> courses = coursesOf(CurInfo);
  NoWatch watch;
  return runModel(CurInfo, IsOption1, order, courses, watch);
}

PlanFigures ComputePlan(const Cinfo& CurInfo, Cdyninfo& CurDyn, bool IsOption1) {
  if (!CurInfo.HasTerms()) {
    const Ccalc calc;
    calc.SnowBall(CurInfo, CurDyn, IsOption1);
    PlanFigures figures;
    figures.order = calc.DebtOrder(CurInfo);
    for (int16_t d = 0; d < CurInfo.GetDebtCount(); ++d)
      figures.minimumInterest.push_back(CurInfo.GetDebt(d, Cinfo::kDebtMinInterest).number());
    return figures;
  }
  return TermsTimeline::fill(CurInfo, CurDyn, IsOption1);
}

// Each debt is replayed alone at its minimum; a debt that never pays off throws PlanError.
std::vector<double> TermsMinimumBalances(const Cinfo& CurInfo) {
  const std::vector<Course> courses = coursesOf(CurInfo);
  std::vector<std::vector<int64_t>> paths;
  size_t longest = 0;
  int64_t owed = 0;
  for (const Course& c : courses) {
    paths.emplace_back();
    interestToCome(DebtState(c), 0, CurInfo, &paths.back());
    longest = std::max(longest, paths.back().size());
    owed += c.balance;
  }
  // Entry 0 is the starting total, so entry k + 1 is the total after month index k.
  std::vector<double> series{static_cast<double>(owed) / 100};
  // A path that has ended contributes nothing, which is correct because its last entry is a zero
  // balance.
  for (size_t k = 0; k < longest; ++k) {
    int64_t sum = 0;
    for (const auto& path : paths)
      if (k < path.size()) sum += path[k];
    series.push_back(static_cast<double>(sum) / 100);
  }
  return series;
}

}  // namespace torvane

namespace torvane {

// The state points at this Impl's own copy of the Course, which the unique_ptr keeps at a fixed
// address.
struct DebtInterest::Impl {
  Course course;
  DebtState state;
  explicit Impl(Course c) : course(std::move(c)), state(course) { state.c = &course; }
};

DebtInterest::DebtInterest(const Cinfo& CurInfo, int16_t debt)
    : m_info(CurInfo), m_impl(std::make_unique<Impl>(courseOf(CurInfo, debt))) {}
DebtInterest::~DebtInterest() = default;

// Returns due in currency units. nextChange and deferredSum carry over between calls, so k must
// start at 0 and rise one month at a time.
double DebtInterest::owed(int k, double balance) {
  DebtState& s = m_impl->state;
  // Each call replaces the balance with the replayed one, so interest is charged on what was
  // actually paid down rather than on the minimum path.
  s.balance = toCents(balance, "A replayed balance");
  s.step(k, m_info);
  return static_cast<double>(s.due) / 100;
}

}  // namespace torvane
