// The pinned frames panel: a scrollable column of transform rows under the
// buttons Copy, Delete and Add. Every row that names both frames is broadcast
// to tf while the panel exists; Copy puts one launch line per row on the
// clipboard for tf's static transform publisher.
#ifndef PINNED_FRAMES_PLUGIN_PINNED_FRAMES_PANEL_H
#define PINNED_FRAMES_PLUGIN_PINNED_FRAMES_PANEL_H

#include <QHBoxLayout>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QVector>
#include <QWidget>

#include <rviz/panel.h>

#include "pinned_frames_plugin/broadcast_tf_thread.h"
#include "pinned_frames_plugin/tf_setting_widget.h"

namespace pinned_frames_plugin
{
class PinnedFramesPanel : public rviz::Panel
{
  Q_OBJECT
public:
  explicit PinnedFramesPanel(QWidget* parent = nullptr);
  ~PinnedFramesPanel() override;

  QVector<TFSettingWidget*> rows;  // top to bottom; the worker holds its address
  QVBoxLayout* rows_layout;        // the button bar, then the rows
  QWidget* button_bar;
  QHBoxLayout* button_bar_layout;
  QPushButton* copy_button;
  QPushButton* add_button;
  QPushButton* delete_button;
  // The worker thread and the worker delete themselves when the thread
  // finishes; the panel deletes the thread when it finished in time.
  QThread* worker_thread;
  BroadcastTFThread* broadcast_worker;

public Q_SLOTS:
  void addOneTFWidget();
  void delOneTFWidget();
  void copyTFParameters();
};
}  // namespace pinned_frames_plugin

#endif  // PINNED_FRAMES_PLUGIN_PINNED_FRAMES_PANEL_H
