#!/usr/bin/env bash
# Sets up and builds the workspace, then runs every test. Each test that needs
# ROS starts a master of its own on a free loopback port, so tests run in
# parallel and never touch a master you run.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
export ROS_IP=127.0.0.1
unset ROS_HOSTNAME
# The workspace's environment as a user has it: catkin's cached one is made
# when the build is first configured, before the devel space holds the Python
# message modules, and so lacks them on a fresh clone.
set +u
source devel/setup.bash
set -u
ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)" "$@"
