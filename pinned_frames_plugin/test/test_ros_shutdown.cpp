// The end of ROS ends a panel's broadcast loop by itself; the worker thread
// then idles until the panel goes. Its own program: ROS is gone afterwards.
#include <gtest/gtest.h>
#include <ros/ros.h>

#include "panel_test_support.h"
#include "pinned_frames_plugin/pinned_frames_panel.h"

using pinned_frames_plugin::PinnedFramesPanel;
using namespace pinned_frames_test;

TEST(RosShutdown, EndsTheBroadcastLoopAndThePanelStillGoesCleanly)
{
  std::unique_ptr<PinnedFramesPanel> panel(new PinnedFramesPanel());
  typeRow(panel->rows[0], RowText{"until_shutdown", "base", "1", "2", "3", "", "", ""});
  EXPECT_FALSE(loopReturned(panel->broadcast_worker, 0.3));
  ros::shutdown();
  EXPECT_TRUE(loopReturned(panel->broadcast_worker, 10.0));
  EXPECT_TRUE(panel->worker_thread->isRunning());  // idles in its event loop
  Watchdog watchdog(20.0, "destroying a panel after the end of ROS");
  panel.reset();
}
