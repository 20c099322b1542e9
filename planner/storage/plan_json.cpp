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

#include "planner/storage/plan_file_names.h"

namespace torvane {

namespace {

using namespace std::chrono;

[[noreturn]] void wrong(const std::string& field, const std::string& what) {
  throw PlanJsonError(field + ": " + what);
}

QJsonValue member(const QJsonObject& obj, const char* key, const std::string& where) {
  QJsonValue v = obj.value(QLatin1String(key));
  if (v.isUndefined()) wrong(where + key, "missing");
  return v;
}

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

year_month_day startFrom(const QJsonValue& v) {
  static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})$"));
  const QRegularExpressionMatch m = form.match(v.toString());
  const year_month_day date{year{m.captured(1).toInt()}, month{m.captured(2).toUInt()}, day{1}};
  if (!v.isString() || !m.hasMatch() || !date.ok()) wrong("start", "expected a month \"YYYY-MM\"");
  return date;
}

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
    if (month != std::floor(month) || month < 0 || month > INT16_MAX) {
      wrong(field + "[0]", "expected a whole month index from 0 to 32767");
    }
    entries.emplace_back(static_cast<int16_t>(month), numberAt(pair[1], field + "[1]"));
  }
  // The engine walks overrides in stored order, so they are kept by month, as the windows keep
  // them. A month given twice keeps its last amount.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  try {
    for (const auto& [month, amount] : entries) info.AddFM(month, amount, IsOption1, false);
  } catch (const std::length_error& e) {
    wrong(name + ".overrides", e.what());
  }
}

QString monthText(year_month_day date) {
  if (!date.ok()) return QString();
  return QString::asprintf("%04d-%02u", static_cast<int>(date.year()),
                           static_cast<unsigned>(date.month()));
}

}  // namespace

Cinfo planFromJson(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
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
  if (debts.size() > kMaxDebts) {
    wrong("debts", "a plan holds at most " + std::to_string(kMaxDebts) +
                       " debts, as its file does; this one has " + std::to_string(debts.size()));
  }
  for (qsizetype i = 0; i < debts.size(); ++i) {
    const std::string field = "debts[" + std::to_string(i) + "]";
    const QJsonObject d = objectAt(debts[i], field);
    const QJsonValue name = member(d, "name", field + ".");
    if (!name.isString()) wrong(field + ".name", "expected a text");
    const double balance = numberAt(member(d, "balance", field + "."), field + ".balance");
    const double payment = numberAt(member(d, "payment", field + "."), field + ".payment");
    const double rate = numberAt(member(d, "rate", field + "."), field + ".rate");
    // Payments are recorded by name: two debts of one name would share them.
    const std::string text = name.toString().toStdString();
    if (const int16_t same = debtNamed(info, text); same >= 0)
      wrong(field + ".name", "\"" + text + "\" is the name of debts[" + std::to_string(same) +
                                 "] already; each debt needs a name of its own");
    try {
      info.AddDebt(text, balance, payment, rate);
    } catch (const std::length_error& e) {
      wrong("debts", e.what());
    }
  }
  return info;
}

QJsonObject planToJson(const Cinfo& info) {
  QJsonObject root;
  const year_month_day start = info.GetStartDate();
  root[QStringLiteral("start")] = start.ok() ? QJsonValue(monthText(start)) : QJsonValue();
  root[QStringLiteral("income")] = info.GetIncome();
  for (bool IsOption1 : {true, false}) {
    QJsonObject p;
    p[QStringLiteral("base")] = info.GetFM(0, Cinfo::kFMBase, IsOption1).number();
    p[QStringLiteral("growth")] = info.GetFM(0, Cinfo::kFMGrowth, IsOption1).number();
    // GetFMIndex answers [-1] both for no override and for one override at month -1.
    const std::vector<int16_t> months = info.GetFMIndex(IsOption1);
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
    debts.append(QJsonObject{
        {QStringLiteral("name"), QString::fromStdString(info.GetDebt(i, Cinfo::kDebtName).text())},
        {QStringLiteral("balance"), info.GetDebt(i, Cinfo::kDebtBalance).number()},
        {QStringLiteral("payment"), info.GetDebt(i, Cinfo::kDebtPayment).number()},
        {QStringLiteral("rate"), info.GetDebt(i, Cinfo::kDebtRate).number()}});
  }
  root[QStringLiteral("debts")] = debts;
  return root;
}

}  // namespace torvane
