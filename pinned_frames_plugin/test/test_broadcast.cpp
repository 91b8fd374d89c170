// What a panel sends to tf through a real master: frames, origin and
// rotation of each complete row, skipped rows, the pass rate and how often
// the loop wakes, the lock held only to copy the rows, and the end of
// broadcasting when rows or the panel go.
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <ros/ros.h>
#include <tf/transform_listener.h>

#include "panel_test_support.h"
#include "pinned_frames_plugin/pinned_frames_panel.h"

using pinned_frames_plugin::PinnedFramesPanel;
using namespace pinned_frames_test;

namespace
{
// Upper bound for waits that end as soon as their condition holds, so a passing test seldom uses
// much of it.
const double kWaitSeconds = 10.0;

// Waits for the newest transform between the two frames; time 0 asks tf for the latest one. A
// timeout is recorded as a failure but does not stop the test.
tf::StampedTransform lookup(const tf::TransformListener& listener, const std::string& parent, const std::string& child)
{
  tf::StampedTransform t;
  std::string error;
  EXPECT_TRUE(
      listener.waitForTransform(parent, child, ros::Time(0), ros::Duration(kWaitSeconds), ros::Duration(0.01), &error))
      << parent << " -> " << child << ": " << error;
  // lookupTransform throws when the transform is unknown, so after a timeout the
  // default-constructed value is returned instead and the caller's checks go on.
  if (listener.canTransform(parent, child, ros::Time(0)))
    listener.lookupTransform(parent, child, ros::Time(0), t);
  return t;
}

size_t countFor(const TfCollector& tf, const std::string& child) { return sentFor(tf, child).size(); }

// Members are built in the order declared, so nh exists when the collector takes it, and the
// collector exists before a test body creates its panel.
class Broadcast : public ::testing::Test
{
public:
  ros::NodeHandle nh;
  TfCollector tf{nh, "/tf", 10000};
};
}  // namespace

TEST_F(Broadcast, CompleteRowIsSentFromParentToChildWithItsOrigin)
{
  PinnedFramesPanel panel;
  tf::TransformListener listener;
  typeRow(panel.rows[0], RowText{"laser", "base_link", "1", "2", "3", "0", "0", "0"});
  const tf::StampedTransform t = lookup(listener, "base_link", "laser");
  // Whole numbers and zero angles pass through text and tf without rounding, so exact comparison
  // works here and for the rotation below.
  EXPECT_EQ(tf::Vector3(1, 2, 3), t.getOrigin());
  const tf::Quaternion q = t.getRotation();
  EXPECT_EQ(0.0, q.x());
  EXPECT_EQ(0.0, q.y());
  EXPECT_EQ(0.0, q.z());
  EXPECT_EQ(1.0, q.w());

  // The listener and the collector receive separately: a successful lookup does not mean the
  // collector has the message yet, and back() needs at least one element.
  ASSERT_TRUE(waitUntil([&] { return countFor(tf, "laser") > 0; }, kWaitSeconds));
  const geometry_msgs::TransformStamped sent = sentFor(tf, "laser").back();
  EXPECT_EQ("base_link", sent.header.frame_id);
  EXPECT_NEAR(ros::Time::now().toSec(), sent.header.stamp.toSec(), 5.0);  // stamped with the current time
}

TEST_F(Broadcast, AnglesUseTheFixedFactorAndThePitchIsNegated)
{
  PinnedFramesPanel panel;
  tf::TransformListener listener;
  struct Case
  {
    RowText row;
    double roll, pitch, yaw;  // as broadcast, in radians
  };
  // RowText lists yaw, pitch, roll, but the expected angles are roll, pitch, yaw. Each is the
  // degrees times 0.01745, with the pitch's sign turned: in the last case yaw 30 gives 0.5235,
  // pitch 20 gives -0.349 and roll 10 gives 0.1745.
  const Case cases[] = {
      {{"yaw90", "base", "0", "0", "0", "90", "", ""}, 0.0, 0.0, 1.5705},
      {{"pitch10", "base", "0", "0", "0", "", "10", ""}, 0.0, -0.1745, 0.0},
      {{"roll_neg20", "base", "0", "0", "0", "", "", "-20"}, -0.349, 0.0, 0.0},
      {{"all_three", "base", "0", "0", "0", "30", "20", "10"}, 0.1745, -0.349, 0.5235},
  };
  for (int i = 0; i < 4; ++i)
    typeRow(panel.rows[i], cases[i].row);
  for (const Case& c : cases)
  {
    const std::string child = c.row.child.toStdString();
    const tf::StampedTransform t = lookup(listener, "base", child);
    double roll, pitch, yaw;
    t.getBasis().getRPY(roll, pitch, yaw);
    EXPECT_NEAR(c.roll, roll, 1e-9) << child;
    EXPECT_NEAR(c.pitch, pitch, 1e-9) << child;
    EXPECT_NEAR(c.yaw, yaw, 1e-9) << child;
  }
  // 90 degrees is 1.5705 about Z, not pi/2.
  const tf::Quaternion q = lookup(listener, "base", "yaw90").getRotation();
  // A turn by a about Z is the quaternion (0, 0, sin(a/2), cos(a/2)), hence the halved angle.
  EXPECT_NEAR(std::sin(1.5705 / 2), q.z(), 1e-12);
  EXPECT_NEAR(std::cos(1.5705 / 2), q.w(), 1e-12);
  // pi/2 is about 1.570796, so the expected gap is near 0.0003, well above the 0.0001 asked for.
  EXPECT_GT(std::fabs(q.getAngle() - M_PI / 2), 1e-4);
  // 10 degrees of pitch is minus 0.1745 about Y.
  const tf::Quaternion p = lookup(listener, "base", "pitch10").getRotation();
  EXPECT_NEAR(0.0, p.x(), 1e-12);
  EXPECT_NEAR(std::sin(-0.1745 / 2), p.y(), 1e-12);
  EXPECT_NEAR(0.0, p.z(), 1e-12);
}

TEST_F(Broadcast, NumbersThatDoNotParseAreSentAsZero)
{
  PinnedFramesPanel panel;
  tf::TransformListener listener;
  // "abc", "x" and the comma in "1,5" make the whole entry invalid, so it counts as 0 rather than
  // as a leading part such as 1. Blanks around a number and exponents are accepted in the next
  // row.
  typeRow(panel.rows[0], RowText{"odd_numbers", "base", "abc", "1,5", "", "x", "", ""});
  typeRow(panel.rows[1], RowText{"spaced_numbers", "base", " 2 ", "-0.5", "1e1", "", "", ""});
  EXPECT_EQ(tf::Vector3(0, 0, 0), lookup(listener, "base", "odd_numbers").getOrigin());
  EXPECT_EQ(tf::Vector3(2, -0.5, 10), lookup(listener, "base", "spaced_numbers").getOrigin());
  EXPECT_EQ(tf::Quaternion(0, 0, 0, 1), lookup(listener, "base", "odd_numbers").getRotation());
}

TEST_F(Broadcast, OnlyRowsNamingBothFramesAreSent)
{
  PinnedFramesPanel panel;
  ros::WallDuration(0.3).sleep();
  EXPECT_EQ(0u, tf.size());  // six empty rows: nothing is sent

  panel.rows[0]->child_field->setText("orphan");  // no parent name
  typeRow(panel.rows[1], RowText{"", "parent_only", "1", "1", "1", "", "", ""});
  typeRow(panel.rows[2], RowText{"kept", "base", "1", "2", "3", "", "", ""});
  typeRow(panel.rows[3], RowText{"blank_parent", " ", "0", "0", "0", "", "", ""});
  // Twenty transforms of the complete row mean that many passes have gone by, so the zero counts
  // below show skipped rows and not a worker that had yet to start.
  ASSERT_TRUE(waitUntil([&] { return countFor(tf, "kept") >= 20; }, kWaitSeconds));
  EXPECT_EQ(0u, countFor(tf, "orphan"));
  EXPECT_EQ(0u, countFor(tf, ""));
  // A name of blanks only is a name, used unchanged.
  ASSERT_TRUE(waitUntil([&] { return countFor(tf, "blank_parent") > 0; }, kWaitSeconds));
  EXPECT_EQ(" ", sentFor(tf, "blank_parent").back().header.frame_id);
  for (const tf2_msgs::TFMessage& m : tf.snapshot())
    for (const geometry_msgs::TransformStamped& t : m.transforms)
      EXPECT_NE("parent_only", t.header.frame_id);
}

TEST_F(Broadcast, ARowWithANumberThatIsNotFiniteIsNotSent)
{
  PinnedFramesPanel panel;
  // "nan" parses as a number that is not finite, and 1e400 exceeds the range of a double and
  // becomes infinity, which stays infinite when converted to radians.
  typeRow(panel.rows[0], RowText{"nan_x", "base", "nan", "0", "0", "", "", ""});
  typeRow(panel.rows[1], RowText{"huge_yaw", "base", "0", "0", "0", "1e400", "", ""});
  typeRow(panel.rows[2], RowText{"finite", "base", "1", "0", "0", "", "", ""});
  ASSERT_TRUE(waitUntil([&] { return countFor(tf, "finite") >= 20; }, kWaitSeconds));
  EXPECT_EQ(0u, countFor(tf, "nan_x"));
  EXPECT_EQ(0u, countFor(tf, "huge_yaw"));
  // Once the number is finite again the row is sent.
  panel.rows[0]->x_field->setText("2");
  EXPECT_TRUE(waitUntil([&] { return countFor(tf, "nan_x") > 0; }, kWaitSeconds));
}

TEST_F(Broadcast, WakesAboutOncePerPeriodWithAndWithoutRows)
{
  struct Case
  {
    const char* name;
    int complete_rows;
  };
  for (const Case& c : {Case{"no rows", 0}, Case{"one complete row", 1}})
  {
    SCOPED_TRACE(c.name);
    PinnedFramesPanel panel;
    // Removes rows until the wanted number is left; with 0 the worker runs with nothing to send,
    // and it must still not spin.
    while (panel.rows.size() > c.complete_rows)
      panel.delOneTFWidget();
    if (c.complete_rows > 0)
      typeRow(panel.rows[0], RowText{"awake", "base", "1", "0", "0", "", "", ""});
    ros::WallDuration(0.2).sleep();
    // Read after a short pause, so that wakes caused by starting up and typing stay out of the
    // one-second count.
    const long before = panel.broadcast_worker->wakes;
    ros::WallDuration(1.0).sleep();
    const long in_one_second = panel.broadcast_worker->wakes - before;
    std::cout << c.name << ": " << in_one_second << " wakes in 1 s" << std::endl;
    EXPECT_LE(in_one_second, 150);  // 100 periods, a few early wakes
    EXPECT_GE(in_one_second, 30);   // still about every 10 ms
  }
}

TEST_F(Broadcast, KeepsSendingAtAboutOneHundredPassesASecond)
{
  PinnedFramesPanel panel;
  typeRow(panel.rows[0], RowText{"steady", "base", "1", "0", "0", "", "", ""});
  ASSERT_TRUE(waitUntil([&] { return countFor(tf, "steady") > 0; }, kWaitSeconds));
  // Counting starts after the first arrival, so connection time does not lower the rate. A period
  // of about 10 ms gives some 100 passes; the limits of 50 and 150 leave room for a loaded
  // machine.
  const size_t before = countFor(tf, "steady");
  ros::WallDuration(1.0).sleep();
  const size_t in_one_second = countFor(tf, "steady") - before;
  EXPECT_GE(in_one_second, 50u);
  EXPECT_LE(in_one_second, 150u);
  const std::vector<geometry_msgs::TransformStamped> sent = sentFor(tf, "steady");
  for (size_t i = 1; i < sent.size(); ++i)
    EXPECT_LT(sent[i - 1].header.stamp, sent[i].header.stamp);  // a fresh stamp every pass
}

TEST_F(Broadcast, EditsClearedNamesAndDeletedRowsTakeEffect)
{
  PinnedFramesPanel panel;
  tf::TransformListener listener;
  // The last row is used because delOneTFWidget() takes rows from the end, so the deletion below
  // hits this one.
  pinned_frames_plugin::TFSettingWidget* last = panel.rows.last();
  typeRow(last, RowText{"edited", "base", "1", "0", "0", "", "", ""});
  ASSERT_TRUE(waitUntil([&] { return countFor(tf, "edited") > 0; }, kWaitSeconds));
  last->x_field->setText("5");
  // back() is valid here since the wait above saw at least one transform, and the collected list
  // only grows.
  ASSERT_TRUE(waitUntil([&] { return sentFor(tf, "edited").back().transform.translation.x == 5.0; }, kWaitSeconds));

  // True when the count stands still for 0.3 s, about 30 periods, after a pause for messages
  // already on their way.
  const auto stopsSending = [&](const std::string& child)
  {
    ros::WallDuration(0.1).sleep();  // what a pass in flight sent
    const size_t settled = countFor(tf, child);
    ros::WallDuration(0.3).sleep();
    return countFor(tf, child) == settled;
  };
  last->child_field->clear();
  EXPECT_TRUE(stopsSending("edited"));
  // Taken once sending has stopped, so a higher count later can come only from the restored name.
  const size_t cleared = countFor(tf, "edited");
  last->child_field->setText("edited");
  ASSERT_TRUE(waitUntil([&] { return countFor(tf, "edited") > cleared; }, kWaitSeconds));
  panel.delOneTFWidget();
  EXPECT_TRUE(stopsSending("edited"));
}

TEST_F(Broadcast, DestroyingThePanelJoinsItsWorkerAndEndsItsBroadcasts)
{
  // This second panel outlives the first and shows that removing one leaves the other's broadcasts
  // running.
  std::unique_ptr<PinnedFramesPanel> other(new PinnedFramesPanel());
  typeRow(other->rows[0], RowText{"other", "base", "0", "0", "0", "", "", ""});
  std::unique_ptr<PinnedFramesPanel> panel(new PinnedFramesPanel());
  typeRow(panel->rows[0], RowText{"going", "base", "0", "0", "0", "", "", ""});
  ASSERT_TRUE(waitUntil([&] { return countFor(tf, "going") > 0 && countFor(tf, "other") > 0; }, kWaitSeconds));
  {
    // The time check below reports a slow destruction, but it is never reached if the join hangs;
    // the watchdog ends the program in that case.
    Watchdog watchdog(20.0, "destroying a broadcasting panel");
    const auto start = std::chrono::steady_clock::now();
    panel.reset();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  }
  ros::WallDuration(0.1).sleep();
  // Both counts are taken after the pause, so late messages from the destroyed panel are not
  // mistaken for new ones.
  const size_t going = countFor(tf, "going");
  const size_t other_before = countFor(tf, "other");
  ros::WallDuration(0.5).sleep();
  EXPECT_EQ(going, countFor(tf, "going"));
  // The process-wide broadcaster still serves the panel that stays.
  EXPECT_GT(countFor(tf, "other"), other_before + 10);
  Watchdog watchdog(20.0, "destroying the last panel");
  other.reset();
}

TEST_F(Broadcast, ClearingTheRunningFlagEndsTheLoop)
{
  PinnedFramesPanel panel;
  typeRow(panel.rows[0], RowText{"flagged", "base", "0", "0", "0", "", "", ""});
  ASSERT_TRUE(waitUntil([&] { return countFor(tf, "flagged") > 0; }, kWaitSeconds));
  // The queued call cannot run while the loop holds the worker's thread, so a timeout is the
  // expected result. That call stays queued and runs once the loop ends.
  EXPECT_FALSE(loopReturned(panel.broadcast_worker, 0.3));  // still broadcasting
  // Only the flag changes: the panel and its row stay, so the silence checked below comes from the
  // loop's end and not from a missing row.
  panel.broadcast_worker->running = false;
  EXPECT_TRUE(loopReturned(panel.broadcast_worker, kWaitSeconds));
  ros::WallDuration(0.1).sleep();
  const size_t stopped = countFor(tf, "flagged");
  ros::WallDuration(0.3).sleep();
  EXPECT_EQ(stopped, countFor(tf, "flagged"));
}

// As in rviz: a tf listener in the same process and many rows. The worker
// holds the lock that every keystroke needs only to copy the rows, never
// while it sends them (that took tens of milliseconds a pass here and
// starved the GUI thread).
TEST(BroadcastManyRows, TheLockIsHeldOnlyToCopyTheRows)
{
  const int kRows = 1000;
  tf::TransformListener listener;
  PinnedFramesPanel panel;
  while (panel.rows.size() < kRows)
    panel.addOneTFWidget();
  for (int i = 0; i < kRows; ++i)
  {
    const QString n = QString::number(i);
    typeRow(panel.rows[i], RowText{"many_" + n, "base", n, "0", "0", "", "", ""});
  }
  // Rows are typed in ascending order, so when the last one has arrived all 1000 are complete and
  // each later pass copies the full set.
  lookup(listener, "base", "many_" + std::to_string(kRows - 1));
  // Reset after the typing, so the maximum read below covers only passes over the full set of
  // rows.
  panel.broadcast_worker->longest_hold_s = 0.0;
  ros::WallDuration(1.5).sleep();
  const double held = panel.broadcast_worker->longest_hold_s;
  std::cout << "longest hold of the broadcast lock: " << held * 1e3 << " ms of CPU time" << std::endl;
  // The limit is 2 ms for copying 1000 rows. The value is CPU time, so being descheduled while
  // holding the lock does not count against it.
  EXPECT_LT(held, 0.002);
  EXPECT_GT(held, 0.0);  // the worker took the lock meanwhile
}
