#!/usr/bin/env bash
# tools/test.sh's closing line counts what ran: the counts of tools/test_counts.sh
# against real ctest runs of a small project whose tests pass, fail, time out
# or match nothing, and against the summaries tools/fuzz.sh prints.
# Usage: test_closing_line.sh REPOSITORY_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/closing_line_XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=../../tools/test_counts.sh
source "$root/tools/test_counts.sh"

# A project of three passing tests, two failing ones and one that times out.
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.10)
project(closing_line NONE)
enable_testing()
foreach(n 1 2 3)
  add_test(NAME pass_${n} COMMAND true)
endforeach()
add_test(NAME fail_1 COMMAND false)
add_test(NAME fail_2 COMMAND sh -c "exit 3")
add_test(NAME slow COMMAND sleep 30)
set_tests_properties(slow PROPERTIES TIMEOUT 1)
CMAKE
cmake -S "$work/project" -B "$work/build" >/dev/null
fails=0
check() {  # check <what> <expected passed> <expected failed>
  if [ "$passed $failed" != "$2 $3" ]; then
    echo "FAIL: $1: counted $passed passed, $failed failed; expected $2 passed, $3 failed" >&2
    fails=$((fails + 1))
  fi
}
run() { ctest --test-dir "$work/build" "$@" >"$work/ctest.log" 2>&1 || true; }

passed=0 failed=0
run
count_ctest "$work/ctest.log"
check "the whole project" 3 3
run -R pass_
count_ctest "$work/ctest.log"
check "added to the counts before" 6 3
passed=0 failed=0
run -R nothing_matches
count_ctest "$work/ctest.log"
check "no test found" 0 0
: >"$work/empty.log"
count_ctest "$work/empty.log"
check "a run that printed no count" 0 1

passed=0 failed=0
printf '%s\n' "fuzz summary:" "  calibration_reader: 12 inputs replayed, clean" "  gate_frame: 30 inputs replayed, clean" \
  >"$work/fuzz.log"
count_fuzz "$work/fuzz.log" 0
check "fuzz replays, clean" 2 0
printf '%s\n' "fuzz summary:" "  calibration_reader: 12 inputs replayed, clean" \
  "  gate_frame: FINDING while replaying (log above)" >"$work/fuzz.log"
count_fuzz "$work/fuzz.log" 1
check "fuzz replays, one finding" 3 1
: >"$work/fuzz.log"
count_fuzz "$work/fuzz.log" 1
check "fuzz.sh failed before replaying" 3 2

[ "$fails" = 0 ] || exit 1
echo "closing line counts: ok"
