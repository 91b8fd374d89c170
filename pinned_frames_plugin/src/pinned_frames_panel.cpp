#include "pinned_frames_plugin/pinned_frames_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QMutexLocker>
#include <QScrollArea>

#include <pluginlib/class_list_macros.hpp>

#include "pinned_frames_plugin/launch_line.h"

namespace pinned_frames_plugin
{
namespace
{
const int kFirstRows = 6;
// How long destruction waits for the worker thread to finish, in ms. A worker
// still held up after that (tf's first advertise waits for a master that
// answers) has let go of the rows and finishes on its own.
const unsigned long kStopWaitMs = 500;
}  // namespace

PinnedFramesPanel::PinnedFramesPanel(QWidget* parent) : rviz::Panel(parent), worker_thread(new QThread())
{
  QWidget* content = new QWidget(this);
  QVBoxLayout* panel_layout = new QVBoxLayout(this);
  QScrollArea* scroll_area = new QScrollArea();
  button_bar = new QWidget();
  rows_layout = new QVBoxLayout();
  broadcast_worker = new BroadcastTFThread(&rows);
  button_bar_layout = new QHBoxLayout(button_bar);
  copy_button = new QPushButton("Copy");
  add_button = new QPushButton("Add");
  delete_button = new QPushButton("Delete");

  button_bar_layout->addWidget(copy_button);
  button_bar_layout->addWidget(delete_button);
  button_bar_layout->addWidget(add_button);
  rows_layout->addWidget(button_bar);
  rows_layout->setMargin(0);
  rows_layout->setSpacing(0);

  // The worker is not running yet, so the lock Add takes is always free here.
  for (int i = 0; i < kFirstRows; ++i)
    addOneTFWidget();

  content->setLayout(rows_layout);
  scroll_area->setWidget(content);
  scroll_area->setWidgetResizable(true);
  panel_layout->addWidget(scroll_area);

  broadcast_worker->moveToThread(worker_thread);
  connect(add_button, SIGNAL(clicked()), this, SLOT(addOneTFWidget()));
  connect(delete_button, SIGNAL(clicked()), this, SLOT(delOneTFWidget()));
  connect(copy_button, SIGNAL(clicked()), this, SLOT(copyTFParameters()));
  connect(worker_thread, SIGNAL(started()), broadcast_worker, SLOT(broadcastTF()));
  // The worker goes when its thread finishes, on that thread; the thread
  // object goes on the GUI thread afterwards unless the panel deletes it.
  connect(worker_thread, SIGNAL(finished()), broadcast_worker, SLOT(deleteLater()));
  connect(worker_thread, SIGNAL(finished()), worker_thread, SLOT(deleteLater()));
  worker_thread->start();
}

PinnedFramesPanel::~PinnedFramesPanel()
{
  broadcast_worker->stop();
  worker_thread->quit();
  if (worker_thread->wait(kStopWaitMs))
    delete worker_thread;  // the worker went as its thread finished
}

void PinnedFramesPanel::addOneTFWidget()
{
  TFSettingWidget* row = new TFSettingWidget();
  row->broadcast_lock = &broadcast_worker->lock;
  QMutexLocker hold(&broadcast_worker->lock);
  rows_layout->addWidget(row);
  rows.append(row);
}

void PinnedFramesPanel::delOneTFWidget()
{
  QMutexLocker hold(&broadcast_worker->lock);
  if (rows.isEmpty())
    return;
  delete rows.last();  // also takes it out of the rows layout
  rows.removeLast();
}

void PinnedFramesPanel::copyTFParameters()
{
  QString text;
  for (const TFSettingWidget* row : rows)
    text += launchLine(row->values);
  QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
}  // namespace pinned_frames_plugin

PLUGINLIB_EXPORT_CLASS(pinned_frames_plugin::PinnedFramesPanel, rviz::Panel)
