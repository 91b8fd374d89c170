#include "pinned_frames_plugin/broadcast_tf_thread.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <ros/ros.h>
#include <tf/transform_broadcaster.h>

namespace pinned_frames_plugin
{
namespace
{
const double kPassesPerSecond = 100.0;
// Under simulated time the wait cannot know when the clock will move: it
// looks again after this much wall time (seconds), one period.
const double kSimTimeSlice = 1.0 / kPassesPerSecond;
// Added to a wait under wall time (seconds): the wait runs on the monotonic
// clock, and a wall clock that runs a little slower (being slewed) would
// otherwise need a second, tiny wait before each pass.
const double kWakeMargin = 0.0002;

// This thread's CPU time in seconds.
double threadCpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// The number an entry reads as; false when it is not finite.
bool finiteNumber(const QString& text, double& value)
{
  value = text.toDouble();
  return std::isfinite(value);
}
}  // namespace

bool rowTransform(const QVector<QString>& v, tf::Transform& transform)
{
  if (v[kChildFrame].isEmpty() || v[kParentFrame].isEmpty())
    return false;
  double x, y, z, yaw, pitch, roll;
  if (!finiteNumber(v[kXValue], x) || !finiteNumber(v[kYValue], y) || !finiteNumber(v[kZValue], z) ||
      !finiteNumber(v[kYawRad], yaw) || !finiteNumber(v[kPitchRad], pitch) || !finiteNumber(v[kRollRad], roll))
    return false;
  transform.setOrigin(tf::Vector3(x, y, z));
  tf::Quaternion rotation;
  rotation.setRPY(roll, -pitch, yaw);
  transform.setRotation(rotation);
  return true;
}

BroadcastTFThread::BroadcastTFThread(QVector<TFSettingWidget*>* rows)
  : QObject(nullptr), rows(rows), running(true), wakes(0), longest_hold_s(0.0)
{
}

void BroadcastTFThread::stop()
{
  {
    QMutexLocker hold(&lock);
    running = false;
    rows = nullptr;
  }
  QMutexLocker hold(&wait_lock_);
  wake_.wakeAll();
}

void BroadcastTFThread::waitUntil(const ros::Time& now, const ros::Time& next)
{
  QMutexLocker hold(&wait_lock_);
  while (running && ros::ok())
  {
    const ros::Time t = ros::Time::now();
    if (t >= next || t < now)
      return;
    // Wall time is ROS time unless the clock is simulated.
    const double wait_s = ros::Time::isSimTime() ? kSimTimeSlice : (next - t).toSec() + kWakeMargin;
    wake_.wait(&wait_lock_,
               QDeadlineTimer(std::chrono::nanoseconds(static_cast<int64_t>(wait_s * 1e9)), Qt::PreciseTimer));
    ++wakes;
  }
}

void BroadcastTFThread::broadcastTF()
{
  // One broadcaster for the whole process, made on the first call of any
  // panel's worker; the initialisation of a local static is thread-safe. Its
  // advertise waits until a master answers: the panel does not wait for
  // that when it goes (stop()).
  static tf::TransformBroadcaster broadcaster;
  const ros::Duration period(1.0 / kPassesPerSecond);
  ros::Time period_start = ros::Time::now();
  QVector<QVector<QString>> pass;
  while (ros::ok() && running)
  {
    {
      QMutexLocker hold(&lock);
      const double held_from = threadCpuSeconds();
      if (!rows)
        break;
      for (const TFSettingWidget* row : *rows)
        pass.append(row->values);  // shares the strings, copies nothing
      longest_hold_s = std::max(longest_hold_s.load(), threadCpuSeconds() - held_from);
    }
    for (const QVector<QString>& v : pass)
    {
      tf::Transform transform;
      if (rowTransform(v, transform))
        broadcaster.sendTransform(tf::StampedTransform(transform, ros::Time::now(), v[kParentFrame].toStdString(),
                                                       v[kChildFrame].toStdString()));
    }
    pass.resize(0);  // keeps the capacity for the next pass

    // As ros::Rate::sleep: the next period starts one period after this one
    // in ROS time; a clock that jumped back counts from now, and a pass more
    // than a whole period late starts afresh.
    const ros::Time now = ros::Time::now();
    ros::Time next = now < period_start ? now + period : period_start + period;
    period_start = next;
    if (next <= now)
    {
      if (now > next + period)
        period_start = now;
      continue;
    }
    waitUntil(now, next);
  }
}
}  // namespace pinned_frames_plugin
