#!/usr/bin/env bash
# Installs what the workspace needs from Debian 12's own ROS 1 packages (only
# when something is missing) and builds every package, tests included.
# Safe to run again: the second time it only rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++ cmake make libpcl-conversions-dev librviz-dev libroslib-dev libgtest-dev rosbash python3-rostest
  python3-rostopic python3-rosnode python3-roslaunch tf-tools rviz xvfb xauth imagemagick
  ros-message-generation ros-message-runtime ros-std-msgs ros-geometry-msgs python3-std-msgs
  python3-geometry-msgs librosbag-dev python3-rosbag libdiagnostic-updater-dev rosdiagnostic
  python3-diagnostic-msgs libbenchmark-dev clang libclang-rt-14-dev catkin-lint python3-matplotlib nftables vde2
  iproute2 libyaml-cpp-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# catkin caches the test environment when it first configures the build, and
# puts the devel space's Python folder into it only if the folder exists then:
# make it first, so the tests import the workspace's Python message modules
# also on a fresh clone.
mkdir -p devel/lib/python3/dist-packages
# ROS Python lives in the system interpreter, whatever python3 is first on PATH.
# JOBS sets the number of parallel compiler runs (default: one per core).
build() {
  catkin_make --source . --build build \
    -DPYTHON_EXECUTABLE=/usr/bin/python3 -DPython3_EXECUTABLE=/usr/bin/python3 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo all tests -j"${JOBS:-$(nproc)}"
}
# A compiler that crashes under load ("internal compiler error") is given one
# more go; a real compile error fails again and ends the set-up.
build || { echo "The build failed; trying once more." >&2; build; }
