#!/usr/bin/env bash
# Opens rviz with this package's configuration under a virtual X server and a
# ROS master of its own, takes a screenshot, and checks that rviz loaded the
# pinned frames panel through pluginlib without an error.
#
# Usage: rviz_check.sh [devel/setup.bash] [screenshot.png]
# Everything started here is stopped again by its PID.
if [ -n "${1:-}" ]; then
  # shellcheck disable=SC1090
  source "$1"
fi
set -euo pipefail
shot=${2:-$PWD/pinned_frames_rviz.png}
config="$(cd "$(dirname "$0")/.." && pwd)/config/pinned_frames.rviz"
# shellcheck source=headless_session.sh
source "$(dirname "$0")/headless_session.sh" pinned_frames_rviz

# The plug-in description must be known to rviz's plug-in lookup.
rospack plugins --attrib=plugin rviz | grep -q "^pinned_frames_plugin .*/plugin_description.xml$" ||
  fail "rospack does not list the pinned_frames_plugin description for rviz"

start_xvfb
start_master

# A plug-in from the sanitized build (tools/test.sh) needs the sanitizer
# runtimes it links loaded first into rviz, which is built without them; under
# that preload glibc's locale lock deadlocks unless LC_ALL=C.
rviz_env=()
for dir in ${LD_LIBRARY_PATH//:/ }; do
  if [ -f "$dir/libpinned_frames_plugin.so" ]; then
    preload=$(ldd "$dir/libpinned_frames_plugin.so" | awk '/lib(asan|ubsan)\.so/ {print $3}' | paste -sd: -)
    [ -z "$preload" ] || rviz_env=(env LD_PRELOAD="$preload" LC_ALL=C)
    break
  fi
done
"${rviz_env[@]}" rviz -d "$config" >"$work/rviz.log" 2>&1 &
pids+=($!)
rviz_pid=$!
load_error() { grep -Eiq 'failed to load|PluginlibFactory|could not load|\[ERROR\].*pinned' "$work/rviz.log"; }
report_error() { cat "$work/rviz.log" >&2; fail "rviz reported an error while loading the panel"; }
# The panel's worker advertises /tf as soon as it runs; nothing else in this
# configuration publishes it.
tf_publisher() { rostopic info /tf 2>/dev/null | sed -n '/^Publishers:/,/^$/p' | grep -q '/rviz'; }
wait_for 90 eval 'tf_publisher || load_error' || { cat "$work/rviz.log" >&2; fail "rviz did not start the panel's broadcaster"; }
load_error && report_error
kill -0 "$rviz_pid" || fail "rviz ended early"
sleep 3  # let the window finish drawing
import -display "$DISPLAY" -window root "$shot"
echo "screenshot: $shot"
load_error && report_error
cp "$work/rviz.log" "${shot%.png}.log"
echo "rviz loaded the pinned frames panel (log: ${shot%.png}.log)"
