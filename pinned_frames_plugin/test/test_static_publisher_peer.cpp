// The lines that Copy writes, run by roslaunch with tf's static transform
// publisher, give the same transforms that the panel broadcast.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>
#include <ros/ros.h>
#include <tf/transform_listener.h>

#include "panel_test_support.h"
#include "pinned_frames_plugin/pinned_frames_panel.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using pinned_frames_plugin::PinnedFramesPanel;
using namespace pinned_frames_test;
using radar_test_tools::NodeProcess;

namespace
{
// Parent first, in the order in which tf takes the target and the source frame, so a lookup gives
// the child's pose in its parent.
struct Frames
{
  std::string parent, child;
};

// Waits for the transform, giving up early when `source` (if any) has ended.
bool lookup(const tf::TransformListener& listener, const Frames& f, double timeout_s, tf::StampedTransform& t,
            NodeProcess* source = nullptr)
{
  // Wall time bounds the wait. The end is checked only after a failed half-second slice, so the
  // call can run slightly past the timeout.
  const ros::WallTime end = ros::WallTime::now() + ros::WallDuration(timeout_s);
  while (!listener.waitForTransform(f.parent, f.child, ros::Time(0), ros::Duration(0.5)))
  {
    if (ros::WallTime::now() > end || (source && !source->running()))
      return false;
  }
  // Time zero asks for the latest transform. lookupTransform() throws when there is none, so it
  // runs only after the wait has succeeded.
  listener.lookupTransform(f.parent, f.child, ros::Time(0), t);
  return true;
}
}  // namespace

TEST(StaticPublisherPeer, CopiedLinesPublishWhatThePanelBroadcast)
{
  // tf drops a leading slash from frame names.
  const std::vector<RowText> rows = {
      {"peer_laser", "peer_base", "1", "2", "3", "90", "10", "5"},
      {"peer_cam", "peer_laser", "-0.5", "0.25", "1.5", "-30", "-45", "170"},
      {"/peer_imu", "peer_base", "0", "0", "0.1", "0", "20", "0"},
      {"peer_a&b<c>", "peer_cam", "0.01", "0", "0", "", "-10", ""},
  };
  // Same order as the rows, since index i links the two lists and the recorded transforms. The
  // third child stands here without its slash.
  const std::vector<Frames> frames = {
      {"peer_base", "peer_laser"}, {"peer_laser", "peer_cam"}, {"peer_base", "peer_imu"}, {"peer_cam", "peer_a&b<c>"}};

  std::vector<tf::StampedTransform> broadcast(frames.size());
  std::string lines;
  {
    // The inner block also ends the first listener, so none of the transforms it has buffered can
    // answer the lookups made later.
    std::unique_ptr<PinnedFramesPanel> panel(new PinnedFramesPanel());
    // Spare rows have to go: Copy writes a line for an empty row too, and that line would start a
    // publisher without frame names.
    while (panel->rows.size() > static_cast<int>(rows.size()))
      panel->delOneTFWidget();
    for (size_t i = 0; i < rows.size(); ++i)
      typeRow(panel->rows[i], rows[i]);
    tf::TransformListener listener;
    for (size_t i = 0; i < frames.size(); ++i)
      ASSERT_TRUE(lookup(listener, frames[i], 10.0, broadcast[i])) << frames[i].child;
    // The lines must be taken while the panel still exists, and after the lookups have shown that
    // all four rows are on the air.
    panel->copyTFParameters();
    lines = QApplication::clipboard()->text().toStdString();
    Watchdog watchdog(20.0, "destroying the panel");
    panel.reset();  // from here on only the static publishers send these frames
  }

  const std::string dir = radar_test_tools::makeTempDir("pinned_frames_peer_");
  const std::string launch_file = dir + "/pinned_frames.launch";
  // The copied lines are bare node elements; a launch file needs them inside one launch element.
  radar_test_tools::writeFile(launch_file, "<launch>\n" + lines + "</launch>\n");
  tf::TransformListener listener;
  NodeProcess roslaunch("/usr/bin/roslaunch", {launch_file});
  for (size_t i = 0; i < frames.size(); ++i)
  {
    tf::StampedTransform t;
    // The long limit leaves roslaunch time to start its nodes, and passing the process ends the
    // wait early if it dies.
    ASSERT_TRUE(lookup(listener, frames[i], 60.0, t, &roslaunch)) << frames[i].child << "\n"
                                                                  << lines << "roslaunch out:\n"
                                                                  << roslaunch.out() << "\nerr:\n"
                                                                  << roslaunch.err();
    EXPECT_LT(t.getOrigin().distance(broadcast[i].getOrigin()), 1e-9) << frames[i].child;
    // The shortest path treats a quaternion and its negative as the same rotation. The limit is
    // wider than for the origin because acos near 1 turns a rounding error of 1e-16 into an angle
    // of some 1e-8.
    EXPECT_LT(t.getRotation().angleShortestPath(broadcast[i].getRotation()), 1e-6) << frames[i].child;
  }
  // Transforms can arrive although roslaunch complained about something, so its error output is
  // checked separately.
  EXPECT_EQ(std::string::npos, roslaunch.err().find("ERROR")) << roslaunch.err();
  // roslaunch is stopped before the directory with its launch file is removed.
  EXPECT_GE(roslaunch.interrupt(30.0), 0);
  radar_test_tools::removeTree(dir);
}
