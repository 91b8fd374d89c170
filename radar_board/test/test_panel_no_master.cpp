// The "Radar Check" panel in a program whose master went away: it says so
// and goes at once. Its own program: the master does not come back.
#include <chrono>
#include <memory>

#include <QLabel>

#include <gtest/gtest.h>
#include <ros/master.h>
#include <ros/ros.h>

#include "panel_test_support.h"

using namespace board_test;

TEST(PanelNoMaster, ShowsThatThereIsNoMasterAndClosesAtOnce)
{
  ASSERT_TRUE(ros::master::check());
  XmlRpc::XmlRpcValue args, result, payload;
  args[0] = ros::this_node::getName();
  args[1] = "the test takes the master away";
  ros::master::execute("shutdown", args, result, payload, false);
  ASSERT_TRUE(radar_test_tools::waitUntil([] { return !ros::master::check(); }, 10.0));

  std::unique_ptr<rviz::Panel> panel = loadPanel();
  ASSERT_TRUE(panel);
  const std::string expected = "no ROS master at " + ros::master::getURI();
  EXPECT_TRUE(waitServing([&] { return labelText(*panel, "status") == expected; }, 10.0))
      << labelText(*panel, "status");
  EXPECT_FALSE(panel->findChild<QLabel*>("status")->isHidden());
  EXPECT_EQ("NO DATA", labelText(*panel, "state_0"));

  // Waiting for a master that is not there would take for ever: the bound
  // tells that apart from the destructor's own short wait, on any machine.
  const auto start = std::chrono::steady_clock::now();
  panel.reset();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}
