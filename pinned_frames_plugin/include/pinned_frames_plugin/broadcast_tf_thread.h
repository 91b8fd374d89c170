// The broadcast worker of one pinned frames panel. It lives in the panel's
// worker thread and sends every row that names both frames to tf, 100 passes
// a second, until the panel clears its running flag or ROS shuts down.
#ifndef PINNED_FRAMES_PLUGIN_BROADCAST_TF_THREAD_H
#define PINNED_FRAMES_PLUGIN_BROADCAST_TF_THREAD_H

#include <atomic>

#include <QMutex>
#include <QObject>
#include <QVector>

#include "pinned_frames_plugin/tf_setting_widget.h"

namespace pinned_frames_plugin
{
class BroadcastTFThread : public QObject
{
  Q_OBJECT
public:
  // `rows` is the panel's row list; it is not owned and must outlive the
  // worker.
  explicit BroadcastTFThread(QVector<TFSettingWidget*>* rows);

  QVector<TFSettingWidget*>* rows;
  std::atomic<bool> running;
  // Held for a whole broadcast pass; the GUI thread takes it around every
  // change of the row list or of a values list. Not recursive.
  QMutex lock;

public Q_SLOTS:
  // The broadcast loop; runs in the worker thread, started by its started().
  void broadcastTF();
};
}  // namespace pinned_frames_plugin

#endif  // PINNED_FRAMES_PLUGIN_BROADCAST_TF_THREAD_H
