// The broadcast worker of one pinned frames panel. It lives in the panel's
// worker thread and sends every row that names both frames to tf, 100 passes
// a second, until the panel stops it or ROS shuts down.
#ifndef PINNED_FRAMES_PLUGIN_BROADCAST_TF_THREAD_H
#define PINNED_FRAMES_PLUGIN_BROADCAST_TF_THREAD_H

#include <atomic>

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <tf/transform_datatypes.h>

#include "pinned_frames_plugin/tf_setting_widget.h"

namespace pinned_frames_plugin
{
// The transform of one values list, from its parent to its child frame:
// origin (x, y, z), rotation setRPY(roll, -pitch, yaw), numbers read with
// QString::toDouble (0 for text that is not a number). False, and `transform`
// unspecified, when the row names no child or no parent frame, or when a
// number reads as a value that is not finite ("nan", "inf", "1e400"): tf
// refuses such transforms, so the row is not sent.
bool rowTransform(const QVector<QString>& values, tf::Transform& transform);

class BroadcastTFThread : public QObject
{
  Q_OBJECT
public:
  // `rows` is the panel's row list; it is not owned. The panel calls stop()
  // before the list goes.
  explicit BroadcastTFThread(QVector<TFSettingWidget*>* rows);

  // The panel's row list; null once stop() has run. Read and cleared only
  // under `lock`.
  QVector<TFSettingWidget*>* rows;
  std::atomic<bool> running;
  // Held by the worker only while it copies the values lists of a pass (the
  // sends happen after it is released), and by the GUI thread around every
  // change of the row list or of a values list. Not recursive.
  QMutex lock;
  // Times the loop woke from waiting for the next period: about 100 a second.
  std::atomic<long> wakes;
  // The longest time the worker held `lock` at once, in seconds of the
  // worker thread's CPU time (so that a loaded machine's scheduling does not
  // count): the work that a GUI change may have to wait for.
  std::atomic<double> longest_hold_s;

  // From the GUI thread, when the panel goes: clears the running flag and the
  // row list pointer under `lock` and wakes the loop. Once it has returned,
  // the worker never reads the panel's rows again, even when it is held up
  // elsewhere (tf's first advertise waits for a master that answers).
  void stop();

public Q_SLOTS:
  // The broadcast loop; runs in the worker thread, started by its started().
  void broadcastTF();

private:
  // Waits until the ROS clock reaches `next`, the loop is stopped or ROS
  // ends; returns early when the clock jumps back before `now`.
  void waitUntil(const ros::Time& now, const ros::Time& next);

  QMutex wait_lock_;  // guards the sleep on `wake_` against a lost stop()
  QWaitCondition wake_;
};
}  // namespace pinned_frames_plugin

#endif  // PINNED_FRAMES_PLUGIN_BROADCAST_TF_THREAD_H
