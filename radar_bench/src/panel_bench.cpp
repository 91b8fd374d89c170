// The pinned frames panel's cost: broadcast passes per second and CPU per
// pass with 6 and with 200 complete rows, and the CPU an idle panel (no rows)
// costs. A tf listener runs in the process, as in rviz; its own cost, with no
// panel, is measured first and taken off. Qt runs offscreen against a master
// of the program's own. Prints Markdown table rows.
//
//   panel_bench [--seconds S]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>

#include <ros/ros.h>
#include <tf/transform_listener.h>

#include "pinned_frames_plugin/pinned_frames_panel.h"
#include "radar_test_tools/private_master.h"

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
  double seconds = 3.0;
  for (int i = 1; i + 1 < argc; i += 2)
  {
    if (std::string(argv[i]) == "--seconds")
      seconds = std::atof(argv[i + 1]);
    else
    {
      std::fprintf(stderr, "usage: panel_bench [--seconds S]\n");
      return 2;
    }
  }
  if (seconds <= 0)
  {
    std::fprintf(stderr, "panel_bench: --seconds must be positive\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  radar_test_tools::PrivateMaster master;
  master.exportEnvironment();
  ros::init(argc, argv, "panel_bench", ros::init_options::NoSigintHandler);
  QApplication app(argc, argv);
  ros::AsyncSpinner spinner(1);
  spinner.start();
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
  panel.reset();

  const auto perPass = [&](const Load& l)
  { return l.passes_per_s > 0 ? 1e6 * (l.cpu_per_s - baseline.cpu_per_s) / l.passes_per_s : 0.0; };
  std::printf("| panel idle (no rows) | %.2f %% of a core, %.0f wakes/s | tf listener's own %.2f %% taken off |\n",
              100 * (idle.cpu_per_s - baseline.cpu_per_s), idle.passes_per_s, 100 * baseline.cpu_per_s);
  std::printf("| panel with 6 rows | %.0f passes/s, %.1f us CPU per pass | a tf listener in the process |\n",
              six.passes_per_s, perPass(six));
  std::printf("| panel with 200 rows | %.0f passes/s, %.1f us CPU per pass | a tf listener in the process |\n",
              many.passes_per_s, perPass(many));
  spinner.stop();
  ros::shutdown();
  return 0;
}
