#!/usr/bin/env bash
# The drive-by demo: sets up and builds the workspace, then runs the drive
# simulator, a gate per radar, the tally and drive_summary, shows the verdict
# lines as they come and ends with the drive summary table. On a terminal it
# shows the board of the radars (radar_board's board) instead of the lines,
# writes the lines to a log file and names it at the end.
#
#   ./tools/demo.sh [--master] [--no-setup] [--help] [NAME:=VALUE ...]
#
# --master     use the ROS master at ROS_MASTER_URI (started by you) instead
#              of a master of the demo's own on a free loopback port; the
#              demo's nodes (demo_sim, demo_gate_<n>, demo_tally,
#              demo_summary, and with rviz:=true the view's drive_view_tf,
#              radar_target_cloud, board_markers and rviz) never replace
#              nodes running there: it refuses to start while a node of one
#              of those names runs
# --no-setup   skip the set-up and build (the workspace is built already)
# --help       print this and exit
# NAME:=VALUE  arguments of radar_demo/launch/demo.launch, e.g. radars:=all
#              (six gates), radars:=0,2 or rate_factor:=4 (a drive four
#              times as fast)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }

own_master=1
setup=1
launch_args=()
radars=0
for a in "$@"; do
  case "$a" in
    --master) own_master=0 ;;
    --no-setup) setup=0 ;;
    --help | -h) usage; exit 0 ;;
    radars:=*) radars="${a#radars:=}"; launch_args+=("$a") ;;
    *:=*) launch_args+=("$a") ;;
    *) echo "demo.sh: unknown argument \"$a\" (demo.sh --help lists them)" >&2; exit 2 ;;
  esac
done
# Distinct radar numbers 0 to 5, by the workspace's one reader of radar lists
# (radar_names' radar_list): at once once it is built, else after the build.
radar_list=devel/lib/radar_names/radar_list
radars_read=0
read_radars() {
  local read
  if ! read=$("$radar_list" "$radars" 2>&1); then
    echo "demo.sh: $read" >&2
    exit 2
  fi
  radars=$read
  radars_read=1
}
[ -x "$radar_list" ] && read_radars

# rviz needs a display: without one it aborts once the drive has started.
for a in "${launch_args[@]}"; do
  [[ "$a" =~ ^rviz:=(true|True|1)$ ]] || continue
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo.sh: rviz:=true needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set (run it on the desktop, over ssh -X, or without rviz:=true)" >&2
    exit 2
  fi
  if [ -z "${WAYLAND_DISPLAY:-}" ] &&
    ! /usr/bin/python3 -c 'import ctypes, sys; x = ctypes.CDLL("libX11.so.6"); x.XOpenDisplay.restype = ctypes.c_void_p; sys.exit(0 if x.XOpenDisplay(None) else 1)' 2>/dev/null; then
    echo "demo.sh: rviz:=true needs a display, and none answers at DISPLAY=$DISPLAY" >&2
    exit 2
  fi
done

if [ "$setup" = 1 ]; then
  echo "Setting up and building (the first run installs packages; see $PWD/build/setup.log)..."
  ./tools/setup.sh --log
fi
[ "$radars_read" = 1 ] || read_radars

home=$(mktemp -d -t radar_demo_XXXXXX)
master_pid=""
check_pid=""
sim_pid=""
summary_pid=""
board_pid=""
lines_log=""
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
  stop INT "$summary_pid" "$sim_pid" "$check_pid" "$board_pid"
  stop TERM "$master_pid"
  [ -n "$lines_log" ] && exec 1>&3 2>&3  # the terminal again
  [ -f "$home/summary.txt" ] && cat "$home/summary.txt"
  [ -n "$lines_log" ] && echo "The verdict lines: $lines_log"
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
# The node programs would wait for the master too, but print an error while
# they do: up to 10 s for the master here instead.
deadline=$((SECONDS + 10))
until rosparam list >/dev/null 2>&1; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "demo.sh: no ROS master answers at $ROS_MASTER_URI" >&2
    exit 1
  fi
  sleep 0.1
done
# The session's run id, as roscore would set it: the two roslaunch below start
# at once and would each declare one of their own on a bare master.
rosparam get /run_id >/dev/null 2>&1 || rosparam set /run_id "$(cat /proc/sys/kernel/random/uuid)"

if [ "$own_master" = 0 ]; then
  ours=(/demo_sim /demo_tally /demo_summary)
  for r in ${radars//,/ }; do ours+=("/demo_gate_$r"); done
  # The view's nodes (drive_view.launch) when the demo opens rviz.
  for a in "${launch_args[@]}"; do
    [ "$a" = rviz:=true ] && ours+=(/drive_view_tf /radar_target_cloud /board_markers /rviz)
  done
  clash=()
  running=$(rosnode list 2>/dev/null || true)
  for n in "${ours[@]}"; do
    grep -qx -- "$n" <<<"$running" && clash+=("$n")
  done
  if [ ${#clash[@]} -gt 0 ]; then
    echo "demo.sh: ${clash[*]} already running on $ROS_MASTER_URI; the demo would replace them: stop them first" >&2
    exit 1
  fi
fi

# The programs wait for each other themselves, so that the summary counts
# every verdict line printed: drive_summary (wait_for_gates) for every gate
# before it listens to the truth, the simulator (wait_for_subscribers) for a
# subscriber on each of its topics, the truth topics included, before it
# plays the drive.
rosrun radar_demo drive_summary __name:=demo_summary _radars:="$radars" _wait_for_gates:=30 >"$home/summary.txt" &
summary_pid=$!
if [ -t 1 ]; then
  lines_log=$(mktemp --tmpdir --suffix=.log radar_demo_lines_XXXXXX)
  exec 3>&1 >"$lines_log" 2>&1
  # The board tells which radar should see the object from the mountings
  # the simulator and the gates take (their default calibration file) and
  # the simulator's field of view and range (the board's own default, no
  # sensors file): OUT OF VIEW for the others.
  rosrun radar_board board _radars:="$radars" _calib_file_path:="$(rospack find area_gate)/config/radars.conf" >&3 &
  board_pid=$!
fi
roslaunch --no-summary --skip-log-check radar_demo demo.launch sim:=false "${launch_args[@]}" &
check_pid=$!
roslaunch --no-summary --skip-log-check radar_demo demo.launch check:=false wait_for_subscribers:=40 "${launch_args[@]}" &
sim_pid=$!

status=0
wait "$summary_pid" || status=$?
summary_pid=""
exit "$status"
