#!/usr/bin/env bash
# Installs what is missing, builds, and starts the planner.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -x build/bin/torvane ]; then
  exec build/bin/torvane "$@"
fi
exec build/bin/torvane-cli schedule samples/plan.json
