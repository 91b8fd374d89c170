// A panel under simulated time (/use_sim_time set on the master before
// ros::init): its passes follow the ROS clock, also when it jumps; a stopped
// clock costs no more than one look a period, and a stopped or missing clock
// does not keep its destruction from returning; the clock of a bag replayed
// with `rosbag play --clock` drives it as well.
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <ros/ros.h>
#include <rosgraph_msgs/Clock.h>

#include "panel_test_support.h"
#include "pinned_frames_plugin/pinned_frames_panel.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using pinned_frames_plugin::PinnedFramesPanel;
using namespace pinned_frames_test;

namespace
{
size_t sentAt(const TfCollector& tf, const std::string& child, double stamp)
{
  size_t n = 0;
  for (const geometry_msgs::TransformStamped& t : sentFor(tf, child))
    n += t.header.stamp == ros::Time(stamp) ? 1 : 0;
  return n;
}
}  // namespace

// Runs first, before any clock exists in this process.
TEST(SimTime, PanelIsDestroyedPromptlyWithoutAnyClock)
{
  ASSERT_TRUE(ros::Time::isSimTime());
  ASSERT_TRUE(ros::Time::now().isZero());
  std::unique_ptr<PinnedFramesPanel> panel(new PinnedFramesPanel());
  typeRow(panel->rows[0], RowText{"no_clock", "base", "1", "2", "3", "", "", ""});
  ros::WallDuration(0.3).sleep();  // the worker now waits for a period that never ends
  Watchdog watchdog(20.0, "destroying a panel under a missing clock");
  panel.reset();
}

TEST(SimTime, PassesFollowTheRosClockAndAStoppedClockDoesNotHang)
{
  ASSERT_TRUE(ros::Time::isSimTime());
  ros::NodeHandle nh;
  TfCollector tf(nh, "/tf", 10000);
  ros::Publisher clock = nh.advertise<rosgraph_msgs::Clock>("/clock", 10);
  ASSERT_TRUE(waitUntil([&] { return clock.getNumSubscribers() > 0; }, 10.0));
  const auto publishClock = [&](double t)
  {
    rosgraph_msgs::Clock c;
    c.clock = ros::Time(t);
    clock.publish(c);
    return waitUntil([&] { return ros::Time::now() == ros::Time(t); }, 10.0);
  };

  std::unique_ptr<PinnedFramesPanel> panel(new PinnedFramesPanel());
  typeRow(panel->rows[0], RowText{"sim", "base", "1", "2", "3", "", "", ""});
  ASSERT_TRUE(publishClock(100.0));
  ASSERT_TRUE(waitUntil([&] { return sentAt(tf, "sim", 100.0) > 0; }, 10.0));
  // The clock stands still: a second of wall time is no new period, and the
  // worker looks at the clock about once a period, not more.
  const long wakes_before = panel->broadcast_worker->wakes;
  ros::WallDuration(1.0).sleep();
  const long wakes = panel->broadcast_worker->wakes - wakes_before;
  EXPECT_LE(sentFor(tf, "sim").size(), 4u);
  EXPECT_LE(wakes, 150);
  EXPECT_GE(wakes, 30);

  // A tenth of a second of ROS time brings passes again; so do a clock
  // that jumps back and one that jumps far ahead.
  for (const double t : {100.1, 50.0, 5000.0})
  {
    SCOPED_TRACE(t);
    ASSERT_TRUE(publishClock(t));
    EXPECT_TRUE(waitUntil([&] { return sentAt(tf, "sim", t) > 0; }, 10.0));
  }

  Watchdog watchdog(20.0, "destroying a panel under a stopped clock");
  panel.reset();
}

TEST(SimTime, BroadcastsUnderTheClockOfAReplayedBag)
{
  ASSERT_TRUE(ros::Time::isSimTime());
  ros::NodeHandle nh;
  TfCollector tf(nh, "/tf", 10000);
  // Two seconds of a topic at 10 Hz from 200,000 s on, later than any clock
  // of the tests before.
  const std::string dir = radar_test_tools::makeTempDir("panel_replay_");
  const char kWriteBag[] =
      "import sys, genpy, rosbag\n"
      "from std_msgs.msg import Time\n"
      "with rosbag.Bag(sys.argv[1], 'w') as bag:\n"
      "    for i in range(21):\n"
      "        t = genpy.Time.from_sec(200000 + 0.1 * i)\n"
      "        bag.write('/tick', Time(data=t), t)\n";
  radar_test_tools::NodeProcess write("/usr/bin/python3", {"-c", kWriteBag, dir + "/tick.bag"});
  ASSERT_EQ(0, write.wait(30.0)) << write.err();

  std::unique_ptr<PinnedFramesPanel> panel(new PinnedFramesPanel());
  typeRow(panel->rows[0], RowText{"replayed", "base", "1", "2", "3", "", "", ""});
  radar_test_tools::NodeProcess play("/usr/bin/rosbag", {"play", "--clock", "--quiet", dir + "/tick.bag"});
  ASSERT_EQ(0, play.wait(30.0)) << play.err();

  // Passes stamped with the bag's time, at many instants of it.
  std::set<ros::Time> stamps;
  for (const geometry_msgs::TransformStamped& t : sentFor(tf, "replayed"))
    if (t.header.stamp >= ros::Time(200000) && t.header.stamp <= ros::Time(200002))
      stamps.insert(t.header.stamp);
  EXPECT_GE(stamps.size(), 20u);

  Watchdog watchdog(20.0, "destroying a panel after the replay");
  panel.reset();
  radar_test_tools::removeTree(dir);
}
