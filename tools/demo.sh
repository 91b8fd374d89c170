#!/usr/bin/env bash
# The drive-by demo: sets up and builds the workspace, then runs the drive
# simulator, a gate per radar, the tally and drive_summary, shows the verdict
# lines as they come and ends with the drive summary table.
#
#   ./tools/demo.sh [--master] [--no-setup] [NAME:=VALUE ...]
#
# --master     use the ROS master at ROS_MASTER_URI (started by you) instead
#              of a master of the demo's own on a free loopback port
# --no-setup   skip the set-up and build (the workspace is built already)
# NAME:=VALUE  arguments of radar_demo/launch/demo.launch, e.g. radars:=all
#              (six gates) or rate_factor:=4 (a drive four times as fast)
set -euo pipefail
cd "$(dirname "$0")/.."

own_master=1
setup=1
launch_args=()
radars=0
for a in "$@"; do
  case "$a" in
    --master) own_master=0 ;;
    --no-setup) setup=0 ;;
    radars:=*) radars="${a#radars:=}"; launch_args+=("$a") ;;
    *:=*) launch_args+=("$a") ;;
    *) echo "demo.sh: unknown argument \"$a\" (see the head of $0)" >&2; exit 2 ;;
  esac
done
[ "$radars" = all ] && radars=0,1,2,3,4,5

if [ "$setup" = 1 ]; then
  echo "Setting up and building (the first run installs packages; see $PWD/build/setup.log)..."
  mkdir -p build
  if ! ./tools/setup.sh >build/setup.log 2>&1; then
    tail -n 40 build/setup.log
    echo "Set-up failed; the whole log is in build/setup.log" >&2
    exit 1
  fi
fi

home=$(mktemp -d -t radar_demo_XXXXXX)
master_pid=""
check_pid=""
sim_pid=""
summary_pid=""
# Ends what the demo started, by PID, also when it is interrupted: the nodes
# and roslaunch with SIGINT, as Ctrl-C would, the master with SIGTERM (a
# program started in the background of a script ignores SIGINT unless it
# handles it itself, as roslaunch and the nodes do).
stop() {
  local signal=$1
  shift
  for pid in "$@"; do
    [ -n "$pid" ] && kill "-$signal" "$pid" 2>/dev/null || true
  done
  for pid in "$@"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
}
# The summary table comes last, also after Ctrl-C.
cleanup() {
  stop INT "$summary_pid" "$sim_pid" "$check_pid"
  stop TERM "$master_pid"
  [ -f "$home/summary.txt" ] && cat "$home/summary.txt"
  rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export ROS_HOME="$home"
set +u
source devel/setup.bash
set -u
if [ "$own_master" = 1 ]; then
  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  export ROS_MASTER_URI="http://127.0.0.1:$port" ROS_IP=127.0.0.1
  unset ROS_HOSTNAME
  rosmaster --core -p "$port" >"$home/master.log" 2>&1 &
  master_pid=$!
elif [ -z "${ROS_MASTER_URI:-}" ]; then
  echo "demo.sh: --master needs ROS_MASTER_URI (and ROS_IP or ROS_HOSTNAME) set" >&2
  exit 2
fi
if ! /usr/bin/python3 -c '
import sys, time, rosgraph
end = time.time() + 10
while not rosgraph.is_master_online():
    if time.time() > end:
        sys.exit(1)
    time.sleep(0.05)'; then
  echo "demo.sh: no ROS master answers at $ROS_MASTER_URI" >&2
  exit 1
fi

# The gates and the tally first, drive_summary until it listens to every
# gate, then the drive: so the summary counts every verdict line printed.
rosrun radar_demo drive_summary _radars:="$radars" _wait_for_gates:=30 >"$home/summary.txt" &
summary_pid=$!
roslaunch --no-summary --skip-log-check radar_demo demo.launch sim:=false "${launch_args[@]}" &
check_pid=$!
first_radar=${radars%%,*}
if ! /usr/bin/python3 -c '
import sys, time, rosgraph
master, topic = rosgraph.Master("/demo"), "/sim_truth_" + sys.argv[1].strip()
end = time.time() + 40
while time.time() < end:
    if any(t == topic and "/drive_summary" in nodes for t, nodes in master.getSystemState()[1]):
        sys.exit(0)
    time.sleep(0.05)
sys.exit(1)' "$first_radar"; then
  echo "demo.sh: drive_summary is not listening; the drive starts all the same" >&2
fi
roslaunch --no-summary --skip-log-check radar_demo demo.launch check:=false "${launch_args[@]}" &
sim_pid=$!

status=0
wait "$summary_pid" || status=$?
summary_pid=""
exit "$status"
