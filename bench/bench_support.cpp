/*
 * Builds the plans the benchmarks share and a private scratch folder. randomPlan draws every debt
 * from a fixed-seed generator, so equal counts give equal plans; largestPlan is its 236-debt case,
 * and benchPlan loads a stored JSON plan instead. benchFolder makes its folder on the first call,
 * and from then on TMPDIR and XDG_CONFIG_HOME point into it, so it should be called before
 * anything writes temporary files or reads the profile.
 */
#include "bench/bench_support.h"

#include <stdlib.h>

#include <QFile>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "planner/core/financial.h"
#include "planner/core/rounding.h"
#include "planner/storage/plan_json.h"

using namespace torvane;

Cinfo randomPlan(int count) {
  Cinfo info;
  std::mt19937 gen(236);
  std::uniform_real_distribution<double> balance(500, 60000);
  std::uniform_int_distribution<int> basisPoints(0, 2999);
  std::uniform_int_distribution<int> months(12, 360);
  for (int i = 0; i < count; ++i) {
    const double B = roundCents(balance(gen));
    // Basis points 0 to 2999 give annual rates from 0 to 29.99 %, and PMT below gets the monthly
    // rate, rate / 12.
    const double rate = basisPoints(gen) / 10000.0;
    // Rounded up to the cent, so the slowest debt still finishes within 360 months.
    const double M = -std::ceil(-fin::PMT(rate / 12, months(gen), B, 0) * 100) / 100;
    info.AddDebt("debt " + std::to_string(i + 1), B, M, rate);
  }
  info.SetFMbase(250, true);
  info.SetFMgrowth(3, true);
  info.SetStartDate(std::chrono::year{2027} / 1 / 1);
  return info;
}

Cinfo largestPlan() {
  return randomPlan(236);
}

Cinfo benchPlan() {
  QFile file(QStringLiteral(TORVANE_BENCH_DATA "/plan200.json"));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", TORVANE_BENCH_DATA "/plan200.json");
    std::exit(1);
  }
  return planFromJson(file.readAll());
}

namespace {

struct BenchFolder {
  BenchFolder() {
    char pattern[] = "/tmp/vemo-bench-XXXXXX";
    // mkdtemp rewrites the XXXXXX inside the array itself, so the pattern has to be a writable
    // copy rather than a string literal.
    root = ::mkdtemp(pattern);
    std::filesystem::create_directories(root + "/vemo");
    std::ofstream(root + "/vemo/win.ini") << "[windows]\nDevice=Print to PDF,vemo,PDF:\n";
    ::setenv("TMPDIR", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  }
  ~BenchFolder() { std::filesystem::remove_all(root); }
  std::string root;
};

}  // namespace

const std::string& benchFolder() {
  // Built once, on the first call; at program exit its destructor removes the folder and
  // everything in it.
  static BenchFolder folder;
  return folder.root;
}
