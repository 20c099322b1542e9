#!/usr/bin/env bash
# Installs what is missing, builds, and starts the planner. Without a display it shows the
# sample plan's schedule summary through torvane-cli instead.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset), so the planner cannot open; here is the sample plan's schedule summary instead:"
  build/bin/torvane-cli schedule samples/plan.json --csv | awk -F, '
    NR > 1 { if (!($1 in rows)) order[++n] = $1; rows[$1]++; last[$1] = $3 }
    END {
      for (i = 1; i <= n; i++) {
        printf "  %-16s paid off %s after %d payments\n", order[i], last[order[i]], rows[order[i]]
        if (last[order[i]] > free) free = last[order[i]]
      }
      printf "  Debt-free after the payment of %s\n", free
    }'
  exit 0
fi
exec build/bin/torvane "$@"
