/*
 * Runs the gtest suite against a private master. The master is created and exported before
 * ros::init, and as the first local it is destroyed last, after ros::shutdown has disconnected
 * this process.
 */
#include "radar_test_tools/ros_test_run.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <ros/ros.h>

#include "radar_test_tools/private_master.h"

namespace radar_test_tools
{
int runRosTests(int argc, char** argv, const std::function<void()>& before_init)
{
  PrivateMaster master;
  master.exportEnvironment();
  if (before_init)
    before_init();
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
}  // namespace radar_test_tools
