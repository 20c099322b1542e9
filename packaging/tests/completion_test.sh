#!/usr/bin/env bash
# The bash completion of torvane-cli, driven as bash drives it, against the real program.
#   completion_test.sh COMPLETION_SCRIPT TORVANE_CLI
set -uo pipefail
source "$1"
cli=$2
status=0
# Words typed so far (the last one being completed) and what must be offered.
check() {
  local expected=$1; shift
  COMP_WORDS=("$cli" "$@"); COMP_CWORD=$(($# ))
  COMPREPLY=()
  _torvane_cli
  local got=" ${COMPREPLY[*]} "
  for word in $expected; do
    if [[ $got != *" $word "* ]]; then
      echo "FAIL: after '$*' expected $word, got:$got"; status=1
    fi
  done
}
check "schedule balances report import export check calc help --help --version" ""
check "schedule" "sch"
check "calc check" "c"
check "balances" "help" "bal"
check "summary schedule" "report" ""
check "pv payment rate months fv" "calc" ""
check "--plan --csv" "schedule" "plan.json" "--"
check "--job --pdf --plan" "report" "schedule" "x.json" "--"
exit $status
