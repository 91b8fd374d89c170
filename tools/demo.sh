#!/usr/bin/env bash
# Sets up and builds the workspace, then runs the drive-by demo on a ROS master
# of its own (a free loopback port, so a master you run is left alone).
# Extra arguments go to roslaunch, e.g. ./tools/demo.sh frames:=300
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Setting up and building (the first run installs packages; see $PWD/build/setup.log)..."
mkdir -p build
if ! ./tools/setup.sh >build/setup.log 2>&1; then
  tail -n 40 build/setup.log
  echo "Set-up failed; the whole log is in build/setup.log" >&2
  exit 1
fi

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
home=$(mktemp -d -t radar_demo_XXXXXX)
trap 'rm -rf "$home"' EXIT
export ROS_MASTER_URI="http://127.0.0.1:$port" ROS_IP=127.0.0.1 ROS_HOME="$home"
unset ROS_HOSTNAME
set +u
source devel/setup.bash
set -u
roslaunch -p "$port" radar_demo demo.launch "$@"
