// Publish-to-receive latency of the gates' clouds on a vehicle's worth of
// radars: the drive simulator plays six radars at 20 Hz with about 1,000
// targets per frame (1,500 clutter points, of which about 1,000 are in a
// radar's view), six gates check them, and this program takes every
// "pcl_<n>" cloud and measures the wall time from the gate's stamp (set just
// before it publishes) to the cloud's arrival here. Also reports the largest
// resident memory of the simulator and of the gates. Prints Markdown table
// rows.
//
//   latency_bench [--duration SECONDS] [--clutter N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <ros/package.h>
#include <ros/ros.h>
#include <sensor_msgs/PointCloud2.h>

#include <radar_msgs/RadarTarget.h>
#include <radar_names/topics.h>

#include "bench_support.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/wait_until.h"

using namespace radar_test_tools;

namespace
{
// The simulator's _radars list and the printed rows spell out six radars themselves, so a change
// here has to be made there too.
const int kRadars = 6;

// Cloud delays in milliseconds. The spinner thread appends through take() while main runs the
// drive, hence the lock around the vector.
struct Latencies
{
  std::mutex lock;
  std::vector<double> ms;

  void take(const sensor_msgs::PointCloud2::ConstPtr& cloud)
  {
    // Taken before the lock, so waiting for the mutex does not count as latency. As a double, a
    // present-day time in seconds resolves to about 0.24 microseconds, well below the two decimals
    // of a millisecond that are printed.
    const double late = (ros::WallTime::now().toSec() - cloud->header.stamp.toSec()) * 1e3;
    std::lock_guard<std::mutex> hold(lock);
    ms.push_back(late);
  }
};

// The number of targets in radar 0's frames, to show what the gates got.
struct TargetCount
{
  std::mutex lock;
  unsigned long frames = 0, targets = 0;

  void take(const radar_msgs::RadarTarget::ConstPtr& frame)
  {
    std::lock_guard<std::mutex> hold(lock);
    ++frames;
    targets += frame->target_count;
  }
};

// Nearest-rank percentile with p from 0 to 1, taken by value because it sorts. For 100 values, p =
// 0.99 gives 0.99 * 99 + 0.5 = 98.51, so index 98; p = 0.5 gives index 50, the upper of the two
// middle values, without averaging. An empty vector gives 0.
double percentile(std::vector<double> v, double p)
{
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[at];
}
}  // namespace

int main(int argc, char** argv)
{
  std::map<std::string, double> options = {{"duration", 12.0}, {"clutter", 1500}};
  if (!radar_bench::readOptions(argc, argv, options, "latency_bench [--duration SECONDS] [--clutter N]"))
    return 2;
  const double duration = options["duration"];
  const int clutter = static_cast<int>(options["clutter"]);
  if (duration <= 0 || clutter < 0)
  {
    std::fprintf(stderr, "latency_bench: --duration must be positive and --clutter not negative\n");
    return 2;
  }

  radar_bench::OwnRos ros_own(argc, argv, "latency_bench");
  ros::NodeHandle nh;
  // Declared before the subscribers that point at them: destruction runs in reverse, so the
  // subscriptions go before the objects their callbacks write into.
  Latencies latencies;
  TargetCount count;
  std::vector<ros::Subscriber> subs;
  std::vector<std::unique_ptr<NodeProcess>> gates;
  // Radar 0 alone supplies the targets per frame printed for the whole run. A queue of 100 holds 5
  // s of frames at 20 Hz.
  const ros::Subscriber radar_0 = nh.subscribe("/" + radar_names::radarTopic(0), 100, &TargetCount::take, &count);
  const std::string dir = makeTempDir("latency_bench_");
  const std::string area_gate_share = ros::package::getPath("area_gate");
  if (area_gate_share.empty())
  {
    std::fprintf(stderr, "latency_bench: package area_gate not found; source devel/setup.bash first\n");
    return 1;
  }
  const std::string calib = area_gate_share + "/config/radars.conf";
  for (int n = 0; n < kRadars; ++n)
  {
    subs.push_back(nh.subscribe("/" + radar_names::cloudTopic(n), 100, &Latencies::take, &latencies));
    // Every gate gets the same calibration file and target point as the simulator below, so both
    // sides work on the same site.
    gates.emplace_back(
        new NodeProcess(develProgram("area_gate", "area_gate"),
                        {"__name:=gate_" + std::to_string(n), "_radar_num:=" + std::to_string(n), "_polygon_method:=0",
                         "_calib_file_path:=" + calib, "_target_longitude:=121.0", "_target_latitude:=31.0"},
                        dir));
  }
  // The drive starts only once each cloud subscription has a connected publisher; otherwise the
  // first clouds could be sent before this program is able to receive them.
  if (!waitUntil(
          [&]
          {
            for (const ros::Subscriber& s : subs)
              if (s.getNumPublishers() == 0)
                return false;
            return true;
          },
          30.0))
  {
    std::fprintf(stderr, "latency_bench: the gates did not come up:\n%s\n", gates[0]->err().c_str());
    return 1;
  }
  std::fprintf(stderr, "latency: six gates up; a drive of %.0f s with six radars...\n", duration);
  NodeProcess sim(
      develProgram("radar_sim", "radar_sim"),
      {"_radars:=0,1,2,3,4,5", "_calib_file_path:=" + calib, "_target_longitude:=121.0", "_target_latitude:=31.0",
       "_clutter:=" + std::to_string(clutter), "_movers:=1", "_duration:=" + std::to_string(duration)},
      dir);
  long sim_peak = 0, gate_peak = 0;
  // VmHWM is the kernel's high-water mark of resident memory, and it can be read only while the
  // process exists. The simulator is therefore polled until it ends, and growth in its last 0.2 s
  // may go unseen.
  while (sim.running())
  {
    sim_peak = std::max(sim_peak, memoryKib(sim.pid, "VmHWM"));
    for (const auto& g : gates)
      gate_peak = std::max(gate_peak, memoryKib(g->pid, "VmHWM"));
    ros::WallDuration(0.2).sleep();
  }
  const int sim_status = sim.wait(5.0);
  // Gives the last clouds time to arrive before the gates are interrupted.
  ros::WallDuration(1.0).sleep();
  for (const auto& g : gates)
  {
    // The gate is read once more before its interrupt, so its mark covers the whole drive.
    gate_peak = std::max(gate_peak, memoryKib(g->pid, "VmHWM"));
    g->interrupt(10.0);
  }
  std::vector<double> ms;
  {
    // The spinner thread is still serving callbacks, so the values are copied under the lock and
    // the figures below all come from this one copy.
    std::lock_guard<std::mutex> hold(latencies.lock);
    ms = latencies.ms;
  }
  // Without clouds percentile() would return 0 and print as a perfect latency, so an empty run
  // counts as failed.
  if (sim_status != 0 || ms.empty())
  {
    std::fprintf(stderr, "latency_bench: the drive failed (status %d, %zu clouds):\n%s\n", sim_status, ms.size(),
                 sim.err().c_str());
    return 1;
  }
  const double per_frame = count.frames ? static_cast<double>(count.targets) / count.frames : 0;
  std::printf(
      "| cloud latency, 6 radars at 20 Hz, %.0f targets a frame: median | %.2f ms | %zu clouds, publish to "
      "receive |\n",
      per_frame, percentile(ms, 0.5), ms.size());
  std::printf("| cloud latency, 6 radars at 20 Hz: 99th percentile | %.2f ms | same run |\n", percentile(ms, 0.99));
  // The peaks are in KiB, so 51200 prints as 50.0 MiB.
  std::printf("| radar_sim peak resident memory, 6 radars | %.1f MiB | same run |\n", sim_peak / 1024.0);
  std::printf("| area_gate peak resident memory, 6-radar drive | %.1f MiB | largest of the six gates |\n",
              gate_peak / 1024.0);
  removeTree(dir);
  return 0;
}
