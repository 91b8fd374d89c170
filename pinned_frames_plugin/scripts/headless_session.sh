# Sourced by the scripts that check rviz without a screen (rviz_check.sh here,
# radar_demo's drive_rviz.sh): a work folder, a virtual X server and a ROS
# master of the script's own, and the clean-up that stops everything started
# here by its PID, last started first, when the script exits.
#
#   source headless_session.sh NAME   # work folder ${TMPDIR:-/tmp}/NAME_XXXXXX in $work
#   start_xvfb [WIDTHxHEIGHTxDEPTH]   # exports DISPLAY (default screen 1280x900x24)
#   start_master                      # exports ROS_MASTER_URI, ROS_IP, ROS_HOME, ROS_LOG_DIR
#   some_program & pids+=($!)         # stopped at exit too
#   wait_for SECONDS COMMAND...       # polls COMMAND every 0.2 s; false when time is up
#   fail MESSAGE                      # prints FAIL: MESSAGE (and the tail of $fail_log, when set) and exits 1
# The caller has set -euo pipefail and sourced the workspace's setup.bash.
work=$(mktemp -d "${TMPDIR:-/tmp}/${1:?headless_session.sh needs a name}_XXXXXX")
pids=()
fail_log=""

# Background jobs of a script ignore SIGINT, so they are stopped with SIGTERM
# (roslaunch passes it on to its nodes).
stop() {  # stop <pid>: SIGTERM, then SIGKILL after a grace period of 10 s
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
fail() {
  echo "FAIL: $*" >&2
  if [ -n "$fail_log" ] && [ -f "$fail_log" ]; then tail -n 30 "$fail_log" >&2; fi
  exit 1
}
wait_for() {  # wait_for <seconds> <command...>
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# Xvfb picks a free display itself and reports its number.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x900x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# A master on a free loopback port, its logs in the work folder.
start_master() {
  local port
  port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  export ROS_MASTER_URI="http://127.0.0.1:$port" ROS_IP=127.0.0.1 ROS_HOME="$work/ros" ROS_LOG_DIR="$work/ros/log"
  unset ROS_HOSTNAME
  rosmaster --core -p "$port" -w 3 >"$work/master.log" 2>&1 &
  pids+=($!)
  wait_for 20 rosparam list >/dev/null 2>&1 || fail "rosmaster did not come up on port $port"
}
