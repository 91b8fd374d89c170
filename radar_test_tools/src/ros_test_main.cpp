// gtest entry for tests that need ROS: starts a master of this test's own,
// connects this process to it, spins callbacks in the background, and stops
// the master by its PID when the tests are done.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <ros/ros.h>

#include "radar_test_tools/private_master.h"

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  radar_test_tools::PrivateMaster master;
  master.exportEnvironment();
  ros::init(argc, argv, "radar_test_" + std::to_string(getpid()), ros::init_options::NoSigintHandler);
  int result = 1;
  {
    ros::NodeHandle nh;
    ros::AsyncSpinner spinner(2);
    spinner.start();
    result = RUN_ALL_TESTS();
    spinner.stop();
  }
  ros::shutdown();
  return result;
}
