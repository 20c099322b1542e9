#include "planner/storage/plan_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "planner/storage/file_number.h"
#include "planner/storage/line_seal.h"
#include "planner/storage/output_file.h"
#include "planner/storage/password_hash.h"
#include "planner/storage/seal_key.h"
#include "planner/storage/terms_file.h"
#include "planner/storage/text_encoding.h"

namespace torvane {

namespace fs = std::filesystem;

namespace {
constexpr std::array<const char*, 10> kKeys = {
    "PASS=", "VER=", "SD=", "NET=", "FMB1=", "FMG1=", "FMT1=", "FMB2=", "FMG2=", "FMT2="};
constexpr int kFirstKeyNumber = 10;
// Every save ends the file with "END=" and the number of lines before it, so a file cut at a line
// end is told from a whole one. Files saved with a version of 2.1 or more promise that line;
// older files do not have it.
constexpr std::string_view kClosingKey = "END=";
constexpr double kClosingSince = 2.1;
constexpr const char* kPlanVersion = "2.1";
constexpr const char* kNoPlanVersion = "0.01";

// Line n is sealed under key number n + 10; only a closing line after 236 debts reaches 256,
// which takes the free number 0.
int16_t keyNumber(size_t n) {
  return static_cast<int16_t>((n + kFirstKeyNumber) % 256);
}

std::string closingLine(size_t linesBefore) {
  return std::string(kClosingKey) + std::to_string(linesBefore);
}
constexpr std::string_view kCommaEscape = "~`~";
constexpr const char* kPlaceholderDebt = "n";

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t pos; (pos = text.find(at, start)) != std::string_view::npos; start = pos + 1)
    fields.push_back(text.substr(start, pos - start));
  fields.push_back(text.substr(start));
  return fields;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (size_t pos; (pos = text.find(from, start)) != std::string_view::npos;
       start = pos + from.size())
    out.append(text.substr(start, pos - start)).append(to);
  out.append(text.substr(start));
  return out;
}

std::optional<double> number(std::string_view text) {
  const auto v = readFileNumber(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<int16_t> monthIndex(std::string_view text) {
  const auto v = number(text);
  if (!v || *v != std::floor(*v) || *v < INT16_MIN || *v > INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(*v);
}

// "m/yyyy": a month of one or two digits, "/", a year of four digits.
std::optional<std::chrono::year_month_day> startMonth(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos || slash < 1 || slash > 2 || text.size() != slash + 5)
    return std::nullopt;
  int parts[2] = {0, 0};
  for (size_t k = 0; k < text.size(); ++k) {
    if (k == slash) continue;
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
    int& part = parts[k < slash ? 0 : 1];
    part = part * 10 + (text[k] - '0');
  }
  const std::chrono::year_month_day date{std::chrono::year(parts[1]),
                                         std::chrono::month(static_cast<unsigned>(parts[0])),
                                         std::chrono::day(1)};
  if (!date.ok()) return std::nullopt;
  return date;
}

// Removes ".NAME.XXXXXX" files of ours in `folder` that no save holds: killed saves left them.
void removeLeftTemporaries(const fs::path& folder, const std::string& name) {
  const std::string prefix = "." + name + ".";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string found = entry.path().filename().string();
    if (found.size() != prefix.size() + 6 || !found.starts_with(prefix) ||
        !std::all_of(found.begin() + static_cast<ptrdiff_t>(prefix.size()), found.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

// A value quoted in a reason, cut short (at a character boundary) when long.
std::string quote(std::string_view text) {
  constexpr size_t kShown = 60;
  if (text.size() <= kShown) return "\"" + std::string(text) + "\"";
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + std::string(text.substr(0, cut)) + "...\"";
}
}  // namespace

PlanFileReading PlanFile::readBytes(Cinfo& info, std::string_view bytes) {
  std::optional<Cencrypt> sealer;
  {
    std::string why;
    const auto key = sealKeySetting(&why);
    if (!key) return {-10, 0, {}, why};
    sealer.emplace(*key);
  }
  std::vector<std::string_view> lines = split(bytes, '\n');
  // The last line ends with a line feed too; what follows it is no line.
  if (lines.back().empty()) lines.pop_back();
  for (auto& line : lines)
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const bool closed = !lines.empty() && sealer->DecryptCRC(std::string(lines.back()),
                                                           keyNumber(lines.size() - 1)) ==
                                            closingLine(lines.size() - 1);
  if (closed) lines.pop_back();

  bool noPlanYet = false;
  bool promisesClosing = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    PlanFileReading stop{0, static_cast<int>(n + 1), {}, {}};
    if (n >= kMaxPlanFileLines) {
      stop.result = -10;
      stop.reason = "is past the last key number (a plan file has at most 246 lines)";
      return stop;
    }
    const std::string plain =
        utf8OrWindows1252(sealer->DecryptCRC(std::string(lines[n]), keyNumber(n)));
    if (plain.empty()) {
      stop.result = -10;
      stop.reason = "fails its seal";
      return stop;
    }
    const size_t eq = plain.find('=');
    if (eq == std::string::npos) {
      stop.reason = "the line has no \"=\"";
      return stop;
    }
    // The value is everything after the first "=", so values holding "=" come back whole.
    const std::string key = plain.substr(0, eq + 1);
    const std::string_view value = std::string_view(plain).substr(eq + 1);
    stop.key = key;
    const auto notNumber = [&](std::string_view text) {
      stop.reason = quote(text) + " is not a number";
      return stop;
    };

    if (key == "PASS=") {
      if (isRefusedPasswordHash(std::string(value))) {
        stop.result = -10;
        stop.reason = "holds a password hash this program does not write";
        return stop;
      }
      info.SetStoredPW(std::string(value));
    } else if (key == "VER=") {
      const auto v = number(value);
      if (!v) return notNumber(value);
      if (*v < 2) noPlanYet = true;
      if (*v >= kClosingSince) promisesClosing = true;
    } else if (key == "SD=") {
      // An empty value is a record whose start month was never set.
      if (!value.empty()) {
        const auto date = startMonth(value);
        if (!date) {
          stop.reason = quote(value) + " is not a month/year";
          return stop;
        }
        info.SetStartDate(*date);
      }
    } else if (key == "NET=" || key == "FMB1=" || key == "FMG1=" || key == "FMB2=" ||
               key == "FMG2=") {
      const auto v = number(value);
      if (!v) return notNumber(value);
      if (key == "NET=")
        info.SetIncome(*v);
      else if (key == "FMB1=" || key == "FMB2=")
        info.SetFMbase(*v, key == "FMB1=");
      else
        info.SetFMgrowthFraction(*v, key == "FMG1=");
    } else if (key == "FMT1=" || key == "FMT2=") {
      const bool option1 = key == "FMT1=";
      if (!value.empty()) {
        for (const std::string_view entry : split(value, '~')) {
          const auto fields = split(entry, ',');
          if (fields.size() < 2) {
            stop.reason = "override " + quote(entry) + " is not month,amount";
            return stop;
          }
          const auto month = monthIndex(fields[0]);
          if (!month) {
            stop.reason = quote(fields[0]) + " is not a month index";
            return stop;
          }
          const auto amount = number(fields[1]);
          if (!amount) return notNumber(fields[1]);
          if (info.GetFMCount(option1) == INT16_MAX && info.IsFMOverride(*month, option1) < 0) {
            stop.reason = "more than 32767 overrides";
            return stop;
          }
          info.AddFM(*month, *amount, option1, false);
        }
      }
    }

    if (key[0] == 'D') {
      const auto fields = split(value, ',');
      if (fields.size() < 4) {
        stop.reason = "a debt needs description,balance,payment,rate";
        return stop;
      }
      const auto rate = number(fields[3]);
      if (!rate) return notNumber(fields[3]);
      const auto pay = number(fields[2]);
      if (!pay) return notNumber(fields[2]);
      const auto balance = number(fields[1]);
      if (!balance) return notNumber(fields[1]);
      info.AddDebt(replaceAll(fields[0], kCommaEscape, ","), *balance, *pay, *rate);
    }
  }
  info.MarkSaved();
  PlanFileReading done{static_cast<int16_t>(noPlanYet ? -2 : -1), 0, {}, {}};
  // What a save writes has ten header lines, a debt line and, since 2.1, the closing line.
  const std::string after = "the file ends after line " + std::to_string(lines.size());
  if (closed) return done;
  if (lines.empty())
    done.reason = "the file is empty";
  else if (promisesClosing)
    done.reason = after + ", without the closing line every save writes";
  else if (lines.size() <= kKeys.size())
    done.reason = after + ", before its first debt";
  done.cut = !done.reason.empty();
  return done;
}

bool PlanFile::readWhole(const fs::path& file, std::string& out, std::string& why,
                         size_t limit) {
  const auto fail = [&](const std::string& what) {
    why = what;
    return false;
  };
  const auto cannotRead = [&] { return fail(std::string("cannot read: ") + std::strerror(errno)); };
  // Devices are never opened: opening some of them does something. Checked again once open, and
  // without O_NONBLOCK opening a FIFO put there meanwhile would wait for a writer.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return cannotRead();
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return cannotRead();
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) return cannotRead();
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  const auto tooLarge = [&] {
    return fail("larger than " + std::to_string(limit >> 20) + " MiB" +
                (limit == kMaxPlanFileBytes ? ", far more than any plan" : ""));
  };
  if (static_cast<uintmax_t>(st.st_size) > limit) return tooLarge();
  // One byte more than allowed tells a file that grew since fstat.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cannotRead();
    if (n == 0) break;
    got += static_cast<size_t>(n);
    // Grown since fstat: read on, up to one byte past the limit.
    if (got == out.size() && out.size() <= limit) out.resize(std::min(limit + 1, 2 * out.size()));
  }
  if (got > limit) return tooLarge();
  out.resize(got);
  return true;
}

PlanFileReading PlanFile::read(Cinfo& info, const fs::path& file) {
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) {
    // No file yet: the content of a new plan, so that a first start leads to the interview.
    info.AddDebt(kPlaceholderDebt, 1, 1, 0);
    info.MarkSaved();
    return {-2, 0, {}, {}};
  }
  std::string bytes, why;
  // A file that is there but unreadable is damage, never a new plan that a save would put over it.
  if (!readWhole(file, bytes, why)) return {-10, 0, {}, why};
  PlanFileReading reading = readBytes(info, bytes);
  // Terms that cannot be read make the plan unreadable too: saving it would drop them.
  if (reading.result == -1 && !reading.cut && !readTermsFile(info, file, why)) {
    reading.result = -10;
    reading.reason = why;
  }
  return reading;
}

bool PlanFile::sealedText(Cinfo& info, std::string& out, std::string* why) {
  const auto fail = [&](std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return false;
  };
  const int16_t debts = info.GetDebtCount();
  if (debts > kMaxDebts)
    return fail("A plan file holds at most " + std::to_string(kMaxDebts) +
                " debts; this plan has " + std::to_string(debts) + ".");
  std::string keyWhy;
  const auto key = sealKeySetting(&keyWhy);
  if (!key) return fail(keyWhy);

  // Each value in its file form, refused when it has none (not finite).
  std::vector<std::string> numbers;
  const auto put = [&](double v, const std::string& what) {
    if (!std::isfinite(v)) {
      fail("The " + what + " is not a finite number.");
      return false;
    }
    numbers.push_back(fileNumber(v));
    return true;
  };
  const auto planValue = [&](int32_t field, bool IsOption1) {
    return info.GetFM(0, field, IsOption1).number();
  };
  if (!put(info.GetIncome(), "take-home pay") ||
      !put(planValue(Cinfo::kFMBase, true), "Plan 1 base") ||
      !put(planValue(Cinfo::kFMGrowth, true), "Plan 1 growth") ||
      !put(planValue(Cinfo::kFMBase, false), "Plan 2 base") ||
      !put(planValue(Cinfo::kFMGrowth, false), "Plan 2 growth"))
    return false;
  // "month,amount" entries joined by "~".
  std::string overrides[2];
  for (const bool IsOption1 : {true, false}) {
    std::string& text = overrides[IsOption1 ? 0 : 1];
    for (int16_t i = 0; i < info.GetFMCount(IsOption1); ++i) {
      const auto month = static_cast<int>(info.GetFM(i, Cinfo::kFMMonth, IsOption1).number());
      const double amount = info.GetFM(i, Cinfo::kFMAmount, IsOption1).number();
      if (!put(amount, "amount of the override for month " + std::to_string(month))) return false;
      if (!text.empty()) text += '~';
      text += std::to_string(month) + "," + numbers.back();
    }
  }
  std::vector<std::string> debtLines;
  for (int16_t i = 0; i < debts; ++i) {
    const std::string name = info.GetDebt(i, Cinfo::kDebtName).text();
    const double balance = info.GetDebt(i, Cinfo::kDebtBalance).number();
    const double payment = info.GetDebt(i, Cinfo::kDebtPayment).number();
    const double rate = info.GetDebt(i, Cinfo::kDebtRate).number();
    if (!put(balance, "balance of " + quote(name)) || !put(payment, "payment of " + quote(name)) ||
        !put(rate, "rate of " + quote(name)))
      return false;
    const auto n = numbers.size();
    debtLines.push_back("D" + std::to_string(i) + "=" + replaceAll(name, ",", kCommaEscape) + "," +
                        numbers[n - 3] + "," + numbers[n - 2] + "," + numbers[n - 1]);
  }

  std::string month;
  if (const auto start = info.GetStartDate(); start.ok()) {
    const int year = static_cast<int>(start.year());
    if (year < 0 || year > 9999) return fail("The start year must be 0 to 9999.");
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u/%04d", static_cast<unsigned>(start.month()), year);
    month = buf;
  }

  // A password kept as typed (read from an older file, or libsodium could not hash it when it
  // was set) is stored hashed from now on.
  const std::string password = info.GetPW();
  if (!password.empty() && !isPasswordHash(password)) {
    const auto hash = hashPassword(password);
    if (!hash) return fail("The password could not be protected (out of memory).");
    info.SetStoredPW(*hash);
  }

  const bool noPlanYet =
      debts == 0 || info.GetDebt(0, Cinfo::kDebtName).text() == kPlaceholderDebt;
  const auto& k = kKeys;
  std::vector<std::string> lines = {
      k[0] + info.GetPW(),
      std::string(k[1]) + (noPlanYet ? kNoPlanVersion : kPlanVersion),
      k[2] + month,
      k[3] + numbers[0],
      k[4] + numbers[1],
      k[5] + numbers[2],
      k[6] + overrides[0],
      k[7] + numbers[3],
      k[8] + numbers[4],
      k[9] + overrides[1],
  };
  if (debts == 0) lines.push_back("D0=n,1,1,0");
  lines.insert(lines.end(), debtLines.begin(), debtLines.end());
  lines.push_back(closingLine(lines.size()));

  Cencrypt sealer(*key);
  out.clear();
  for (size_t n = 0; n < lines.size(); ++n)
    out += sealer.EncryptCRC(lines[n], keyNumber(n)) + "\r\n";
  return true;
}

bool PlanFile::write(Cinfo& info, const fs::path& given, std::string* why) {
  std::string text;
  if (!sealedText(info, text, why)) return false;
  // The terms first: a plan with terms is never on disk without them.
  if (!writeTermsFile(info, given, why)) return false;
  if (!replace(given, text, why)) return false;
  if (!info.HasTerms() && !removeTermsFile(given, why)) return false;
  info.MarkSaved();
  return true;
}

bool PlanFile::replace(const fs::path& given, const std::string& text, std::string* why) {
  // A plan file that is a link stays one: the file it points at is replaced.
  std::error_code ec;
  fs::path file = given;
  if (fs::is_symlink(given, ec)) {
    const fs::path target = fs::weakly_canonical(given, ec);
    if (!ec) file = target;
  }
  const auto fail = [&](const std::string& what, int err) {
    if (why != nullptr) *why = what + ": " + std::strerror(err);
    return false;
  };
  if (std::string reason; !mayWriteOutput(file, reason)) {
    if (why != nullptr) *why = given.string() + ": " + reason;
    return false;
  }

  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string tmp = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return fail("Cannot write in " + folder.string(), errno);
  // Held until the rename: a temporary nobody holds was left by a save that was killed.
  const int held = ::dup(fd);
  if (held >= 0) ::flock(held, LOCK_EX | LOCK_NB);
  struct Release {
    int fd;
    ~Release() {
      if (fd >= 0) ::close(fd);
    }
  } release{held};

  const auto abandon = [&](const std::string& what) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(what, err);
  };
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon("Cannot write " + file.string());
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon("Cannot write " + file.string());
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return fail("Cannot write " + file.string(), err);
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return fail("Cannot replace " + file.string(), err);
  }
  // Make the rename itself durable; the new file is complete whether or not this succeeds.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  removeLeftTemporaries(folder, file.filename().string());
  return true;
}

std::string describeReading(const fs::path& file, const PlanFileReading& r) {
  const auto printable = [](const std::string& text) {
    std::string out;
    for (const char ch : text) {
      const auto b = static_cast<unsigned char>(ch);
      if (b >= 0x20 && b != 0x7F) {
        out += ch;
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
        out += escaped;
      }
    }
    return out;
  };
  if (r.cut) return file.string() + ": damaged: " + r.reason;
  if (r.line == 0) return file.string() + ": " + r.reason;
  std::string where = file.string() + ": line " + std::to_string(r.line);
  if (!r.key.empty()) where += " (" + printable(r.key) + ")";
  return where + (r.result == -10 ? " " : " cannot be converted: ") + printable(r.reason);
}

int16_t LoadInfo(Cinfo& info, const fs::path& FileName) {
  return PlanFile::read(info, FileName).result;
}

bool SaveInfo(Cinfo& info, const fs::path& FileName, std::string* why) {
  return PlanFile::write(info, FileName, why);
}

}  // namespace torvane
