// gtest entry for the panel's tests: Qt's offscreen platform with an
// in-process QApplication (widgets and the clipboard), a ROS master of the
// test's own, ros::init and a background spinner, as rviz gives a panel.
// Built with PINNED_FRAMES_TEST_SIM_TIME, it sets /use_sim_time on that
// master before ros::init, and nobody publishes a clock.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include <QApplication>

#include <gtest/gtest.h>
#include <ros/ros.h>

#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

int main(int argc, char** argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  radar_test_tools::PrivateMaster master;
  master.exportEnvironment();
#ifdef PINNED_FRAMES_TEST_SIM_TIME
  {
    radar_test_tools::NodeProcess set_param("/usr/bin/rosparam", { "set", "/use_sim_time", "true" });
    if (set_param.wait(30.0) != 0)
    {
      std::cerr << "rosparam set /use_sim_time failed: " << set_param.err() << std::endl;
      return 1;
    }
  }
#endif
  ros::init(argc, argv, "pinned_frames_test_" + std::to_string(getpid()), ros::init_options::NoSigintHandler);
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
