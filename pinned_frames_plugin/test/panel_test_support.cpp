/*
 * Drives and observes a panel from a test: it types into a row's fields, picks one child's
 * transforms out of what was collected, and puts time limits on the worker's loop and on steps
 * that might hang.
 */
#include "panel_test_support.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include <memory>

#include <QMetaObject>

#include <ros/ros.h>

namespace pinned_frames_test
{
// A row that already has both names stays complete while its numbers change one by one.
void typeRow(pinned_frames_plugin::TFSettingWidget* row, const RowText& text)
{
  row->x_field->setText(text.x);
  row->y_field->setText(text.y);
  row->z_field->setText(text.z);
  row->yaw_field->setText(text.yaw);
  row->pitch_field->setText(text.pitch);
  row->roll_field->setText(text.roll);
  row->parent_field->setText(text.parent);
  row->child_field->setText(text.child);
}

std::vector<geometry_msgs::TransformStamped> sentFor(const TfCollector& tf, const std::string& child)
{
  std::vector<geometry_msgs::TransformStamped> found;
  for (const tf2_msgs::TFMessage& m : tf.snapshot())
    for (const geometry_msgs::TransformStamped& t : m.transforms)
      if (t.child_frame_id == child)
        found.push_back(t);
  return found;
}

bool loopReturned(pinned_frames_plugin::BroadcastTFThread* worker, double timeout_s)
{
  // Shared with the queued call, which may still run after a timeout has ended this function.
  auto ran = std::make_shared<std::atomic<bool>>(false);
  QMetaObject::invokeMethod(
      worker, [ran] { *ran = true; }, Qt::QueuedConnection);
  return waitUntil([ran] { return ran->load(); }, timeout_s);
}

Watchdog::Watchdog(double seconds, const std::string& what)
{
  thread_ = std::thread(
      [this, seconds, what]
      {
        std::unique_lock<std::mutex> g(mutex_);
        // The result is done_, so a finish before the wait starts counts too.
        if (!cv_.wait_for(g, std::chrono::duration<double>(seconds), [this] { return done_; }))
        {
          std::cerr << "FAILED: " << what << " did not return within " << seconds << " s" << std::endl;
          std::_Exit(1);
        }
      });
}

Watchdog::~Watchdog()
{
  {
    std::lock_guard<std::mutex> g(mutex_);
    done_ = true;
  }
  // Wakes the thread at once; otherwise the join could last until the timeout.
  cv_.notify_all();
  thread_.join();
}
}  // namespace pinned_frames_test
