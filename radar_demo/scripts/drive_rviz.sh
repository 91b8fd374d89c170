#!/usr/bin/env bash
# Runs the demo drive with its rviz view (demo.launch rviz:=true) under a
# virtual X server and a ROS master of its own, takes a screenshot once the
# gate keeps targets, and fails when any rviz display, or rviz's Global
# Status, reports Error while the drive runs. The status is read through the
# test-only display radar_test_tools/DisplayStatusReport, added to a copy of
# the view's configuration.
#
# Usage: drive_rviz.sh [devel/setup.bash] [screenshot.png] [NAME:=VALUE ...]
#   NAME:=VALUE go to demo.launch (e.g. rviz_config:=... to check another
#   configuration). The README's screenshot: drive_rviz.sh devel/setup.bash doc/drive_rviz.png
# Everything started here is stopped again by its PID.
if [ -n "${1:-}" ]; then
  # shellcheck disable=SC1090
  source "$1"
fi
set -euo pipefail
shot=${2:-$PWD/drive_rviz.png}
shift 2 || shift $#
work=$(mktemp -d "${TMPDIR:-/tmp}/drive_rviz_XXXXXX")
pids=()

# Background jobs of a script ignore SIGINT, so they are stopped with SIGTERM
# (roslaunch passes it on to its nodes).
stop() {  # stop <pid>: SIGTERM, then SIGKILL after a grace period
  kill -TERM "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do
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
fail() { echo "FAIL: $*" >&2; [ -f "$work/launch.log" ] && tail -n 30 "$work/launch.log" >&2; exit 1; }
wait_for() {  # wait_for <seconds> <command...>
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# The view's configuration with the status report added.
config="$work/drive_view.rviz"
report="$work/status.txt"
base_config=$(rospack find radar_demo)/config/drive_rectangle.rviz
for a in "$@"; do
  case "$a" in rviz_config:=*) base_config="${a#rviz_config:=}" ;; esac
done
/usr/bin/python3 - "$base_config" "$config" "$report" <<'PY'
import sys, yaml
source, target, report = sys.argv[1:]
with open(source) as f:
    config = yaml.safe_load(f)
config["Visualization Manager"]["Displays"].append(
    {"Class": "radar_test_tools/DisplayStatusReport", "Name": "Status report", "Enabled": True,
     "Value": True, "Report File": report})
with open(target, "w") as f:
    yaml.safe_dump(config, f, sort_keys=False)
PY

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

# A slower drive, so that the view is drawn while the object is ahead.
args=(rviz:=true rate_factor:=0.5)
for a in "$@"; do
  case "$a" in rviz_config:=*) ;; *) args+=("$a") ;; esac
done
roslaunch radar_demo demo.launch "${args[@]}" rviz_config:="$config" >"$work/launch.log" 2>&1 &
pids+=($!)
launch_pid=$!

# The gate keeps targets (its verdict line: kept > 0 and pass) with the check
# area less than 20 m ahead, and rviz receives the kept cloud.
kept() {
  awk -F, '$1 == "Radar_point_0" && $3 > 0 && $4 > 0 && $4 < 20 && $7 == "pass" { found = 1 } END { exit !found }' \
    "$work/launch.log" &&
    grep -q $'^Ok\tRadar 0/Kept targets 0\tTopic: [0-9]* messages received' "$report" 2>/dev/null
}
wait_for 90 kept || { [ -f "$report" ] && cat "$report" >&2; fail "the gate kept no targets of radar 0 that rviz received"; }
kill -0 "$launch_pid" 2>/dev/null || fail "the demo ended early"
import -display "$DISPLAY" -window root "$shot"
echo "screenshot: $shot"
errors="$work/errors.txt"
: >"$errors"
for _ in $(seq 8); do  # four seconds of the drive, a report each half second
  grep $'^Error\t' "$report" >>"$errors" || true
  sleep 0.5
done
cp "$report" "${shot%.png}.status.txt"
if [ -s "$errors" ]; then
  sort -u "$errors" >&2
  fail "an rviz display reported Error (statuses: ${shot%.png}.status.txt)"
fi
echo "no rviz display reported Error (statuses: ${shot%.png}.status.txt)"
