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
#include <map>
#include <string>

#include "cli/commands.h"
#include "cli/plan_commands.h"
#include "planner/core/payment_replay.h"
#include "planner/core/plan_record.h"
#include "planner/core/rounding.h"
#include "planner/core/schedule_csv.h"
#include "planner/core/snowball.h"
#include "planner/core/terms_model.h"
#include "planner/core/timeline.h"
#include "planner/regional/regional.h"
#include "planner/storage/data_folder.h"
#include "planner/storage/output_file.h"
#include "planner/storage/payment_log.h"
#include "planner/storage/plan_file.h"
#include "planner/storage/plan_json.h"

using namespace torvane;

namespace fs = std::filesystem;

namespace {

// The options a command takes, each with its value, and the words that are not options.
struct Arguments {
  // Each option keeps only its last value, because parse overwrites the map entry when an option
  // is repeated.
  std::map<std::string, std::string> options;
  std::vector<std::string> words;

  // Answers an empty string both when the option is absent and when it was given an empty value.
  // Callers that must tell these apart check options.count, as fileOption does.
  std::string option(const std::string& name) const {
    const auto found = options.find(name);
    return found == options.end() ? std::string() : found->second;
  }
};

// Every argument starting with "--" must be among the known names, and it always takes the next
// argument as its value, even when that one also starts with "--". For example, "--db --note x"
// stores "--note" as the --db value and keeps "x" as a word. All other arguments are words, kept
// in order.
Arguments parse(const std::vector<std::string>& args, std::initializer_list<const char*> known) {
  Arguments parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    if (!args[i].starts_with("--")) {
      parsed.words.push_back(args[i]);
      continue;
    }
    // An unknown name is refused before its value is looked at.
    if (std::find(known.begin(), known.end(), args[i]) == known.end())
      throw UsageError("unknown option \"" + args[i] + "\"");
    // An option given as the last argument has no value to take.
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    parsed.options[args[i]] = args[i + 1];
    ++i;
  }
  return parsed;
}

// The value of a file option; an option given with an empty name is refused rather than taken
// to mean the planner's own file.
std::string fileOption(const Arguments& a, const std::string& name) {
  // count is what separates "--db ''" from no --db at all, since option() answers "" for both.
  if (a.options.count(name) && a.option(name).empty()) throw UsageError(name + " needs a file name");
  return a.option(name);
}

// --db FILE, or the log beside the planner's plan.
fs::path logPath(const Arguments& a, std::string& why) {
  const std::string given = fileOption(a, "--db");
  // Callers treat an empty path as failure and report why, which paymentLogPath is given to fill.
  return given.empty() ? paymentLogPath(&why) : fs::path(given);
}

// The plan payments are checked against: --plan-file, or the planner's own.
std::optional<Cinfo> planForLog(const Arguments& a, std::string& why) {
  std::string path = fileOption(a, "--plan-file");
  // With no --plan-file, the planner's plan file is used. An empty path from planFilePath ends
  // here, with why as that call left it.
  if (path.empty()) {
    const fs::path own = planFilePath(&why);
    if (own.empty()) return std::nullopt;
    path = own.string();
  }
  // readPlanArgument takes either a JSON plan or a plan file, and may ask for a password.
  return readPlanArgument(path, why);
}

// A name two debts of the plan share: payments for it could belong to either. Empty when none.
std::optional<std::string> sharedName(const Cinfo& plan) {
  // Returns as soon as a name is seen the second time, so the first repeat in debt order wins. For
  // debts A, B, A it returns "A" at d = 2.
  std::map<std::string, int> count;
  for (int16_t d = 0; d < plan.GetDebtCount(); ++d)
    if (++count[plan.GetDebt(d, Cinfo::kDebtName).text()] == 2)
      return plan.GetDebt(d, Cinfo::kDebtName).text();
  return std::nullopt;
}

std::string ambiguous(const std::string& name) {
  return "the plan holds more than one debt named \"" + name +
         "\": their payments cannot be told apart; rename one first";
}

// One payment as typed, checked against the plan; empty when sound, else what is wrong.
std::string checkPayment(const Cinfo& plan, int lastMonth, const std::string& debt,
                         const std::string& month, const std::string& amount, PaymentEntry& out) {
  // Counts exact, case-sensitive matches, so a missing name and a duplicated name can be reported
  // differently.
  int named = 0;
  for (int16_t d = 0; d < plan.GetDebtCount(); ++d)
    named += plan.GetDebt(d, Cinfo::kDebtName).text() == debt;
  if (named == 0) return "no debt named \"" + debt + "\" in the plan";
  if (named > 1)
    return "the plan holds " + std::to_string(named) + " debts named \"" + debt +
           "\": rename one so that its payments can be told apart";
  // The index counts months from the plan's start month, which is 0. nullopt means the text is not
  // a YYYY-MM month.
  const auto index = MonthIndex(plan.GetStartDate(), month);
  if (!index) return "\"" + month + "\" is not a month (YYYY-MM)";
  if (*index < 0)
    return month + " is before the plan's start (" + MonthKey(plan.GetStartDate(), 0) + ")";
  // lastMonth is inclusive: a payment in the plan's final month is accepted.
  if (*index > lastMonth)
    return month + " is after the plan's end (" + MonthKey(plan.GetStartDate(), lastMonth) + ")";
  // Plain decimal text, read without locale (scripts type "1234.56").
  static const Regional plain("en_US");
  // Built once on the first call and kept for later calls.
  const std::optional<int64_t> cents = plain.readCents(amount);
  if (!cents) return "\"" + amount + "\" is not an amount";
  // Zero is allowed; only negative amounts are refused.
  if (*cents < 0) return "an amount cannot be below 0";
  if (*cents > kMaxPaymentCents) return "\"" + amount + "\" is too large an amount";
  // out is written only once every check has passed; on any failure it is left as it was.
  out.debt = debt;
  out.month = month;
  out.cents = *cents;
  return {};
}

// One record of a CSV and the line it starts on.
struct CsvRecord {
  // The 1-based line on which the record starts. It stays the same even when quoted line breaks
  // carry the record over several lines.
  int line = 1;
  // Starts with one empty field so characters can always be appended to fields.back(); each comma
  // adds another field.
  std::vector<std::string> fields{1};
};

// The records of a CSV as spreadsheets write them: "a, b" quoted, "" for a quote inside, and
// line breaks inside quotes. Blank lines are left out. Throws with the line of a quote left open.
std::vector<CsvRecord> csvRecords(std::string_view text, const std::string& path) {
  // Example: `a,"b ""c"""` followed by a newline gives the fields a and b "c". A quote opens a
  // quoted field only while the field is still empty. After a closing quote, further characters
  // join the same field, so `"ab"c` reads as abc.
  std::vector<CsvRecord> records;
  CsvRecord record;
  bool quoted = false;
  int line = 1;
  // A record holding one empty field is a blank line and is dropped, while a line of only ","
  // keeps two empty fields. The next record starts on the current line count.
  const auto finish = [&] {
    if (record.fields.size() > 1 || !record.fields.front().empty()) records.push_back(record);
    record = CsvRecord{line};
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // Counted before the quote state is checked, so newlines inside quotes still advance the count
    // and later records report their true line.
    if (ch == '\n') ++line;
    if (quoted) {
      // Inside quotes, "" stands for one quote character.
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        record.fields.back() += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        record.fields.back() += ch;
      }
    } else if (ch == '"' && record.fields.back().empty()) {
      quoted = true;
    } else if (ch == ',') {
      record.fields.emplace_back();
    } else if (ch == '\n' || (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (ch == '\r') ++i, ++line;
      finish();
    } else {
      record.fields.back() += ch;
    }
  }
  // The error names the line on which the unfinished record began.
  if (quoted)
    throw std::runtime_error(path + ": line " + std::to_string(record.line) +
                             ": a quote opened here is never closed");
  // Keeps a last record that has no line break after it; an empty trailing record is dropped by
  // finish.
  finish();
  return records;
}

// Every row of the CSV, or the first wrong row's reason and nothing.
std::vector<PaymentEntry> readCsv(const std::string& path, const Cinfo& plan, int lastMonth) {
  std::string text, why;
  // The read is capped at kMaxPaymentCsvBytes; any failure reason arrives in why.
  if (!PlanFile::readWhole(path, text, why, kMaxPaymentCsvBytes))
    throw std::runtime_error(path + ": " + why);
  if (text.empty()) throw std::runtime_error(path + ": the file is empty");
  // A leading UTF-8 byte-order mark is dropped so the header can compare equal.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  const std::vector<CsvRecord> records = csvRecords(text, path);
  const std::vector<std::string> header{"debt", "month", "amount"};
  if (records.empty() || records.front().line != 1 || records.front().fields != header)
    throw std::runtime_error(path + ": line 1: the header must be \"debt,month,amount\"");
  std::vector<PaymentEntry> rows;
  // The first bad row throws, so a file with any bad row adds nothing to the log. A file holding
  // only the header yields no rows.
  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& row = records[r];
    const std::string where = path + ": line " + std::to_string(row.line) + ": ";
    if (row.fields.size() != 3)
      throw std::runtime_error(where + "a row holds three fields: debt,month,amount");
    PaymentEntry entry;
    const std::string wrong =
        checkPayment(plan, lastMonth, row.fields[0], row.fields[1], row.fields[2], entry);
    if (!wrong.empty()) throw std::runtime_error(where + wrong);
    rows.push_back(std::move(entry));
  }
  return rows;
}

// Amounts are cents divided by 100, so 123456 prints as 1234.56; entries keep the order of the
// log.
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

// list and remove work on the log alone. add and import first read the plan, check every entry
// against it, and only then write. Option and word errors throw UsageError before any file is
// touched.
int payments(const std::vector<std::string>& args) {
  const Arguments a = parse(args, {"--db", "--plan-file", "--note"});
  if (a.words.empty()) throw UsageError("add, remove, list or import?");
  const std::string& what = a.words.front();
  const std::vector<std::string> rest(a.words.begin() + 1, a.words.end());
  // Counts the words that follow the subcommand.
  const auto expect = [&](size_t count, const char* shape) {
    if (rest.size() != count) throw UsageError(std::string(what) + " takes " + shape);
  };
  if (what != "add" && what != "remove" && what != "list" && what != "import")
    throw UsageError("unknown payments command \"" + what + "\"");
  if (what != "add" && a.options.count("--note")) throw UsageError("--note goes with add only");
  // The result is discarded: this call only refuses an empty --plan-file, whichever subcommand is
  // given.
  fileOption(a, "--plan-file");

  std::string why;
  const fs::path file = logPath(a, why);
  if (file.empty()) return failJson(why);
  if (what == "list") {
    expect(0, "nothing more");
    // Prints the whole log as one compact JSON array, without reading a plan.
    std::printf("%s\n", QJsonDocument(listJson(ReadPaymentLog(file))).toJson(QJsonDocument::Compact).constData());
    return 0;
  }
  if (what == "remove") {
    expect(2, "DEBT YYYY-MM");
    // With no plan read, only the month's shape is checked against a fixed base. An earlier month
    // yields a negative index, which still counts as valid here.
    if (!MonthIndex(std::chrono::year{2000} / 1 / 1, rest[1]))
      return failJson("\"" + rest[1] + "\" is not a month (YYYY-MM)");
    std::error_code ec;
    // When the log file does not exist, nothing is removed and no PaymentLog is made; this case
    // and a remove that finds no entry both exit 1.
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
    // LastPlanMonth can throw PlanError, which becomes a JSON failure here.
    lastMonth = LastPlanMonth(*plan);
  } catch (const PlanError& e) {
    return failJson(e.what());
  }
  std::vector<PaymentEntry> entries;
  if (what == "add") {
    PaymentEntry entry;
    const std::string wrong = checkPayment(*plan, lastMonth, rest[0], rest[1], rest[2], entry);
    if (!wrong.empty()) return failJson(wrong);
    // The note stays empty when --note is not given.
    entry.note = a.option("--note");
    entries.push_back(std::move(entry));
  } else {
    try {
      // readCsv throws runtime_error carrying the path and the line.
      entries = readCsv(rest[0], *plan, lastMonth);
    } catch (const std::runtime_error& e) {
      return failJson(e.what());
    }
  }
  // Writability is checked before anything is added, and all the entries go in through one addAll
  // call.
  if (!mayWriteOutput(file, why)) return failJson(why);
  PaymentLog(file).addAll(entries);
  return 0;
}

}  // namespace

// Log read and write errors become JSON failures; UsageError still reaches the caller.
int runPayments(const std::vector<std::string>& args) {
  try {
    return payments(args);
  } catch (const PaymentLogError& e) {
    return failJson(e.what());
  }
}

int runProgress(const std::vector<std::string>& args) {
  const Arguments a = parse(args, {"--db", "--plan"});
  if (a.words.size() != 1) throw UsageError("one plan file");
  // Plan 1 is the default; only "1" or "2" is accepted.
  const std::string planNo = a.options.count("--plan") ? a.option("--plan") : "1";
  if (planNo != "1" && planNo != "2") throw UsageError("--plan takes 1 or 2");
  std::string why;
  const std::optional<Cinfo> plan = readPlanArgument(a.words[0], why);
  if (!plan) return failJson(why);
  // Payments are matched to debts by name, so a name shared by two debts is refused before replay.
  if (const auto name = sharedName(*plan)) return failJson(ambiguous(*name));
  const fs::path file = logPath(a, why);
  if (file.empty()) return failJson(why);
  try {
    Cdyninfo dyn;
    ComputePlan(*plan, dyn, planNo == "1");
    // The whole log is read, passed through RecordedFor for this plan, and replayed against the
    // computed schedule.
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
    // planNo.front() - '0' turns "1" into 1 and "2" into 2. A negative through prints as JSON null
    // instead of a month key.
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

// The output is checked for writability before the log is read or a new plan is built. --from must
// fall between the start month and LastPlanMonth, both inclusive.
int runReplan(const std::vector<std::string>& args) {
  const Arguments a = parse(args, {"--db", "--from"});
  if (a.words.size() != 2) throw UsageError("PLAN and OUT");
  if (!a.options.count("--from")) throw UsageError("--from YYYY-MM is missing");
  std::string why;
  const std::optional<Cinfo> plan = readPlanArgument(a.words[0], why);
  if (!plan) return failJson(why);
  if (const auto name = sharedName(*plan)) return failJson(ambiguous(*name));
  const fs::path out = a.words[1];
  if (!mayWriteOutput(out, why)) return failJson(why);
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
    // A .json output is written through QSaveFile, which keeps the old file until commit succeeds.
    // Any other name is written as a plan file by SaveInfo.
    if (out.extension() == ".json") {
      QSaveFile save(QString::fromStdString(out.string()));
      // A plan in any form is private.
      if (!save.open(QIODevice::WriteOnly) ||
          !save.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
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
