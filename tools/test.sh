#!/usr/bin/env bash
# Sets up and builds the workspace, then runs every test. Each test that needs
# ROS starts a master of its own on a free loopback port, so tests run in
# parallel and never touch a master you run.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
export ROS_IP=127.0.0.1
unset ROS_HOSTNAME
ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)" "$@"
