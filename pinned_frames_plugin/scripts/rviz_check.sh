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
work=$(mktemp -d "${TMPDIR:-/tmp}/pinned_frames_rviz_XXXXXX")
pids=()

# Background jobs of a script ignore SIGINT, so they are stopped with SIGTERM.
stop() {  # stop <pid>: SIGTERM, then SIGKILL after a grace period
  kill -TERM "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop "${pids[i]}"; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {  # wait_for <seconds> <command...>
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# The plug-in description must be known to rviz's plug-in lookup.
rospack plugins --attrib=plugin rviz | grep -q "^pinned_frames_plugin .*/plugin_description.xml$" ||
  fail "rospack does not list the pinned_frames_plugin description for rviz"

# Xvfb picks a free display itself and reports its number.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export ROS_MASTER_URI="http://127.0.0.1:$port" ROS_IP=127.0.0.1 ROS_HOME="$work/ros" ROS_LOG_DIR="$work/ros/log"
unset ROS_HOSTNAME
rosmaster --core -p "$port" -w 3 >"$work/master.log" 2>&1 &
pids+=($!)
wait_for 20 rosparam list >/dev/null 2>&1 || fail "rosmaster did not come up on port $port"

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
