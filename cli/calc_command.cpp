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

int runCalc(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("what to compute is missing");
  const auto code = kCodes.find(args[0]);
  if (code == kCodes.end()) throw UsageError("cannot compute \"" + args[0] + "\"");

  std::map<std::string, double> values = {
      {"--pv", 0}, {"--payment", 0}, {"--rate", 0}, {"--months", 0}, {"--future", 0}};
  for (size_t i = 1; i < args.size(); i += 2) {
    const auto option = values.find(args[i]);
    if (option == values.end()) throw UsageError("unknown option \"" + args[i] + "\"");
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    const std::optional<double> v = parseNumber(args[i + 1]);
    if (!v || !std::isfinite(*v))
      throw UsageError(args[i] + ": \"" + args[i + 1] + "\" is not a number");
    option->second = *v;
  }
  const double months = values["--months"];
  if (months != std::floor(months) || months < -32768 || months > 32767) {
    throw UsageError("--months must be a whole number from -32768 to 32767");
  }

  // The rate is given in per cent, as the calculator window takes it.
  const Value result =
      Ccalc().FinCalc(code->second, values["--pv"], values["--payment"], values["--rate"] / 100,
                      static_cast<int16_t>(months), values["--future"]);
  if (result.isNumber()) {
    std::printf("%.17g\n", result.number());
    return 0;
  }
  std::fprintf(stderr, "%s\n", result.text().c_str());
  return 1;
}
