#include "pinned_frames_plugin/broadcast_tf_thread.h"

#include <string>

#include <QMutexLocker>

#include <ros/ros.h>
#include <tf/transform_broadcaster.h>

namespace pinned_frames_plugin
{
namespace
{
const double kPassesPerSecond = 100.0;
const ros::WallDuration kWaitSlice(0.001);

// Sends one row to tf as the transform from its parent to its child frame;
// rows without a child or parent name are skipped.
void sendRow(tf::TransformBroadcaster& broadcaster, const QVector<QString>& v)
{
  if (v[kChildFrame].isEmpty() || v[kParentFrame].isEmpty())
    return;
  const std::string child = v[kChildFrame].toStdString();
  const std::string parent = v[kParentFrame].toStdString();
  const double x = v[kXValue].toDouble();
  const double y = v[kYValue].toDouble();
  const double z = v[kZValue].toDouble();
  const double yaw = v[kYawRad].toDouble();
  const double pitch = -v[kPitchRad].toDouble();
  const double roll = v[kRollRad].toDouble();
  tf::Transform transform;
  transform.setOrigin(tf::Vector3(x, y, z));
  tf::Quaternion rotation;
  rotation.setRPY(roll, pitch, yaw);
  transform.setRotation(rotation);
  broadcaster.sendTransform(tf::StampedTransform(transform, ros::Time::now(), parent, child));
}

// Waits as ros::Rate::sleep does for the start of the next period, measured
// in ROS time, but in short wall-clock slices that also watch `running` and
// ros::ok(): a stopped simulated clock (paused or finished bag) must not keep
// the worker from ending when its panel goes.
void waitForNextPeriod(ros::Time& period_start, const ros::Duration& period, const std::atomic<bool>& running)
{
  const ros::Time now = ros::Time::now();
  ros::Time next = period_start + period;
  if (now < period_start)  // the clock jumped back: count from now
    next = now + period;
  period_start = next;
  if (next <= now)
  {
    if (now > next + period)  // more than a whole period late: start afresh
      period_start = now;
    return;
  }
  while (running && ros::ok())
  {
    const ros::Time t = ros::Time::now();
    if (t >= next || t < now)
      return;
    kWaitSlice.sleep();
  }
}
}  // namespace

BroadcastTFThread::BroadcastTFThread(QVector<TFSettingWidget*>* rows) : QObject(nullptr), rows(rows), running(true) {}

void BroadcastTFThread::broadcastTF()
{
  // One broadcaster for the whole process, made on the first call of any
  // panel's worker; the initialisation of a local static is thread-safe.
  static tf::TransformBroadcaster broadcaster;
  const ros::Duration period(1.0 / kPassesPerSecond);
  ros::Time period_start = ros::Time::now();
  while (ros::ok() && running)
  {
    {
      QMutexLocker hold(&lock);
      for (int i = 0; i < rows->size(); ++i)
        sendRow(broadcaster, (*rows)[i]->values);
    }
    waitForNextPeriod(period_start, period, running);
  }
}
}  // namespace pinned_frames_plugin
