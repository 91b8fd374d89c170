// gtest entry for tests that need ROS: starts a master of this test's own,
// connects this process to it, spins callbacks in the background, and stops
// the master by its PID when the tests are done.
#include <gtest/gtest.h>

#include "radar_test_tools/ros_test_run.h"

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  return radar_test_tools::runRosTests(argc, argv);
}
