#!/usr/bin/env bash
# Sets up and builds the workspace, then runs every test, twice: in the normal
# build tree, then in the sanitized one (AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer; see tools/setup.sh --sanitize), where any
# sanitizer report fails the run. Each test that needs ROS starts a master of
# its own on a free loopback port, so tests run in parallel and never touch a
# master you run. Extra arguments go to both ctest runs (e.g. -R gate). Last,
# the fuzz targets replay their regression inputs (tools/fuzz.sh --replay).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh --sanitize
export ROS_IP=127.0.0.1
unset ROS_HOSTNAME

status=0
ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)" "$@" || status=1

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
  -LE '^(timing|memory|screenshot|rviz_launch)$' "$@" || status=1
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer findings:" >&2
  for f in "$reports"/*; do
    echo "==== $f" >&2
    cat "$f" >&2
  done
  status=1
fi
rm -rf "$reports"

# The fuzz targets, once over their seeds and regression inputs.
./tools/fuzz.sh --replay || status=1
exit $status
