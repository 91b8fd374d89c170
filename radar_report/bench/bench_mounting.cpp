// The mounting estimate's share of drive_report's processing: the
// simulator's default drive (six radars, its clutter and mover) and the same
// drive with a thousand clutter targets a frame, written to bags by the
// radar_sim program; per round the bag is processed as the report does
// (processBag, which feeds an estimator per radar and estimates at the end)
// and, side by side, the estimators alone are fed the same frames with their
// chassis samples and estimate. Prints benchmark table rows
// (| what | figure | how |); not a test.
//
//   bench_mounting [--rounds R]
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <radar_names/topics.h>
#include <ros/package.h>
#include <rosbag/bag.h>
#include <rosbag/view.h>

#include "radar_report/bag_report.h"
#include "radar_report/gate_setup.h"
#include "radar_report/report_mounting.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

namespace
{
double secondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A radar frame with the chassis sample of its stamp (the simulator stamps
// both alike).
struct Pair
{
  size_t radar;
  radar_msgs::RadarTarget::ConstPtr frame;
  radar_msgs::ChassisMsg::ConstPtr chassis;
};

std::vector<Pair> readPairs(const std::string& path, const std::vector<std::string>& topics)
{
  rosbag::Bag bag(path, rosbag::bagmode::Read);
  std::map<ros::Time, radar_msgs::ChassisMsg::ConstPtr> samples;
  std::vector<Pair> pairs;
  for (const rosbag::MessageInstance& m : rosbag::View(bag))
  {
    if (m.getTopic() == radar_names::kChassisTopic)
      samples[m.getTime()] = m.instantiate<radar_msgs::ChassisMsg>();
    for (size_t i = 0; i < topics.size(); ++i)
      if (m.getTopic() == topics[i])
        pairs.push_back(Pair{i, m.instantiate<radar_msgs::RadarTarget>(), nullptr});
  }
  for (Pair& p : pairs)
    p.chassis = samples.at(p.frame->header.stamp);
  return pairs;
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One row: the estimator's time over the report's, median of `rounds`.
void benchDrive(const std::string& dir, const std::string& name, const std::vector<std::string>& sim_args,
                const radar_report::GateSetup& setup, int rounds)
{
  const std::string bag = dir + "/" + name + ".bag";
  std::vector<std::string> args = sim_args;
  args.insert(args.end(), {"_bag:=" + bag, "_target_longitude:=121.0", "_target_latitude:=31.0"});
  std::fprintf(stderr, "writing the drive %s...\n", name.c_str());
  radar_test_tools::NodeProcess sim(radar_test_tools::develProgram("radar_sim", "radar_sim"), args);
  if (sim.wait(600) != 0)
  {
    std::fprintf(stderr, "bench_mounting: the simulator failed: %s\n", sim.err().c_str());
    std::exit(1);
  }
  radar_report::BagReport report;
  std::string error = radar_report::processBag(bag, setup, {}, report);
  if (!error.empty())
  {
    std::fprintf(stderr, "bench_mounting: %s\n", error.c_str());
    std::exit(1);
  }
  std::vector<std::string> topics;
  for (const radar_report::RadarRun& run : report.radars)
    topics.push_back(run.topic);
  const std::vector<Pair> pairs = readPairs(bag, topics);
  size_t targets = 0;
  for (const Pair& p : pairs)
    targets += p.frame->target_count;

  std::vector<double> ratios, report_s, estimate_s;
  for (int r = 0; r < rounds; ++r)
  {
    std::fprintf(stderr, "%s: round %d of %d\n", name.c_str(), r + 1, rounds);
    auto start = std::chrono::steady_clock::now();
    error = radar_report::processBag(bag, setup, {}, report);
    const double t_report = secondsSince(start);

    start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<radar_mounting::MountingEstimator>> estimators;
    std::vector<radar_report::RadarRun> runs(report.radars.size());
    for (const radar_report::RadarRun& run : report.radars)
    {
      area_gate::GateCore gate(setup.gate);
      gate.params.radar_num = run.radar_num;
      gate.mounting = radar_report::readRadarCalibration(setup.calib_file, std::stoi(run.radar_num)).mounting;
      estimators.push_back(radar_report::mountingEstimator(gate));
    }
    for (const Pair& p : pairs)
      estimators[p.radar]->addFrame(*p.frame, *p.chassis);
    for (size_t i = 0; i < estimators.size(); ++i)
      radar_report::finishMounting(*estimators[i], runs[i]);
    const double t_estimate = secondsSince(start);
    if (runs[0].mounting_estimate.yaw_deg != report.radars[0].mounting_estimate.yaw_deg)
    {
      std::fprintf(stderr, "bench_mounting: the estimators alone disagree with the report\n");
      std::exit(1);
    }
    ratios.push_back(t_estimate / t_report);
    report_s.push_back(t_report);
    estimate_s.push_back(t_estimate);
  }
  std::printf(
      "| mounting estimate's share of drive_report's processing, %s | %.1f %% (%.3f s of %.3f s) | target <= 20 %%; "
      "one CPU, median of %d rounds side by side, %zu frames of %zu radars, %.0f targets a frame |\n",
      name.c_str(), 100 * median(ratios), median(estimate_s), median(report_s), rounds, pairs.size(),
      report.radars.size(), static_cast<double>(targets) / pairs.size());
}
}  // namespace

int main(int argc, char** argv)
{
  int rounds = 5;
  if (argc == 3 && !std::strcmp(argv[1], "--rounds"))
    rounds = std::atoi(argv[2]);
  else if (argc != 1)
    rounds = 0;
  if (rounds <= 0)
  {
    std::fprintf(stderr, "usage: bench_mounting [--rounds R]\n");
    return 2;
  }
  // Everything on one CPU, so that the share is one of the work done, not of
  // how the report spreads its radars over threads.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  for (int cpu = 0; sched_getaffinity(0, sizeof allowed, &allowed) == 0 && cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed))
    {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      if (sched_setaffinity(0, sizeof one, &one) != 0)
      {
        std::fprintf(stderr, "bench_mounting: cannot keep to one CPU\n");
        return 1;
      }
      break;
    }
  ros::Time::init();
  // The simulator writes its bags without a master: none is asked.
  setenv("ROS_MASTER_URI", "http://127.0.0.1:1", 1);
  const std::string dir = radar_test_tools::makeTempDir("bench_mounting_");
  radar_report::GateSetup setup;  // the demo's site
  setup.gate.polygon_method = 0;
  setup.gate.target_longitude = 121;
  setup.gate.target_latitude = 31;
  setup.gate.dis_x_far = setup.gate.dis_x_close = 2;
  setup.gate.dis_y_left = setup.gate.dis_y_right = 1.5f;
  setup.gate.tolerantV = 0.3f;
  setup.calib_file = ros::package::getPath("area_gate") + "/config/radars.conf";
  benchDrive(dir, "simulator's default drive", {"_radars:=0,1,2,3,4,5"}, setup, rounds);
  benchDrive(dir, "1000 clutter targets a frame", {"_radars:=0,1", "_clutter:=1000"}, setup, rounds);
  radar_test_tools::removeTree(dir);
  return 0;
}
