// gtest entry for the panel's tests: Qt's offscreen platform with an
// in-process QApplication, then a ROS master of the test's own, ros::init
// and a background spinner, as rviz gives a panel.
#include <cstdlib>

#include <QApplication>

#include <gtest/gtest.h>

#include "radar_test_tools/ros_test_run.h"

int main(int argc, char** argv)
{
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return radar_test_tools::runRosTests(argc, argv);
}
