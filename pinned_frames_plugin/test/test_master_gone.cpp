// A panel removed while its worker is held up in tf's first advertise,
// because the master went away after ROS started: the panel goes within a
// second, and once a master answers again the worker ends without sending
// the panel's rows and deletes itself and its thread. Its own program: the
// tf broadcaster is made once per process.
#include <chrono>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>
#include <ros/master.h>
#include <ros/ros.h>

#include "panel_test_support.h"
#include "pinned_frames_plugin/pinned_frames_panel.h"
#include "radar_test_tools/node_process.h"

using pinned_frames_plugin::BroadcastTFThread;
using pinned_frames_plugin::PinnedFramesPanel;
using namespace pinned_frames_test;

TEST(MasterGone, PanelGoesWithinASecondAndTheHeldUpWorkerEndsOnItsOwn)
{
  ASSERT_TRUE(ros::master::check());
  const int port = ros::master::getPort();
  XmlRpc::XmlRpcValue args, result, payload;
  args[0] = ros::this_node::getName();
  args[1] = "the test takes the master away";
  ros::master::execute("shutdown", args, result, payload, false);
  ASSERT_TRUE(waitUntil([] { return !ros::master::check(); }, 10.0));

  std::unique_ptr<PinnedFramesPanel> panel(new PinnedFramesPanel());
  typeRow(panel->rows[0], RowText{"orphaned", "base", "1", "2", "3", "", "", ""});
  const QPointer<QThread> thread = panel->worker_thread;
  const QPointer<BroadcastTFThread> worker = panel->broadcast_worker;
  ros::WallDuration(0.5).sleep();
  ASSERT_TRUE(thread->isRunning());
  ASSERT_EQ(0, worker->wakes);  // still before its first pass
  {
    Watchdog watchdog(10.0, "destroying a panel whose worker waits for a master");
    const auto start = std::chrono::steady_clock::now();
    panel.reset();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  }

  // A master on the same port again: the advertise returns and the worker,
  // stopped, ends before any pass.
  radar_test_tools::NodeProcess master("/usr/bin/rosmaster", {"--core", "-p", std::to_string(port), "-w", "3"});
  ASSERT_TRUE(waitUntil([] { return ros::master::check(); }, 20.0)) << master.err();
  ros::NodeHandle nh;
  TfCollector tf(nh, "/tf", 1000);
  const auto threadDeleted = [&]
  {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return thread.isNull();
  };
  EXPECT_TRUE(waitUntil(threadDeleted, 20.0));
  EXPECT_TRUE(worker.isNull());
  ros::WallDuration(0.5).sleep();
  EXPECT_TRUE(sentFor(tf, "orphaned").empty());
}
