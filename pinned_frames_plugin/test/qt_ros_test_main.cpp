// gtest entry for the panel's tests: Qt's offscreen platform with an
// in-process QApplication (widgets and the clipboard), then a ROS master of
// the test's own, ros::init and a background spinner, as rviz gives a panel.
// Built with PINNED_FRAMES_TEST_SIM_TIME, it sets /use_sim_time on that
// master before ros::init, and nobody publishes a clock.
#include <cstdlib>
#include <stdexcept>

#include <QApplication>

#include <gtest/gtest.h>

#include "radar_test_tools/node_process.h"
#include "radar_test_tools/ros_test_run.h"

namespace
{
void beforeRosInit()
{
#ifdef PINNED_FRAMES_TEST_SIM_TIME
  radar_test_tools::NodeProcess set_param("/usr/bin/rosparam", {"set", "/use_sim_time", "true"});
  if (set_param.wait(30.0) != 0)
    throw std::runtime_error("rosparam set /use_sim_time failed: " + set_param.err());
#endif
}
}  // namespace

int main(int argc, char** argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return radar_test_tools::runRosTests(argc, argv, beforeRosInit);
}
