#include "cli/plan_commands.h"

#include <termios.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "planner/core/plan_record.h"
#include "planner/storage/backups.h"
#include "planner/storage/data_folder.h"
#include "planner/storage/password.h"
#include "planner/storage/plan_file.h"
#include "planner/storage/plan_json.h"

using namespace torvane;

namespace fs = std::filesystem;

namespace {

// The named plan file, or the planner's own; empty (and the reason) when there is none.
fs::path planFileArgument(const std::vector<std::string>& rest, std::string& why) {
  if (rest.size() > 1) throw UsageError("one plan file only");
  if (!rest.empty()) return rest.front();
  return planFilePath(&why);
}

// One line of standard input, not echoed when it is a terminal; nothing at its end.
std::optional<std::string> readPassword() {
  // Quiet before the prompt shows, so nothing typed after it is echoed.
  termios saved{};
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::fputs("Password: ", stderr);
  std::fflush(stderr);
  std::string line;
  const bool got = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
  }
  if (!got) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Three tries, as the planner gives at start-up.
bool unlock(const Cinfo& info) {
  if (!info.ReqPW()) return true;
  for (int failures = 1; failures <= 3; ++failures) {
    const auto typed = readPassword();
    if (!typed) return false;
    if (CheckPW(info, *typed)) return true;
    std::fprintf(stderr, "Incorrect password\n%d of 3 tries\n", failures);
  }
  return false;
}

// Reads a plan file that must exist, read whole and not be cut short, and asks for its password.
std::optional<Cinfo> openPlan(const fs::path& file, std::string& why) {
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) {
    why = "no plan file at " + file.string();
    return std::nullopt;
  }
  Cinfo info;
  const PlanFileReading r = PlanFile::read(info, file);
  if ((r.result != -1 && r.result != -2) || r.cut) {
    why = describeReading(file, r);
    return std::nullopt;
  }
  if (!unlock(info)) {
    why = file.string() + ": wrong password";
    return std::nullopt;
  }
  return info;
}

// The engine walks the overrides in stored order, and a plan file keeps them as written: by hand
// or by an older version, in any order or before the start month. Sorted as the windows keep them.
bool sortOverrides(Cinfo& plan, std::string& why) {
  for (const bool IsOption1 : {true, false}) {
    const std::vector<int16_t> months = plan.GetFMIndex(IsOption1);
    // GetFMIndex answers [-1] both for no override and for one override at month -1.
    if (months == std::vector<int16_t>{-1} && plan.IsFMOverride(-1, IsOption1) < 0) continue;
    const auto before = std::find_if(months.begin(), months.end(), [](int16_t m) { return m < 0; });
    if (before != months.end()) {
      why = std::string(IsOption1 ? "Plan 1" : "Plan 2") + " has Attack Money for month index " +
            std::to_string(*before) + ", before the start month";
      return false;
    }
    // Adding an entry again with sorting asked for sorts the list.
    if (!std::is_sorted(months.begin(), months.end()))
      plan.AddFM(months.front(), plan.GetFM(0, Cinfo::kFMAmount, IsOption1).number(), IsOption1,
                 true);
  }
  return true;
}

bool looksLikeJson(const QByteArray& bytes) {
  const QByteArray start = bytes.trimmed();
  return !start.isEmpty() && start.front() == '{';
}

}  // namespace

int runImport(const Arguments& arguments) {
  const std::vector<std::string>& args = arguments.words;
  if (args.empty()) throw UsageError("the JSON plan is missing");
  std::string why;
  const fs::path file = planFileArgument({args.begin() + 1, args.end()}, why);
  if (file.empty()) return failJson(why);

  std::string json;
  if (!PlanFile::readWhole(args.front(), json, why)) return failJson(args.front() + ": " + why);
  Cinfo plan;
  try {
    plan = planFromJson(QByteArray::fromStdString(json));
  } catch (const PlanJsonError& e) {
    return failJson(args.front() + ": " + e.what());
  }

  // A locked plan is replaced only by someone who can open it, and it stays locked.
  std::error_code ec;
  if (fs::exists(file, ec)) {
    Cinfo old;
    PlanFile::read(old, file);
    if (old.ReqPW()) {
      if (!unlock(old)) return failJson(file.string() + ": wrong password");
      SetPW(plan, old.GetPW());
    }
  }
  // The planner's own plan is kept as a backup first, as the planner keeps it on saving.
  if (args.size() == 1 && !Backups(file).keep(&why) && !why.empty())
    return failJson("the plan was not replaced: no backup could be kept: " + why);
  if (!SaveInfo(plan, file, &why)) return failJson(why);
  return 0;
}

int runExport(const Arguments& args) {
  std::string why;
  const fs::path file = planFileArgument(args.words, why);
  if (file.empty()) return failJson(why);
  const auto plan = openPlan(file, why);
  if (!plan) return failJson(why);
  std::printf("%s", QJsonDocument(planToJson(*plan)).toJson(QJsonDocument::Indented).constData());
  return 0;
}

int runCheck(const Arguments& args) {
  std::string why;
  const fs::path file = planFileArgument(args.words, why);
  if (file.empty()) return failJson(why);
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) {
    std::printf("%s: no such file\n", file.string().c_str());
    return 1;
  }
  Cinfo info;
  const PlanFileReading r = PlanFile::read(info, file);
  if ((r.result != -1 && r.result != -2) || r.cut) {
    std::printf("%s\n", describeReading(file, r).c_str());
    return 1;
  }
  std::printf("%s: sound, %d debt%s%s%s\n", file.string().c_str(), info.GetDebtCount(),
              info.GetDebtCount() == 1 ? "" : "s", r.result == -2 ? ", no plan set up yet" : "",
              info.ReqPW() ? ", locked" : "");
  return 0;
}

std::optional<Cinfo> readPlanArgument(const std::string& path, std::string& why) {
  std::string bytes;
  if (!PlanFile::readWhole(path, bytes, why)) {
    why = path + ": " + why;
    return std::nullopt;
  }
  const QByteArray given = QByteArray::fromStdString(bytes);
  if (looksLikeJson(given)) {
    try {
      return planFromJson(given);
    } catch (const PlanJsonError& e) {
      why = path + ": " + e.what();
      return std::nullopt;
    }
  }
  auto plan = openPlan(path, why);
  if (plan && !plan->GetStartDate().ok()) {
    why = path + ": the plan has no start month";
    return std::nullopt;
  }
  if (plan && !sortOverrides(*plan, why)) {
    why = path + ": " + why;
    return std::nullopt;
  }
  return plan;
}
