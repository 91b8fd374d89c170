// The pinned frames panel's cost: broadcast passes per second and CPU per
// pass with 6 and with 200 complete rows, the CPU an idle panel (no rows)
// costs, and how long a keystroke takes while 6, 200 and 1,000 rows are
// broadcast (each keystroke replaces a row's values list under the broadcast
// lock, so it waits for whatever the worker does while holding it). A tf
// listener runs in the process, as in rviz; its own cost, with no panel, is
// measured first and taken off. Qt runs offscreen against a master of the
// program's own. Prints Markdown table rows.
//
//   panel_bench [--seconds S] [--keys N]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCoreApplication>

#include <ros/ros.h>
#include <tf/transform_listener.h>

#include "pinned_frames_plugin/pinned_frames_panel.h"
#include "bench_support.h"

using namespace pinned_frames_plugin;

namespace
{
double processCpuSeconds()
{
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

struct Load
{
  double passes_per_s = 0;
  double cpu_per_s = 0;  // CPU seconds per wall second, the whole process
};

// Lets the process run for `seconds` of wall time and measures it.
Load measure(double seconds, const BroadcastTFThread* worker)
{
  const long wakes = worker ? worker->wakes.load() : 0;
  const double cpu = processCpuSeconds();
  const ros::WallTime start = ros::WallTime::now();
  ros::WallDuration(seconds).sleep();
  const double wall = (ros::WallTime::now() - start).toSec();
  Load load;
  load.passes_per_s = worker ? (worker->wakes.load() - wakes) / wall : 0;
  load.cpu_per_s = (processCpuSeconds() - cpu) / wall;
  return load;
}

// Milliseconds of each of `keys` keystrokes into the x fields of the rows,
// typed as a fast typist would (3 ms apart), the GUI's events served between.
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
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  return ms;
}

double percentile(std::vector<double> v, double p)
{
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

void fillRows(PinnedFramesPanel& panel, int count)
{
  while (panel.rows.size() < count)
    panel.addOneTFWidget();
  while (panel.rows.size() > count)
    panel.delOneTFWidget();
  for (int i = 0; i < panel.rows.size(); ++i)
  {
    TFSettingWidget* row = panel.rows[i];
    row->x_field->setText(QString::number(0.1 * i));
    row->y_field->setText("0.5");
    row->z_field->setText("0.25");
    row->yaw_field->setText("90");
    row->pitch_field->setText("1");
    row->roll_field->setText("-2");
    row->parent_field->setText("base_link");
    row->child_field->setText(QString("frame_%1").arg(i));
  }
}
}  // namespace

int main(int argc, char** argv)
{
  std::map<std::string, double> options = {{"seconds", 3.0}, {"keys", 300}};
  if (!radar_bench::readOptions(argc, argv, options, "panel_bench [--seconds S] [--keys N]"))
    return 2;
  const double seconds = options["seconds"];
  const int keys = static_cast<int>(options["keys"]);
  if (seconds <= 0 || keys < 1)
  {
    std::fprintf(stderr, "panel_bench: --seconds and --keys must be positive\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  radar_bench::OwnRos ros_own(argc, argv, "panel_bench");
  QApplication app(argc, argv);
  tf::TransformListener listener;

  const Load baseline = measure(seconds, nullptr);
  std::unique_ptr<PinnedFramesPanel> panel(new PinnedFramesPanel);
  fillRows(*panel, 0);
  ros::WallDuration(0.5).sleep();  // the worker's first advertise
  const Load idle = measure(seconds, panel->broadcast_worker);
  fillRows(*panel, 6);
  const Load six = measure(seconds, panel->broadcast_worker);
  fillRows(*panel, 200);
  const Load many = measure(seconds, panel->broadcast_worker);

  struct Typing
  {
    int rows;
    std::vector<double> ms;
  };
  std::vector<Typing> typing;
  for (const int rows : {6, 200, 1000})
  {
    fillRows(*panel, rows);
    ros::WallDuration(1.0).sleep();  // the listener has every frame
    typing.push_back({rows, typeKeys(*panel, keys)});
  }
  panel.reset();

  const auto perPass = [&](const Load& l)
  { return l.passes_per_s > 0 ? 1e6 * (l.cpu_per_s - baseline.cpu_per_s) / l.passes_per_s : 0.0; };
  std::printf("| panel idle (no rows) | %.2f %% of a core, %.0f wakes/s | tf listener's own %.2f %% taken off |\n",
              100 * (idle.cpu_per_s - baseline.cpu_per_s), idle.passes_per_s, 100 * baseline.cpu_per_s);
  std::printf("| panel with 6 rows | %.0f passes/s, %.1f us CPU per pass | a tf listener in the process |\n",
              six.passes_per_s, perPass(six));
  std::printf("| panel with 200 rows | %.0f passes/s, %.1f us CPU per pass | a tf listener in the process |\n",
              many.passes_per_s, perPass(many));
  for (const Typing& t : typing)
    std::printf(
        "| keystroke with %d rows broadcast | median %.3f ms, 99th percentile %.3f ms, worst %.3f ms | %zu "
        "keystrokes, a tf listener in the process (target < 50 ms) |\n",
        t.rows, percentile(t.ms, 0.5), percentile(t.ms, 0.99), *std::max_element(t.ms.begin(), t.ms.end()),
        t.ms.size());
  return 0;
}
