// How long a keystroke in the pinned frames panel takes while the panel
// broadcasts many rows and a tf listener runs in the process, as in rviz.
// Each keystroke replaces a row's values list under the broadcast lock, so
// it waits for whatever the worker does while holding it. Qt runs offscreen
// against a master of the program's own. Prints one line per row count.
//
//   typing_bench [--keys N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCoreApplication>

#include <ros/ros.h>
#include <tf/transform_listener.h>

#include "pinned_frames_plugin/pinned_frames_panel.h"
#include "radar_test_tools/private_master.h"

using pinned_frames_plugin::PinnedFramesPanel;

namespace
{
const int kRowCounts[] = {6, 200, 1000};

// Milliseconds of each of `keys` keystrokes into the x fields of the rows.
std::vector<double> typeKeys(PinnedFramesPanel& panel, int keys)
{
  std::vector<double> ms;
  for (int k = 0; k < keys; ++k)
  {
    QLineEdit* field = panel.rows[k % panel.rows.size()]->x_field;
    const QString text = field->text() + QString::number(k % 10);
    const auto start = std::chrono::steady_clock::now();
    field->setText(text);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (k % 10 == 0)
      QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // a fast typist, not a flood
  }
  return ms;
}

double percentile(std::vector<double> v, double p)
{
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}
}  // namespace

int main(int argc, char** argv)
{
  int keys = 300;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--keys") == 0)
      keys = std::atoi(argv[i + 1]);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  radar_test_tools::PrivateMaster master;
  master.exportEnvironment();
  ros::init(argc, argv, "typing_bench", ros::init_options::NoSigintHandler);
  ros::NodeHandle nh;
  ros::AsyncSpinner spinner(2);
  spinner.start();
  tf::TransformListener listener;
  std::printf("rows  keystrokes  median_ms  p99_ms  worst_ms  longest_lock_hold_cpu_ms\n");
  for (const int rows : kRowCounts)
  {
    std::unique_ptr<PinnedFramesPanel> panel(new PinnedFramesPanel());
    while (panel->rows.size() < rows)
      panel->addOneTFWidget();
    for (int i = 0; i < rows; ++i)
    {
      panel->rows[i]->child_field->setText(QString("bench_%1").arg(i));
      panel->rows[i]->parent_field->setText("base");
    }
    ros::WallDuration(1.0).sleep();  // the listener has every frame
    panel->broadcast_worker->longest_hold_s = 0.0;
    const std::vector<double> ms = typeKeys(*panel, keys);
    std::printf("%4d  %10d  %9.3f  %6.3f  %8.3f  %24.3f\n", rows, keys, percentile(ms, 0.5), percentile(ms, 0.99),
                *std::max_element(ms.begin(), ms.end()), panel->broadcast_worker->longest_hold_s * 1e3);
    std::fflush(stdout);
  }
  spinner.stop();
  ros::shutdown();
  return 0;
}
