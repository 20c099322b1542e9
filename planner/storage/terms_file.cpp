/*
 * Reads and writes the sealed terms file beside a plan file. Writing turns the record's terms into
 * compact JSON through termsToJson, seals it as one line under key number 1 with the key in force,
 * and stores it with PlanFile::replace. Reading reverses these steps and hands the JSON to
 * termsFromJson.
 */
#include "planner/storage/terms_file.h"

#include <QJsonDocument>

#include "planner/storage/line_seal.h"
#include "planner/storage/plan_file.h"
#include "planner/storage/plan_json.h"
#include "planner/storage/seal_key.h"

namespace torvane {

namespace fs = std::filesystem;

namespace {

// A key number no plan-file line uses.
constexpr int16_t kTermsKey = 1;

}  // namespace

fs::path termsFilePath(const fs::path& planFile) {
  // The suffix is appended to the whole name, so "debts.plan" gives "debts.plan.terms".
  return fs::path(planFile.string() + ".terms");
}

bool readTermsFile(Cinfo& info, const fs::path& planFile, std::string& why) {
  const fs::path file = termsFilePath(planFile);
  std::error_code ec;
  // symlink_status looks at the link itself, so only the absence of the name itself means there
  // are no terms.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return true;
  const auto fail = [&](const std::string& what) {
    why = file.string() + ": " + what;
    return false;
  };
  std::string bytes;
  if (!PlanFile::readWhole(file, bytes, why)) return fail(why);
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  const auto key = sealKeySetting(&why);
  if (!key) return fail(why);
  const std::string json = Cencrypt(*key).DecryptCRC(bytes, kTermsKey);
  // An empty result from DecryptCRC is taken as a failed seal.
  if (json.empty()) return fail("damaged: the debt terms fail their seal");
  try {
    termsFromJson(QByteArray::fromStdString(json), info);
  } catch (const PlanJsonError& e) {
    return fail(e.what());
  }
  return true;
}

bool writeTermsFile(const Cinfo& info, const fs::path& planFile, std::string* why) {
  // With no terms, nothing is written and an existing terms file is left in place; removing it is
  // removeTermsFile's job.
  if (!info.HasTerms()) return true;
  const auto key = sealKeySetting(why);
  if (!key) return false;
  const QByteArray json = QJsonDocument(termsToJson(info)).toJson(QJsonDocument::Compact);
  const std::string line = Cencrypt(*key).EncryptCRC(json.toStdString(), kTermsKey) + "\r\n";
  return PlanFile::replace(termsFilePath(planFile), line, why);
}

bool removeTermsFile(const fs::path& planFile, std::string* why) {
  std::error_code ec;
  // Removing a name that does not exist raises no error, so a missing file counts as removed.
  fs::remove(termsFilePath(planFile), ec);
  if (ec && why != nullptr) *why = termsFilePath(planFile).string() + ": " + ec.message();
  return !ec;
}

}  // namespace torvane
