#!/usr/bin/env bash
# Sets up and builds the workspace, then runs every test, twice: in the normal
# build tree, then in the sanitized one (AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer; see tools/setup.sh --sanitize), where any
# sanitizer report fails the run. Each test that needs ROS starts a master of
# its own on a free loopback port, so tests run in parallel and never touch a
# master you run. Extra arguments go to both ctest runs (e.g. -R gate). Last,
# the fuzz targets replay their regression inputs (tools/fuzz.sh --replay).
# The last line counts what ran: "N passed, N failed", over the tests of both
# trees (a sanitizer finding counts as one failed), the fuzz targets' replays,
# and a step that ended without its count as one failed; the exit status is 0
# only when nothing failed.
set -euo pipefail
cd "$(dirname "$0")/.."
passed=0
failed=0
# shellcheck source=test_counts.sh
source tools/test_counts.sh
if ! ./tools/setup.sh --sanitize; then
  failed=$((failed + 1))  # the set-up and build: a step without a count
  echo "$passed passed, $failed failed"
  exit 1
fi
export ROS_IP=127.0.0.1
unset ROS_HOSTNAME

status=0
logs=$(mktemp -d "${TMPDIR:-/tmp}/radar_test_XXXXXX")
ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)" "$@" | tee "$logs/build.log" || status=1
count_ctest "$logs/build.log"

# Sanitizer reports of the test programs and of every node program they start
# (those come from devel_asan too) are written to files here, so that none is
# lost in a child's output; one file is one finding.
reports=$(mktemp -d "${TMPDIR:-/tmp}/radar_sanitizer_XXXXXX")
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizer/lsan.supp:print_suppressions=0"
# Tests labelled "timing" check only how fast something happens, "memory" only
# how much memory a program holds, and "screenshot" only what is drawn: the
# sanitizers slow every program several times over, grow its memory on purpose
# (the quarantine of freed blocks) and look at no picture, so those run in the
# normal tree only. So do those labelled "rviz_launch", which start rviz
# through roslaunch: rviz is not built with the sanitizers, and the runtimes
# the sanitized plug-ins need cannot be preloaded into it alone there.
ctest --test-dir build_asan --output-on-failure --timeout 600 -j"$(nproc)" \
  -LE '^(timing|memory|screenshot|rviz_launch)$' "$@" | tee "$logs/build_asan.log" || status=1
count_ctest "$logs/build_asan.log"
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer findings:" >&2
  for f in "$reports"/*; do
    echo "==== $f" >&2
    cat "$f" >&2
    failed=$((failed + 1))
  done
  status=1
fi
rm -rf "$reports"

# The fuzz targets, once over their seeds and regression inputs.
fuzz_status=0
./tools/fuzz.sh --replay | tee "$logs/fuzz.log" || fuzz_status=1
count_fuzz "$logs/fuzz.log" "$fuzz_status"
[ "$fuzz_status" = 0 ] || status=1
rm -rf "$logs"
echo "$passed passed, $failed failed"
exit $status
