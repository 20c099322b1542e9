/*
 * Converts a plan record to and from its JSON form, and converts the debt terms alone to and from
 * the JSON kept in the terms file. Reading walks the document top down through small checkers
 * (member, numberAt, objectAt, arrayAt and the like). Each checker throws PlanJsonError through
 * wrong with a path to the offending field, so the first bad field ends the reading. Both readers
 * finish with checkTerms, which has the record validate its terms and compares each percentage
 * minimum with the stored payment. The writers emit optional parts only when they hold something.
 */
#include "planner/storage/plan_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "planner/core/terms_model.h"

namespace torvane {

namespace {

using namespace std::chrono;

// Every field error is raised here, so each message reads "field: what", e.g. "plan1.growth:
// expected a number".
[[noreturn]] void wrong(const std::string& field, const std::string& what) {
  throw PlanJsonError(field + ": " + what);
}

// `where` is the parent's path ending in a dot, or empty at the root, so a missing key is reported
// with its full path, e.g. "debts[3].rate: missing". A key that is present but null is returned
// and left for the type checker to refuse.
QJsonValue member(const QJsonObject& obj, const char* key, const std::string& where) {
  QJsonValue v = obj.value(QLatin1String(key));
  if (v.isUndefined()) wrong(where + key, "missing");
  return v;
}

// Only JSON numbers pass; numeric text such as "300" is refused rather than converted.
double numberAt(const QJsonValue& v, const std::string& field) {
  if (!v.isDouble()) wrong(field, "expected a number");
  return v.toDouble();
}

QJsonObject objectAt(const QJsonValue& v, const std::string& field) {
  if (!v.isObject()) wrong(field, "expected an object");
  return v.toObject();
}

QJsonArray arrayAt(const QJsonValue& v, const std::string& field) {
  if (!v.isArray()) wrong(field, "expected an array");
  return v.toArray();
}

// The match and the date are built before the checks. A non-string or unmatched value yields empty
// captures and a date that the combined test then discards. A well-formed but impossible month
// such as "2027-13" matches the pattern and is refused by date.ok(). The day is always 1.
year_month_day startFrom(const QJsonValue& v) {
  static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})$"));
  const QRegularExpressionMatch m = form.match(v.toString());
  const year_month_day date{year{m.captured(1).toInt()}, month{m.captured(2).toUInt()}, day{1}};
  if (!v.isString() || !m.hasMatch() || !date.ok()) wrong("start", "expected a month \"YYYY-MM\"");
  return date;
}

// Reads "plan1" or "plan2" into the option chosen by IsOption1. Base and growth are set first.
// Then every override is validated and collected before any is added, so a bad entry throws before
// AddFM is called.
void readAttackPlan(const QJsonObject& root, const char* key, bool IsOption1, Cinfo& info) {
  const std::string name = key;
  const QJsonObject p = objectAt(member(root, key, ""), name);
  info.SetFMbase(numberAt(member(p, "base", name + "."), name + ".base"), IsOption1);
  info.SetFMgrowthFraction(numberAt(member(p, "growth", name + "."), name + ".growth"), IsOption1);
  const QJsonArray overrides = arrayAt(member(p, "overrides", name + "."), name + ".overrides");
  std::vector<std::pair<int16_t, double>> entries;
  for (qsizetype i = 0; i < overrides.size(); ++i) {
    const std::string field = name + ".overrides[" + std::to_string(i) + "]";
    const QJsonArray pair = arrayAt(overrides[i], field);
    if (pair.size() != 2) wrong(field, "expected [month, amount]");
    const double month = numberAt(pair[0], field + "[0]");
    // The month must be whole and fit int16_t, so the cast below cannot overflow: 5 passes, while
    // 5.5, -1 and 40000 are refused.
    if (month != std::floor(month) || month < 0 || month > INT16_MAX) {
      wrong(field + "[0]", "expected a whole month index from 0 to 32767");
    }
    entries.emplace_back(static_cast<int16_t>(month), numberAt(pair[1], field + "[1]"));
  }
  // The engine walks overrides in stored order, so they are kept by month, as the windows keep
  // them. A month given twice keeps its last amount.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // A length_error thrown by AddFM is turned into a PlanJsonError naming this option's overrides,
  // so callers see only JSON errors.
  try {
    for (const auto& [month, amount] : entries) info.AddFM(month, amount, IsOption1, false);
  } catch (const std::length_error& e) {
    wrong(name + ".overrides", e.what());
  }
}

// An invalid date gives an empty string; otherwise the year has four digits and the month two,
// e.g. 2027-09.
QString monthText(year_month_day date) {
  if (!date.ok()) return QString();
  return QString::asprintf("%04d-%02u", static_cast<int>(date.year()),
                           static_cast<unsigned>(date.month()));
}


bool boolAt(const QJsonValue& v, const std::string& field) {
  if (!v.isBool()) wrong(field, "expected true or false");
  return v.toBool();
}

// Non-strings skip parsing and are refused with the same message as text that ParseMonth rejects.
std::chrono::year_month monthAt(const QJsonValue& v, const std::string& field) {
  const auto month = v.isString() ? ParseMonth(v.toString().toStdString()) : std::nullopt;
  if (!month) wrong(field, "expected a month \"YYYY-MM\"");
  return *month;
}

// Keys a terms object may hold: anything else is a mistake to say, not to drop.
void onlyKeys(const QJsonObject& obj, std::initializer_list<const char*> keys,
              const std::string& where) {
  // Each key of the object is compared with the allowed list. The first unknown key throws, with
  // its name appended to the path, e.g. "debts[0] \"Visa\" terms.promo.rte".
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string key = it.key().toStdString();
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
      wrong(where + "." + key, "not a field of debt terms");
  }
}

// Each part of the terms is optional: an absent key leaves that part of DebtTerms
// default-constructed. Within a present part, only the members read through member are required.
// Rate changes are kept in the order given.
DebtTerms termsFrom(const QJsonValue& value, const std::string& at) {
  const QJsonObject t = objectAt(value, at);
  onlyKeys(t, {"rates", "promo", "minimum", "due_day"}, at);
  DebtTerms terms;
  if (t.contains(QLatin1String("rates"))) {
    const QJsonArray rates = arrayAt(t.value(QLatin1String("rates")), at + ".rates");
    for (qsizetype i = 0; i < rates.size(); ++i) {
      const std::string field = at + ".rates[" + std::to_string(i) + "]";
      const QJsonObject r = objectAt(rates[i], field);
      onlyKeys(r, {"from", "rate"}, field);
      terms.rates.push_back({monthAt(member(r, "from", field + "."), field + ".from"),
                             numberAt(member(r, "rate", field + "."), field + ".rate")});
    }
  }
  if (t.contains(QLatin1String("promo"))) {
    const std::string field = at + ".promo";
    const QJsonValue promo = t.value(QLatin1String("promo"));
    // A promotion runs from the start month, so a second one always overlaps the first.
    if (promo.isArray()) wrong(field, "promotions overlap: a debt has one, from the start month");
    const QJsonObject p = objectAt(promo, field);
    onlyKeys(p, {"until", "rate", "deferred"}, field);
    // deferred defaults to false when absent; until and rate are required.
    terms.promo = Promotion{monthAt(member(p, "until", field + "."), field + ".until"),
                            numberAt(member(p, "rate", field + "."), field + ".rate"),
                            p.contains(QLatin1String("deferred"))
                                ? boolAt(p.value(QLatin1String("deferred")), field + ".deferred")
                                : false};
  }
  if (t.contains(QLatin1String("minimum"))) {
    const std::string field = at + ".minimum";
    const QJsonObject m = objectAt(t.value(QLatin1String("minimum")), field);
    onlyKeys(m, {"percent", "floor", "plus_interest"}, field);
    // Only percent is required; floor defaults to 0 and plus_interest to false.
    terms.minimum = PercentMinimum{
        numberAt(member(m, "percent", field + "."), field + ".percent"),
        m.contains(QLatin1String("floor")) ? numberAt(m.value(QLatin1String("floor")), field + ".floor")
                                           : 0.0,
        m.contains(QLatin1String("plus_interest"))
            ? boolAt(m.value(QLatin1String("plus_interest")), field + ".plus_interest")
            : false};
  }
  if (t.contains(QLatin1String("due_day"))) {
    // The day must be whole and within the range tested below: 15 passes, while 15.5 and 0 are
    // refused.
    const double day = numberAt(t.value(QLatin1String("due_day")), at + ".due_day");
    if (day != std::floor(day) || day < 1 || day > 31) wrong(at + ".due_day", "expected a day from 1 to 28");
    terms.dueDay = static_cast<int>(day);
  }
  return terms;
}

// The inverse of termsFrom. A part is written only when present, and dueDay only when nonzero.
// Within a present promo or minimum, every member is written, defaults included.
QJsonObject termsJson(const DebtTerms& terms) {
  QJsonObject t;
  if (!terms.rates.empty()) {
    QJsonArray rates;
    for (const RateChange& r : terms.rates)
      rates.append(QJsonObject{{QStringLiteral("from"), QString::fromStdString(MonthText(r.from))},
                               {QStringLiteral("rate"), r.rate}});
    t[QStringLiteral("rates")] = rates;
  }
  if (terms.promo) {
    t[QStringLiteral("promo")] =
        QJsonObject{{QStringLiteral("until"), QString::fromStdString(MonthText(terms.promo->until))},
                    {QStringLiteral("rate"), terms.promo->rate},
                    {QStringLiteral("deferred"), terms.promo->deferred}};
  }
  if (terms.minimum) {
    t[QStringLiteral("minimum")] =
        QJsonObject{{QStringLiteral("percent"), terms.minimum->percent},
                    {QStringLiteral("floor"), terms.minimum->floor},
                    {QStringLiteral("plus_interest"), terms.minimum->plusInterest}};
  }
  if (terms.dueDay != 0) t[QStringLiteral("due_day")] = terms.dueDay;
  return t;
}

// Paths here start at the root key, e.g. "one_off[2].amount", since one-off payments belong to the
// plan and not to a debt.
std::vector<OneOffPayment> oneOffFrom(const QJsonValue& value) {
  const QJsonArray list = arrayAt(value, "one_off");
  std::vector<OneOffPayment> payments;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const std::string field = "one_off[" + std::to_string(i) + "]";
    const QJsonObject p = objectAt(list[i], field);
    onlyKeys(p, {"month", "amount"}, field);
    payments.push_back({monthAt(member(p, "month", field + "."), field + ".month"),
                        numberAt(member(p, "amount", field + "."), field + ".amount")});
  }
  return payments;
}

// Writes the payments in stored order, with months as YYYY-MM.
QJsonArray oneOffJson(const std::vector<OneOffPayment>& payments) {
  QJsonArray list;
  for (const OneOffPayment& p : payments)
    list.append(QJsonObject{{QStringLiteral("month"), QString::fromStdString(MonthText(p.month))},
                            {QStringLiteral("amount"), p.amount}});
  return list;
}

// Builds the prefix for a debt's field: debt 2 named Visa gives `debts[2] "Visa" `, whose trailing
// space lets the field name follow. A negative index, used for problems not tied to a debt, gives
// an empty prefix.
std::string debtField(const Cinfo& info, int debt) {
  if (debt < 0) return "";
  return "debts[" + std::to_string(debt) + "] \"" +
         info.GetDebt(static_cast<int16_t>(debt), Cinfo::kDebtName).text() + "\" ";
}

// Terms that cannot be computed are refused, naming the debt and the field; so is a percentage
// minimum whose stored payment is not its start month's minimum.
void checkTerms(const Cinfo& info) {
  // CheckTerms reports one problem at most. Its field stands alone when it names no debt.
  if (const auto problem = info.CheckTerms()) {
    const std::string field = problem->debt < 0 ? problem->field : debtField(info, problem->debt) + problem->field;
    wrong(field, problem->message);
  }
  for (int16_t d = 0; d < info.GetDebtCount(); ++d) {
    if (!info.GetDebtTerms(d).minimum) continue;
    const double wanted = StartMinimum(info, d);
    // Payments are stored negative, so the stored amount is negated before it is compared with
    // StartMinimum.
    const double stored = -info.GetDebt(d, Cinfo::kDebtPayment).number();
    // The tolerance is one cent plus a little slack for rounding, and the negated test also
    // refuses NaN. With wanted 25.00, stored 25.004 passes and 25.02 fails.
    if (!(std::fabs(stored - wanted) <= 0.01 + 1e-9)) {
      char text[96];
      std::snprintf(text, sizeof text, "%.2f is not the start month's percentage minimum %.2f",
                    stored, wanted);
      wrong(debtField(info, d) + "payment", text);
    }
  }
}

}  // namespace

// Parses in a fixed order (start, income, plan1, plan2, debts, one_off) and stops at the first
// error. Unknown keys at the root and in a debt are ignored, unlike inside terms. The record is
// returned only after checkTerms passes.
Cinfo planFromJson(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  // A syntax error is reported with the byte offset and message that Qt gives.
  if (error.error != QJsonParseError::NoError) {
    throw PlanJsonError("not JSON at offset " + std::to_string(error.offset) + ": " +
                        error.errorString().toStdString());
  }
  if (!doc.isObject()) throw PlanJsonError("plan: expected an object");
  const QJsonObject root = doc.object();

  Cinfo info;
  info.SetStartDate(startFrom(member(root, "start", "")));
  info.SetIncome(numberAt(member(root, "income", ""), "income"));
  readAttackPlan(root, "plan1", true, info);
  readAttackPlan(root, "plan2", false, info);
  const QJsonArray debts = arrayAt(member(root, "debts", ""), "debts");
  // The count is checked before any debt is added, so the message gives both the limit and the
  // count found.
  if (debts.size() > kMaxDebts) {
    wrong("debts", "a plan holds at most " + std::to_string(kMaxDebts) +
                       " debts, as its file does; this one has " + std::to_string(debts.size()));
  }
  for (qsizetype i = 0; i < debts.size(); ++i) {
    const std::string field = "debts[" + std::to_string(i) + "]";
    const QJsonObject d = objectAt(debts[i], field);
    const QJsonValue name = member(d, "name", field + ".");
    // The name must be JSON text; a number or null is refused rather than converted.
    if (!name.isString()) wrong(field + ".name", "expected a text");
    const double balance = numberAt(member(d, "balance", field + "."), field + ".balance");
    const double payment = numberAt(member(d, "payment", field + "."), field + ".payment");
    const double rate = numberAt(member(d, "rate", field + "."), field + ".rate");
    try {
      info.AddDebt(name.toString().toStdString(), balance, payment, rate);
    } catch (const std::length_error& e) {
      wrong("debts", e.what());
    }
    if (d.contains(QLatin1String("terms"))) {
      info.SetDebtTerms(static_cast<int16_t>(i), termsFrom(d.value(QLatin1String("terms")),
                                                           field + " \"" + name.toString().toStdString() + "\" terms"));
    }
  }
  // one_off is optional; when it is absent, SetOneOff is not called.
  if (root.contains(QLatin1String("one_off"))) info.SetOneOff(oneOffFrom(root.value(QLatin1String("one_off"))));
  checkTerms(info);
  return info;
}

// Writes the root keys that planFromJson reads. An invalid start date is written as JSON null.
QJsonObject planToJson(const Cinfo& info) {
  QJsonObject root;
  const year_month_day start = info.GetStartDate();
  root[QStringLiteral("start")] = start.ok() ? QJsonValue(monthText(start)) : QJsonValue();
  root[QStringLiteral("income")] = info.GetIncome();
  for (bool IsOption1 : {true, false}) {
    QJsonObject p;
    // Base and growth are read at position 0 with their own selectors.
    p[QStringLiteral("base")] = info.GetFM(0, Cinfo::kFMBase, IsOption1).number();
    p[QStringLiteral("growth")] = info.GetFM(0, Cinfo::kFMGrowth, IsOption1).number();
    // GetFMIndex answers [-1] both for no override and for one override at month -1.
    const std::vector<int16_t> months = info.GetFMIndex(IsOption1);
    // The overrides are left empty only when the index is exactly [-1] and IsFMOverride(-1) is
    // nonzero. Otherwise each position i is written as [month, amount].
    const bool none = months == std::vector<int16_t>{-1} && info.IsFMOverride(-1, IsOption1) != 0;
    QJsonArray overrides;
    for (size_t i = 0; !none && i < months.size(); ++i) {
      const auto at = static_cast<int16_t>(i);
      overrides.append(QJsonArray{info.GetFM(at, Cinfo::kFMMonth, IsOption1).number(),
                                  info.GetFM(at, Cinfo::kFMAmount, IsOption1).number()});
    }
    p[QStringLiteral("overrides")] = overrides;
    root[IsOption1 ? QStringLiteral("plan1") : QStringLiteral("plan2")] = p;
  }
  QJsonArray debts;
  for (int16_t i = 0; i < info.GetDebtCount(); ++i) {
    QJsonObject debt{
        {QStringLiteral("name"), QString::fromStdString(info.GetDebt(i, Cinfo::kDebtName).text())},
        {QStringLiteral("balance"), info.GetDebt(i, Cinfo::kDebtBalance).number()},
        {QStringLiteral("payment"), info.GetDebt(i, Cinfo::kDebtPayment).number()},
        {QStringLiteral("rate"), info.GetDebt(i, Cinfo::kDebtRate).number()}};
    // Only debts with terms carry the key, so a plan without terms reads as it always did.
    if (!info.GetDebtTerms(i).empty()) debt[QStringLiteral("terms")] = termsJson(info.GetDebtTerms(i));
    debts.append(debt);
  }
  root[QStringLiteral("debts")] = debts;
  if (!info.GetOneOff().empty()) root[QStringLiteral("one_off")] = oneOffJson(info.GetOneOff());
  return root;
}

}  // namespace torvane

namespace torvane {

// Lists only the debts that have terms, by name and in record order. one_off is added only when it
// is nonempty, while debts is always present, possibly empty, because termsFromJson requires it.
QJsonObject termsToJson(const Cinfo& info) {
  QJsonArray debts;
  for (int16_t i = 0; i < info.GetDebtCount(); ++i) {
    if (info.GetDebtTerms(i).empty()) continue;
    debts.append(QJsonObject{
        {QStringLiteral("name"), QString::fromStdString(info.GetDebt(i, Cinfo::kDebtName).text())},
        {QStringLiteral("terms"), termsJson(info.GetDebtTerms(i))}});
  }
  QJsonObject root{{QStringLiteral("debts"), debts}};
  if (!info.GetOneOff().empty()) root[QStringLiteral("one_off")] = oneOffJson(info.GetOneOff());
  return root;
}

// All entries are matched and parsed first and applied only after every one passes, so a bad entry
// throws before any debt's terms change. one_off and checkTerms come afterwards, and a failure
// there can leave the new terms already set.
void termsFromJson(const QByteArray& json, Cinfo& info) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) {
    throw PlanJsonError("not JSON at offset " + std::to_string(error.offset) + ": " +
                        error.errorString().toStdString());
  }
  if (!doc.isObject()) throw PlanJsonError("terms: expected an object");
  const QJsonObject root = doc.object();
  const QJsonArray debts = arrayAt(member(root, "debts", ""), "debts");
  // taken marks the debts already given terms, so two entries of the same name go to two different
  // debts. With two debts named "Visa", a third "Visa" entry is refused.
  std::vector<bool> taken(static_cast<size_t>(info.GetDebtCount()), false);
  std::vector<std::pair<int16_t, DebtTerms>> found;
  for (qsizetype i = 0; i < debts.size(); ++i) {
    const std::string field = "debts[" + std::to_string(i) + "]";
    const QJsonObject d = objectAt(debts[i], field);
    const QJsonValue name = member(d, "name", field + ".");
    if (!name.isString()) wrong(field + ".name", "expected a text");
    const std::string wanted = name.toString().toStdString();
    // By name, the first debt of that name not yet given terms: the plan file may have been
    // saved by a build that keeps no terms and moved its debts.
    int16_t at = -1;
    for (int16_t p = 0; p < info.GetDebtCount() && at < 0; ++p)
      if (!taken[static_cast<size_t>(p)] && info.GetDebt(p, Cinfo::kDebtName).text() == wanted) at = p;
    if (at < 0) wrong(field + ".name", "the plan has no debt \"" + wanted + "\" for these terms");
    taken[static_cast<size_t>(at)] = true;
    found.emplace_back(at, termsFrom(member(d, "terms", field + "."), field + " \"" + wanted + "\" terms"));
  }
  for (auto& [at, terms] : found) info.SetDebtTerms(at, std::move(terms));
  if (root.contains(QLatin1String("one_off"))) info.SetOneOff(oneOffFrom(root.value(QLatin1String("one_off"))));
  checkTerms(info);
}

}  // namespace torvane
