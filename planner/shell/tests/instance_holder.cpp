// Takes the lock named on the command line, says so, and waits to be killed.
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>

#include "planner/shell/single_instance.h"

using namespace torvane;

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  SingleInstance instance(QString::fromLocal8Bit(argv[1]));
  if (!instance.acquire()) return 1;
  std::puts("locked");
  std::fflush(stdout);
  for (;;) ::pause();
}
