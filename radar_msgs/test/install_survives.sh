#!/usr/bin/env bash
# `catkin_make install` into the default install space, inside the source
# tree, must leave the workspace usable: a workspace of three of this
# repository's packages (radar_msgs, which marks the install space,
# target_tally, which has a launch file, and radar_names, which it uses) is
# built, installed, configured and built again, and its launch file found
# from the devel and from the install space.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
ws="$(mktemp -d /tmp/install_survives.XXXXXX)"
trap 'rm -rf "$ws"' EXIT
cd "$ws"
ln -s "$repo/radar_msgs" "$repo/radar_names" "$repo/target_tally" .
ln -s /usr/share/catkin/cmake/toplevel.cmake CMakeLists.txt
build() {
  catkin_make --source . --build build -DPYTHON_EXECUTABLE=/usr/bin/python3 -DPython3_EXECUTABLE=/usr/bin/python3 \
    -DCATKIN_ENABLE_TESTING=OFF -j"${JOBS:-2}" "$@" > "$ws/build.log" 2>&1 || { cat "$ws/build.log"; exit 1; }
}
build install
test -e install/share/target_tally/package.xml
# A new configure run crawls the source tree again, install/ included.
build --force-cmake

# The launch file names the built program: from the devel space, then from
# the install space.
launched() {
  (
    set +u
    source "$1/setup.bash"
    set -u
    roslaunch --args check_point_cloud target_tally target_tally.launch
  )
}
devel_line="$(launched devel)"
[[ "$devel_line" == "$ws/devel/lib/target_tally/target_tally "* ]] || { echo "devel: $devel_line"; exit 1; }
install_line="$(launched install)"
[[ "$install_line" == "$ws/install/lib/target_tally/target_tally "* ]] || { echo "install: $install_line"; exit 1; }
echo "install, rebuild and launch: ok"
