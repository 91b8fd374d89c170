#!/usr/bin/env bash
# Runs the demo drive with its rviz view (demo.launch rviz:=true) under a
# virtual X server and a ROS master of its own, takes a screenshot at the
# start of the approach (<screenshot>_approach.png, once rviz draws the
# view) and one at the object (the check area less than 1 m ahead, once rviz
# has received targets the gate kept), and fails when any rviz display, or
# rviz's Global Status, reports Error while the drive runs. The status is read through the
# test-only display radar_test_tools/DisplayStatusReport, added to a copy of
# the view's configuration.
#
# Usage: drive_rviz.sh [devel/setup.bash] [screenshot.png] [NAME:=VALUE ...]
#   NAME:=VALUE go to demo.launch (e.g. rviz_config:=... to check another
#   configuration). The README's screenshot: drive_rviz.sh devel/setup.bash doc/drive_rviz.png radars:=all
# The mounting monitor (radar_mounting) runs beside the demo for the same
# radars:= and site_file:=, so that the panel shows the live mounting.
# Everything started here is stopped again by its PID.
if [ -n "${1:-}" ]; then
  # shellcheck disable=SC1090
  source "$1"
fi
set -euo pipefail
shot=${2:-$PWD/drive_rviz.png}
shift 2 || shift $#
# The session helper is pinned_frames_plugin's (a dependency of the view).
# shellcheck source=../../pinned_frames_plugin/scripts/headless_session.sh
source "$(rospack find pinned_frames_plugin)/scripts/headless_session.sh" drive_rviz
fail_log="$work/launch.log"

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

start_xvfb 1280x800x24
start_master

# A slower drive, so that the view is drawn while the object is ahead.
args=(rviz:=true rate_factor:=0.5)
for a in "$@"; do
  case "$a" in rviz_config:=*) ;; *) args+=("$a") ;; esac
done
roslaunch radar_demo demo.launch "${args[@]}" rviz_config:="$config" >"$work/launch.log" 2>&1 &
pids+=($!)
launch_pid=$!

# The live mounting estimate of the same radars, so that the panel's
# mounting column is filled; it ends by itself when the drive ends. Started
# once the demo's roslaunch has set the master's run_id (two roslaunch
# starting at once each declare their own).
radars=0
site_file=$(rospack find radar_demo)/config/sites/demo.yaml
for a in "$@"; do
  case "$a" in
    radars:=*) radars="${a#radars:=}" ;;
    site_file:=*) site_file="${a#site_file:=}" ;;
  esac
done
wait_for 30 rosparam get /run_id >/dev/null 2>&1 || fail "the demo's roslaunch set no run_id"
roslaunch radar_mounting mounting_monitor.launch radars:="$radars" site_file:="$site_file" >"$work/mounting.log" 2>&1 &
pids+=($!)

# The gate keeps targets (its verdict line: kept > 0 and pass) with the check
# area less than 20 m ahead, and rviz receives the kept cloud.
kept() {
  awk -F, '$1 == "Radar_point_0" && $3 > 0 && $4 > 0 && $4 < 20 && $7 == "pass" { found = 1 } END { exit !found }' \
    "$work/launch.log" &&
    grep -q $'^Ok\tRadar 0/Kept targets 0\tTopic: [0-9]* messages received' "$report" 2>/dev/null
}
# The check area's distance ahead in radar 0's last verdict line.
object_ahead() {
  awk -F, '$1 == "Radar_point_0" { x = $4 } END { print x }' "$work/launch.log"
}
# The vehicle at the object: the check area less than 1 m ahead in the
# gate's lines (the panel, a refresh behind, shows it 1 to 2 m further).
at_object() {
  awk -F, '$1 == "Radar_point_0" { x = $4; seen = 1 } END { exit !(seen && x < 1) }' "$work/launch.log"
}
# The start of the approach: rviz draws the radars' targets (its first
# frames are black), the object more than 40 m ahead.
drawing() {
  grep -q $'^Ok\tRadar 0/Raw targets 0 (colour: class)\tTopic: [0-9]* messages received' "$report" 2>/dev/null
}
wait_for 90 drawing || fail "rviz received no raw targets of radar 0"
sleep 1.5  # rviz's first frames
# A slow start of rviz (a loaded machine) makes the picture late, not wrong.
awk -F, '$1 == "Radar_point_0" { x = $4 } END { exit !(x > 40) }' "$work/launch.log" ||
  echo "warning: rviz drew the view only once the object was 40 m ahead or less" >&2
import -display "$DISPLAY" -window root "${shot%.png}_approach.png"
echo "screenshot: ${shot%.png}_approach.png (object $(object_ahead) m ahead)"
wait_for 90 kept || { [ -f "$report" ] && cat "$report" >&2; fail "the gate kept no targets of radar 0 that rviz received"; }
wait_for 90 at_object || fail "the vehicle did not reach the object"
kill -0 "$launch_pid" 2>/dev/null || fail "the demo ended early"
import -display "$DISPLAY" -window root "$shot"
echo "screenshot: $shot (object $(object_ahead) m ahead)"
errors="$work/errors.txt"
: >"$errors"
for _ in $(seq 8); do  # four seconds of the drive, a report each half second
  grep $'^Error\t' "$report" >>"$errors" || true
  sleep 0.5
done
cp "$report" "${shot%.png}.status.txt"
if grep -n "media_export" "$work/launch.log" >&2; then
  fail "the log holds media_export warnings"
fi
if [ -s "$errors" ]; then
  sort -u "$errors" >&2
  fail "an rviz display reported Error (statuses: ${shot%.png}.status.txt)"
fi
echo "no rviz display reported Error (statuses: ${shot%.png}.status.txt)"
