// payments, progress and replan: the payment log beside a plan, from the command line.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/plan_commands.h"
#include "planner/core/payment_replay.h"
#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"
#include "planner/core/timeline.h"
#include "planner/storage/data_folder.h"
#include "planner/storage/payment_log.h"
#include "planner/storage/plan_file.h"
#include "planner/storage/plan_json.h"

using namespace torvane;

namespace fs = std::filesystem;

namespace {

// --db FILE, or the log beside the planner's plan.
fs::path logPath(const Arguments& a, std::string& why) {
  const std::string given = a.option("--db");
  return given.empty() ? paymentLogPath(&why) : fs::path(given);
}

// The plan payments are checked against: --plan-file, or the planner's own.
std::optional<Cinfo> planForLog(const Arguments& a, std::string& why) {
  std::string path = a.option("--plan-file");
  if (path.empty()) {
    const fs::path own = planFilePath(&why);
    if (own.empty()) return std::nullopt;
    path = own.string();
  }
  return readPlanArgument(path, why);
}

// One payment as typed, checked against the plan; empty when sound, else what is wrong.
std::string checkPayment(const Cinfo& plan, int lastMonth, const std::string& debt,
                         const std::string& month, const std::string& amount, PaymentEntry& out) {
  bool known = false;
  for (int16_t d = 0; d < plan.GetDebtCount() && !known; ++d)
    known = plan.GetDebt(d, Cinfo::kDebtName).text() == debt;
  if (!known) return "no debt named \"" + debt + "\" in the plan";
  const auto index = MonthIndex(plan.GetStartDate(), month);
  if (!index) return "\"" + month + "\" is not a month (YYYY-MM)";
  if (*index < 0)
    return month + " is before the plan's start (" + MonthKey(plan.GetStartDate(), 0) + ")";
  if (*index > lastMonth)
    return month + " is after the plan's end (" + MonthKey(plan.GetStartDate(), lastMonth) + ")";
  const std::optional<double> value = parseNumber(amount);
  if (!value || !std::isfinite(*value)) return "\"" + amount + "\" is not an amount";
  if (*value < 0) return "an amount cannot be below 0";
  if (*value > 1e12) return "\"" + amount + "\" is too large an amount";
  out.debt = debt;
  out.month = month;
  out.cents = std::llround(roundCents(*value) * 100);
  return {};
}

// Fields of one CSV line; quotes as spreadsheets write them ("a, b" and "" for a quote inside).
std::optional<std::vector<std::string>> csvFields(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        fields.back() += ch;
      }
    } else if (ch == '"' && fields.back().empty()) {
      quoted = true;
    } else if (ch == ',') {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

// Every row of the CSV, or the first wrong row's reason and nothing.
std::vector<PaymentEntry> readCsv(const std::string& path, const Cinfo& plan, int lastMonth) {
  std::string text, why;
  if (!PlanFile::readWhole(path, text, why)) throw std::runtime_error(path + ": " + why);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<PaymentEntry> rows;
  size_t start = 0;
  for (int line = 1; start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view content(text.data() + start, end - start);
    start = end + 1;
    if (content.ends_with('\r')) content.remove_suffix(1);
    const std::string where = path + ": line " + std::to_string(line) + ": ";
    if (line == 1) {
      if (content != "debt,month,amount")
        throw std::runtime_error(where + "the header must be \"debt,month,amount\"");
      continue;
    }
    if (content.empty()) continue;
    const auto fields = csvFields(content);
    if (!fields || fields->size() != 3)
      throw std::runtime_error(where + "a row holds three fields: debt,month,amount");
    PaymentEntry entry;
    const std::string wrong = checkPayment(plan, lastMonth, (*fields)[0], (*fields)[1],
                                           (*fields)[2], entry);
    if (!wrong.empty()) throw std::runtime_error(where + wrong);
    rows.push_back(std::move(entry));
  }
  if (start == 0 && text.empty()) throw std::runtime_error(path + ": the file is empty");
  return rows;
}

QJsonArray listJson(const std::vector<PaymentEntry>& log) {
  QJsonArray out;
  for (const PaymentEntry& e : log) {
    out.append(QJsonObject{{QStringLiteral("debt"), QString::fromStdString(e.debt)},
                           {QStringLiteral("month"), QString::fromStdString(e.month)},
                           {QStringLiteral("amount"), static_cast<double>(e.cents) / 100},
                           {QStringLiteral("note"), QString::fromStdString(e.note)},
                           {QStringLiteral("recorded"), QString::fromStdString(e.recorded)}});
  }
  return out;
}

// What the user names as an output is replaced only when it is a regular file or absent.
bool writableOutput(const fs::path& out, std::string& why) {
  std::error_code ec;
  const auto type = fs::status(out, ec).type();
  if (type == fs::file_type::not_found || type == fs::file_type::regular) return true;
  why = out.string() + ": not a regular file";
  return false;
}

int payments(const Arguments& a) {
  if (a.words.empty()) throw UsageError("add, remove, list or import?");
  const std::string& what = a.words.front();
  const std::vector<std::string> rest(a.words.begin() + 1, a.words.end());
  const auto expect = [&](size_t count, const char* shape) {
    if (rest.size() != count) throw UsageError(std::string(what) + " takes " + shape);
  };
  if (what != "add" && what != "remove" && what != "list" && what != "import")
    throw UsageError("unknown payments command \"" + what + "\"");
  if (what != "add" && a.options.count("--note")) throw UsageError("--note goes with add only");

  std::string why;
  const fs::path file = logPath(a, why);
  if (file.empty()) return failJson(why);
  if (what == "list") {
    expect(0, "nothing more");
    std::printf("%s\n", QJsonDocument(listJson(ReadPaymentLog(file))).toJson(QJsonDocument::Compact).constData());
    return 0;
  }
  if (what == "remove") {
    expect(2, "DEBT YYYY-MM");
    if (!MonthIndex(std::chrono::year{2000} / 1 / 1, rest[1]))
      return failJson("\"" + rest[1] + "\" is not a month (YYYY-MM)");
    std::error_code ec;
    if (fs::symlink_status(file, ec).type() == fs::file_type::not_found ||
        !PaymentLog(file).remove(rest[0], rest[1]))
      return failJson("no payment of \"" + rest[0] + "\" in " + rest[1] + " to remove", 1);
    return 0;
  }

  // add and import check what they write against the plan.
  if (what == "add") expect(3, "DEBT YYYY-MM AMOUNT");
  if (what == "import") expect(1, "FILE.csv");
  const std::optional<Cinfo> plan = planForLog(a, why);
  if (!plan) return failJson(why);
  int lastMonth = 0;
  try {
    lastMonth = LastPlanMonth(*plan);
  } catch (const PlanError& e) {
    return failJson(e.what());
  }
  std::vector<PaymentEntry> entries;
  if (what == "add") {
    PaymentEntry entry;
    const std::string wrong = checkPayment(*plan, lastMonth, rest[0], rest[1], rest[2], entry);
    if (!wrong.empty()) return failJson(wrong);
    entry.note = a.option("--note");
    entries.push_back(std::move(entry));
  } else {
    try {
      entries = readCsv(rest[0], *plan, lastMonth);
    } catch (const std::runtime_error& e) {
      return failJson(e.what());
    }
  }
  if (!writableOutput(file, why)) return failJson(why);
  PaymentLog(file).addAll(entries);
  return 0;
}

}  // namespace

int runPayments(const Arguments& args) {
  try {
    return payments(args);
  } catch (const PaymentLogError& e) {
    return failJson(e.what());
  }
}

int runProgress(const Arguments& a) {
  if (a.words.size() != 1) throw UsageError("one plan file");
  const std::string planNo = a.options.count("--plan") ? a.option("--plan") : "1";
  if (planNo != "1" && planNo != "2") throw UsageError("--plan takes 1 or 2");
  std::string why;
  const std::optional<Cinfo> plan = readPlanArgument(a.words[0], why);
  if (!plan) return failJson(why);
  const fs::path file = logPath(a, why);
  if (file.empty()) return failJson(why);
  try {
    Cdyninfo dyn;
    Ccalc().SnowBall(*plan, dyn, planNo == "1");
    const PlanProgress progress = ReplayPayments(*plan, dyn, RecordedFor(*plan, ReadPaymentLog(file)));
    QJsonArray debts;
    for (const DebtProgress& d : progress.debts) {
      debts.append(QJsonObject{
          {QStringLiteral("name"),
           QString::fromStdString(plan->GetDebt(d.position, Cinfo::kDebtName).text())},
          {QStringLiteral("paid"), d.paid},
          {QStringLiteral("planned_paid"), d.plannedPaid},
          {QStringLiteral("balance"), d.balance},
          {QStringLiteral("planned_balance"), d.plannedBalance},
          {QStringLiteral("status"), QLatin1String(StatusText(d.status))}});
    }
    const QJsonObject result{
        {QStringLiteral("plan"), planNo.front() - '0'},
        {QStringLiteral("through"),
         progress.through < 0
             ? QJsonValue()
             : QJsonValue(QString::fromStdString(MonthKey(plan->GetStartDate(), progress.through)))},
        {QStringLiteral("debts"), debts}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
  } catch (const PlanError& e) {
    return failJson(e.what());
  } catch (const PaymentLogError& e) {
    return failJson(e.what());
  }
}

int runReplan(const Arguments& a) {
  if (a.words.size() != 2) throw UsageError("PLAN and OUT");
  if (!a.options.count("--from")) throw UsageError("--from YYYY-MM is missing");
  std::string why;
  const std::optional<Cinfo> plan = readPlanArgument(a.words[0], why);
  if (!plan) return failJson(why);
  const fs::path out = a.words[1];
  if (!writableOutput(out, why)) return failJson(why);
  const fs::path file = logPath(a, why);
  if (file.empty()) return failJson(why);
  try {
    const std::string& fromText = a.option("--from");
    const auto from = MonthIndex(plan->GetStartDate(), fromText);
    if (!from) return failJson("\"" + fromText + "\" is not a month (YYYY-MM)");
    if (*from < 0)
      return failJson(fromText + " is before the plan's start (" +
                      MonthKey(plan->GetStartDate(), 0) + ")");
    const int last = LastPlanMonth(*plan);
    if (*from > last)
      return failJson(fromText + " is after the plan's end (" +
                      MonthKey(plan->GetStartDate(), last) + ")");
    Cinfo next = ReplanFrom(*plan, RecordedFor(*plan, ReadPaymentLog(file)), *from);
    if (out.extension() == ".json") {
      QSaveFile save(QString::fromStdString(out.string()));
      if (!save.open(QIODevice::WriteOnly) ||
          save.write(QJsonDocument(planToJson(next)).toJson(QJsonDocument::Indented)) < 0 ||
          !save.commit())
        return failJson(out.string() + ": " + save.errorString().toStdString());
    } else if (!SaveInfo(next, out, &why)) {
      return failJson(why);
    }
    return 0;
  } catch (const PlanError& e) {
    return failJson(e.what());
  } catch (const PaymentLogError& e) {
    return failJson(e.what());
  }
}
