#!/usr/bin/env bash
# Installs what the workspace needs from Debian 12's own ROS 1 packages (only
# when something is missing) and builds every package, tests included.
# Safe to run again: the second time it only rebuilds what changed.
#
# Usage: setup.sh [--sanitize] [--log]
# --sanitize also builds the sanitized tree (build_asan/, devel_asan/): every
# program, library and test of the workspace with AddressSanitizer and
# UndefinedBehaviorSanitizer, which tools/test.sh runs after the normal tree.
# --log writes everything to build/setup.log instead and, when the set-up
# fails, shows the log's last 40 lines (tools/demo.sh and tools/bench.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
log=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --log) log=1 ;;
    *) echo "usage: $0 [--sanitize] [--log]" >&2; exit 2 ;;
  esac
done
if [ "$log" = 1 ]; then
  mkdir -p build
  args=()
  [ "$sanitize" = 0 ] || args+=(--sanitize)
  if ! "$0" "${args[@]}" >build/setup.log 2>&1; then
    tail -n 40 build/setup.log
    echo "Set-up failed; the whole log is in build/setup.log" >&2
    exit 1
  fi
  exit 0
fi

PACKAGES=(g++ cmake make libpcl-conversions-dev librviz-dev libroslib-dev libgtest-dev rosbash python3-rostest
  python3-rostopic python3-rosnode python3-roslaunch tf-tools rviz xvfb xauth imagemagick
  ros-message-generation ros-message-runtime ros-std-msgs ros-geometry-msgs python3-std-msgs
  python3-geometry-msgs librosbag-dev python3-rosbag libdiagnostic-updater-dev rosdiagnostic
  python3-diagnostic-msgs libbenchmark-dev clang libclang-rt-14-dev catkin-lint clang-format chromium nftables vde2
  iproute2 libyaml-cpp-dev libtinyxml2-dev libeigen3-dev tmux python3-rosmsg python3-roswtf libtopic-tools-dev
  slurm-wlm munge
  libsqlite3-dev libpq-dev libssl-dev libboost-program-options-dev postgresql)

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
build() {  # build <build folder> [CMake arguments...]
  local dir=$1
  shift
  catkin_make --source . --build "$dir" \
    -DPYTHON_EXECUTABLE=/usr/bin/python3 -DPython3_EXECUTABLE=/usr/bin/python3 \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" all tests -j"${JOBS:-$(nproc)}"
}
# A compiler that crashes under load ("internal compiler error") is given one
# more go; a real compile error fails again and ends the set-up.
build_twice() { build "$@" || { echo "The build failed; trying once more." >&2; build "$@"; }; }

build_twice build
if [ "$sanitize" = 1 ]; then
  # GCC's "undefined" leaves out float-cast-overflow; every finding ends the
  # program (no recovery), so no report goes unnoticed.
  flags="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
  mkdir -p devel_asan/lib/python3/dist-packages  # as devel above
  build_twice build_asan -DCATKIN_DEVEL_PREFIX="$PWD/devel_asan" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
fi
