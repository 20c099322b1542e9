# Sourced by the install and package tests.
# reaches_window_program VEMO WORK: a command with a window goes to vemo-window, which reads the
# job file (vemo itself does not). It says what is wrong on standard error and then waits in a
# message box (offscreen: there is no display here), where it is stopped.
reaches_window_program() {
  local vemo=$1 work=$2 window
  (exec env -i HOME="$work/home" TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen "$vemo" \
    "$work/none.vmc" 2>"$work/window.err") &
  window=$!
  for _ in $(seq 100); do grep -q 'none.vmc: cannot open' "$work/window.err" && break; sleep 0.1; done
  kill "$window" 2>/dev/null || true
  wait "$window" || true
  grep -q 'none.vmc: cannot open' "$work/window.err"
}
