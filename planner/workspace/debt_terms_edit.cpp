/*
 * Keeps debt terms and plan figures consistent. It rewrites stored minimum payments from
 * percentage minimums, computes a start-month minimum for a debt outside any plan by building a
 * one-debt plan, and sums up terms in one line of text.
 */
#include "planner/workspace/debt_terms_edit.h"

#include <QCoreApplication>
#include <QStringList>
#include <cmath>

#include "planner/core/plan_record.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/workspace/figure_text.h"

namespace torvane {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("torvane::DebtTerms", text);
}

}  // namespace

bool KeepPercentMinimums(Cinfo& info) {
  bool changed = false;
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    if (!info.GetDebtTerms(d).minimum) continue;
    double minimum = 0;
    try {
      minimum = StartMinimum(info, d);
    } catch (const PlanError&) {
      continue;  // the plan's own computation says what is wrong
    }
    // Payments are stored negative, so the sign is flipped before comparing; within half a cent,
    // for example 25.004 stored against 25.00, nothing is rewritten.
    const double stored = -info.GetDebt(d, Cinfo::kDebtPayment).number();
    if (std::fabs(stored - minimum) < 0.005) continue;
    // Name, balance and rate are written back unchanged; only the payment changes, to -minimum.
    info.UpdateDebt(d, info.GetDebt(d, Cinfo::kDebtName).text(),
                    info.GetDebt(d, Cinfo::kDebtBalance).number(), -minimum,
                    info.GetDebt(d, Cinfo::kDebtRate).number());
    changed = true;
  }
  return changed;
}

std::optional<double> StartMinimumFor(std::chrono::year_month start, double balance, double rate,
                                      const DebtTerms& terms) {
  // A balance that is zero, negative or NaN, or terms that CheckDebtTerms reports on, give
  // nothing.
  if (!(balance > 0) || CheckDebtTerms(terms, start)) return std::nullopt;
  Cinfo one;
  // Gives nothing when SetStartDate refuses day 1 of the start month.
  if (!one.SetStartDate(start / std::chrono::day{1})) return std::nullopt;
  one.AddDebt("debt", balance, -1, rate);
  one.SetDebtTerms(0, terms);
  try {
    return StartMinimum(one, 0);
  } catch (const PlanError&) {
    return std::nullopt;
  }
}

QString TermsSummary(const Regional& regional, const DebtTerms& terms) {
  QStringList parts;
  if (terms.promo) {
    parts << (terms.promo->deferred ? tr("%1 to %2, deferred") : tr("%1 to %2"))
                 .arg(percentText(regional, terms.promo->rate, 2),
                      QString::fromStdString(MonthText(terms.promo->until)));
  }
  // Parts are joined with "; ": one rate change and due day 15 give "1 rate change; due on day
  // 15", and no parts give an empty text.
  if (terms.rates.size() == 1) parts << tr("1 rate change");
  if (terms.rates.size() > 1) parts << tr("%1 rate changes").arg(terms.rates.size());
  if (terms.minimum) {
    parts << tr("minimum %1, at least %2")
                 .arg(percentText(regional, terms.minimum->percent, 2),
                      currencyText(regional, terms.minimum->floor, 2)) +
                 (terms.minimum->plusInterest ? tr(" plus interest") : QString());
  }
  // A due day of 0 means none and adds no part.
  if (terms.dueDay != 0) parts << tr("due on day %1").arg(terms.dueDay);
  return parts.join(QStringLiteral("; "));
}

}  // namespace torvane
