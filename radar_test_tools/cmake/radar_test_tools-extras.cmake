# CMake helpers for the packages that test with radar_test_tools.

# Adds a test that every launch file under `path` (relative to the calling
# package's folder) parses and names packages and programs that exist. Further
# arguments (DEPENDENCIES <targets>, ...) go to roslaunch_add_file_check.
function(radar_test_tools_add_launch_check path)
  find_package(roslaunch REQUIRED)
  # roslaunch-check is a ROS Python script: run it with the interpreter the
  # workspace is built for, not whichever python3 comes first on PATH.
  set(roslaunch_check_script "${PYTHON_EXECUTABLE} ${roslaunch_check_script}")
  roslaunch_add_file_check(${path} ${ARGN})
endfunction()
