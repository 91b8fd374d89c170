// Rows are added, deleted, edited and renamed as fast as the GUI thread can
// while the panel broadcasts: a fixed number of changes, and on until the
// worker has made a fixed number of passes meanwhile, however fast the
// machine. Every transform sent must be a whole row as the test typed it; in
// the sanitized build (tools/test.sh) a pass that reads a row being destroyed
// or a values list being replaced is a memory fault.
#include <algorithm>
#include <iostream>
#include <random>
#include <set>
#include <string>

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>
#include <ros/ros.h>

#include "panel_test_support.h"
#include "pinned_frames_plugin/pinned_frames_panel.h"

using pinned_frames_plugin::PinnedFramesPanel;
using pinned_frames_plugin::TFSettingWidget;
using namespace pinned_frames_test;

namespace
{
const int kMaxRows = 12;
const long kChanges = 4000;
const size_t kPasses = 100;           // tf messages the worker sends during the changes
const double kWatchdogSeconds = 120;  // only a worker that stopped broadcasting takes this long

// A row named hammer_<k> under hammer_base at (k, 2k, 3k); typeRow gives the
// names last, so the row is complete only with all its numbers.
RowText identity(int k, const QString& yaw)
{
  const QString n = QString::number(k);
  return RowText{"hammer_" + n, "hammer_base", n, QString::number(2 * k), QString::number(3 * k), yaw, "10", "-5"};
}

// Gives a row a new identity: nameless while its numbers change.
void rename(TFSettingWidget* row, int k)
{
  row->child_field->clear();
  typeRow(row, identity(k, row->yaw_field->text()));
}
}  // namespace

TEST(Hammer, AddDeleteAndEditsAgainstABroadcastingPanel)
{
  ros::NodeHandle nh;
  TfCollector tf(nh, "/tf", 100000);
  PinnedFramesPanel panel;
  std::mt19937 random(5);
  int next_id = 1;
  long operations = 0;
  const ros::WallTime watchdog = ros::WallTime::now() + ros::WallDuration(kWatchdogSeconds);
  while (operations < kChanges || tf.size() < kPasses)
  {
    ASSERT_LT(ros::WallTime::now(), watchdog) << operations << " changes, " << tf.size() << " tf messages";
    const int rows = panel.rows.size();
    const int op = rows == 0 ? 0 : rows >= kMaxRows ? 1 : static_cast<int>(random() % 4);
    if (op == 0)
    {
      panel.addOneTFWidget();
      typeRow(panel.rows.last(), identity(next_id++, QString::number(random() % 360)));
    }
    else if (op == 1)
    {
      panel.delOneTFWidget();
    }
    else if (op == 2)
    {
      TFSettingWidget* row = panel.rows[random() % rows];
      row->yaw_field->setText(QString::number(random() % 360));
      row->roll_field->setText(QString::number(-static_cast<int>(random() % 90)));
    }
    else
    {
      rename(panel.rows[random() % rows], next_id++);
    }
    if (++operations % 100 == 0)
      QCoreApplication::processEvents();  // layout work, as rviz's event loop would do
  }
  std::cout << operations << " changes while broadcasting" << std::endl;

  // Every transform sent during the hammering is a whole row as typed.
  ros::WallDuration(0.2).sleep();  // the passes in flight arrive
  size_t checked = 0;
  for (const tf2_msgs::TFMessage& m : tf.snapshot())
    for (const geometry_msgs::TransformStamped& t : m.transforms)
    {
      ASSERT_EQ("hammer_base", t.header.frame_id);
      ASSERT_EQ(0u, t.child_frame_id.find("hammer_")) << t.child_frame_id;
      const int k = std::stoi(t.child_frame_id.substr(7));
      ASSERT_EQ(k, t.transform.translation.x) << t.child_frame_id;
      ASSERT_EQ(2 * k, t.transform.translation.y) << t.child_frame_id;
      ASSERT_EQ(3 * k, t.transform.translation.z) << t.child_frame_id;
      ++checked;
    }
  std::cout << checked << " transforms checked" << std::endl;

  // What the panel holds now is what it sends.
  std::set<std::string> expected;
  for (const TFSettingWidget* row : panel.rows)
    expected.insert(row->values[0].toStdString());
  tf.clear();
  std::set<std::string> seen;
  const auto seenAll = [&]
  {
    seen.clear();
    for (const tf2_msgs::TFMessage& m : tf.snapshot())
      for (const geometry_msgs::TransformStamped& t : m.transforms)
        seen.insert(t.child_frame_id);
    return std::includes(seen.begin(), seen.end(), expected.begin(), expected.end());
  };
  ASSERT_TRUE(waitUntil(seenAll, 10.0));
  EXPECT_EQ(expected, seen);
}
