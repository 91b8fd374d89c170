// The harness itself: its master is private, published frames arrive intact,
// and child processes report their exit status.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <ros/ros.h>

#include "radar_test_tools/collector.h"
#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/ros_graph.h"

using namespace radar_test_tools;

// 11311 is the default port of a ROS master, so a test run must not end up on it.
TEST(Harness, MasterIsOnLoopbackAndNotTheDefault)
{
  const std::string uri = std::getenv("ROS_MASTER_URI");
  EXPECT_EQ(0u, uri.find("http://127.0.0.1:"));
  EXPECT_NE("http://127.0.0.1:11311", uri);
  EXPECT_TRUE(ros::master::check());
}

// Sends one radar and one chassis message through the master and compares what comes back. The
// numbers, such as 12.5 and -3.25, are exact in binary, so equality checks are enough.
TEST(Harness, PublishedFramesArriveWhole)
{
  ros::NodeHandle nh;
  Collector<radar_msgs::RadarTarget> radar(nh, "harness/Radar_point_1");
  Collector<radar_msgs::ChassisMsg> chassis(nh, "harness/Chassis_RTK");
  FramePublisher pub(nh, "harness/Radar_point_1", "harness/Chassis_RTK");
  // Both topics need a connected subscriber before the single publish below, or the message would
  // be lost.
  ASSERT_TRUE(pub.waitForSubscribers(10.0, true));

  Target t;
  t.x = 12.5f;
  t.radial_velocity = -3.25f;
  t.target_class = 4;
  t.target_flag = 1;
  pub.publish(makeFrame(9, ros::Time(100, 5), {t, t}));
  pub.publish(makeChassis(ros::Time(100, 5), 121.5, 31.25, 3.0f, 4.0f, 270.0f));
  ASSERT_TRUE(radar.waitFor(1, 10.0));
  ASSERT_TRUE(chassis.waitFor(1, 10.0));

  const radar_msgs::RadarTarget got = radar.snapshot()[0];
  EXPECT_EQ(0u, got.header.seq);  // roscpp numbers header.seq per publisher, from 0
  EXPECT_EQ(2u, got.target_count);
  // Asserted rather than expected, because the next lines index into the arrays.
  ASSERT_EQ(2u, got.x.size());
  EXPECT_EQ(12.5f, got.x[1]);
  EXPECT_EQ(-3.25f, got.radial_velocity[0]);
  EXPECT_EQ(4, got.target_class[0]);
  // No target sets this array: its two elements come from the padding in makeFrame.
  EXPECT_EQ(2u, got.i16_array_6.size());
  const radar_msgs::ChassisMsg c = chassis.snapshot()[0];
  EXPECT_EQ(121.5, c.longitude);
  EXPECT_EQ(31.25, c.latitude);
  EXPECT_EQ(270.0f, c.heading);

  // The topic was given without a leading slash; the master lists the resolved name.
  EXPECT_TRUE(systemState().publishes(ros::this_node::getName(), "/harness/Radar_point_1"));
}

// The first child checks that both streams are kept apart and that the exit code 3 comes through.
TEST(Harness, ChildExitStatusAndOutput)
{
  NodeProcess ok("/bin/sh", {"-c", "echo hello; echo oops >&2; exit 3"});
  EXPECT_EQ(3, ok.wait(10.0));
  EXPECT_EQ("hello\n", ok.out());
  EXPECT_EQ("oops\n", ok.err());

  NodeProcess sleeper("/bin/sleep", {"30"});
  // The timeout leaves the sleeper alive, so the interrupt below still has a process to end; being
  // killed by SIGINT it reports 130.
  EXPECT_EQ(-1, sleeper.wait(0.1));
  EXPECT_EQ(128 + SIGINT, sleeper.interrupt(10.0));
}
