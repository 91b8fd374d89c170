// Runs a program's gtests against a ROS master of their own: the body of
// radar_test_main, for test programs that need their own main (for example
// one that creates a QApplication first).
#ifndef RADAR_TEST_TOOLS_ROS_TEST_RUN_H
#define RADAR_TEST_TOOLS_ROS_TEST_RUN_H

#include <functional>

namespace radar_test_tools
{
// Starts a PrivateMaster and points this process at it, calls `before_init`
// (when given; the master is reachable then), calls ros::init, runs every
// test with an AsyncSpinner(2) and shuts ROS down. Call it after
// testing::InitGoogleTest; returns RUN_ALL_TESTS' result.
int runRosTests(int argc, char** argv, const std::function<void()>& before_init = nullptr);
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_ROS_TEST_RUN_H
