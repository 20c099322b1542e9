/*
 * Solves one unknown of a loan from the command line. The single word picks what to solve for and
 * is mapped to the code FinCalc takes; every option is parsed as a whole finite number, and
 * options not given stay 0. --rate is converted from per cent and --months must fit an int16_t. A
 * numeric result is printed with 17 significant digits and exit 0; any other result prints its
 * text on standard error with exit 1.
 */
#include <cmath>
#include <cstdio>
#include <map>

#include "cli/commands.h"
#include "planner/core/snowball.h"

using namespace torvane;

namespace {

const std::map<std::string, int32_t> kCodes = {
    {"pv", 1}, {"payment", 2}, {"rate", 3}, {"months", 4}, {"fv", 5}};

}  // namespace

int runCalc(const Arguments& args) {
  if (args.words.empty()) throw UsageError("what to compute is missing");
  if (args.words.size() > 1) throw UsageError("one value to compute only");
  const auto code = kCodes.find(args.words[0]);
  if (code == kCodes.end()) throw UsageError("cannot compute \"" + args.words[0] + "\"");

  // Keys match the option names as parsed, dashes included, so a given option overwrites its
  // default of 0.
  std::map<std::string, double> values = {
      {"--pv", 0}, {"--payment", 0}, {"--rate", 0}, {"--months", 0}, {"--future", 0}};
  for (const auto& [name, text] : args.options) {
    const std::optional<double> v = parseNumber(text);
    if (!v || !std::isfinite(*v)) throw UsageError(name + ": \"" + text + "\" is not a number");
    values[name] = *v;
  }
  const double months = values["--months"];
  // Both a fraction such as 12.5 and 40000 are refused here, before the cast to int16_t.
  if (months != std::floor(months) || months < -32768 || months > 32767) {
    throw UsageError("--months must be a whole number from -32768 to 32767");
  }

  // The rate is given in per cent, as the calculator window takes it.
  const Value result =
      Ccalc().FinCalc(code->second, values["--pv"], values["--payment"], values["--rate"] / 100,
                      static_cast<int16_t>(months), values["--future"]);
  if (result.isNumber()) {
    // 17 significant digits are enough for the printed text to read back as the same double.
    std::printf("%.17g\n", result.number());
    return 0;
  }
  std::fprintf(stderr, "%s\n", result.text().c_str());
  return 1;
}
