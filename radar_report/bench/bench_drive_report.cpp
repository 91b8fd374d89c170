// Speed of drive_report's processing on one core: a bag of 1,000-target radar
// frames (20 a second) with chassis samples (100 a second) is processed with
// the gate's frame processing and pairing, and the time is set against the
// drive's recorded length and against only reading the bag's messages with
// the rosbag C++ API and instantiating each one. Prints benchmark table rows
// (| what | figure | how |); not a test.
//
//   bench_drive_report [--seconds S] [--targets N] [--rounds R]
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <rosbag/bag.h>
#include <rosbag/view.h>

#include "radar_report/bag_report.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

namespace
{
const double kMetresPerDegree = 111319.5;
const double kRadarRate = 20;  // frames per s
const int kChassisPerFrame = 5;
const float kSpeed = 10;  // m/s, heading north
const double kStart = 1700000000.0;

// Keeps this process on the first CPU it may use; returns that CPU.
int pinToOneCore()
{
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
    return -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed))
    {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
    }
  return -1;
}

// A drive north past an object 100 m ahead at the start, 3 m to the right;
// each frame holds the object and targets - 1 others spread over 60 m
// around the vehicle with radial speeds from -15 to 15 m/s.
size_t writeDrive(const std::string& path, double seconds, int targets)
{
  rosbag::Bag bag(path, rosbag::bagmode::Write);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> around(-60, 60), speed(-15, 15);
  const int frames = static_cast<int>(seconds * kRadarRate);
  for (int i = 0; i < frames; ++i)
  {
    for (int k = 0; k < kChassisPerFrame; ++k)
    {
      const double t = (i * kChassisPerFrame + k) / (kRadarRate * kChassisPerFrame);
      const ros::Time stamp(kStart + t);
      bag.write("/Chassis_RTK", stamp,
                radar_test_tools::makeChassis(stamp, 0, kSpeed * t / kMetresPerDegree, 0, kSpeed, 0));
    }
    const double t = i / kRadarRate;
    std::vector<radar_test_tools::Target> list(static_cast<size_t>(targets));
    for (radar_test_tools::Target& target : list)
    {
      target.x = around(rng);
      target.y = around(rng);
      target.radial_velocity = speed(rng);
    }
    list[0].x = static_cast<float>(100 - kSpeed * t);
    list[0].y = -3;
    list[0].radial_velocity = -kSpeed;
    const ros::Time stamp(kStart + t);
    bag.write("/Radar_point_0", stamp, radar_test_tools::makeFrame(i, stamp, list));
  }
  return static_cast<size_t>(frames);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads every message of the bag and instantiates it: the floor of any
// processing of the bag.
double readOnly(const std::string& path)
{
  const auto start = std::chrono::steady_clock::now();
  rosbag::Bag bag(path, rosbag::bagmode::Read);
  size_t targets = 0;
  for (const rosbag::MessageInstance& m : rosbag::View(bag))
  {
    if (m.getTopic() == "/Chassis_RTK")
      targets += m.instantiate<radar_msgs::ChassisMsg>() ? 0 : 1;
    else
      targets += m.instantiate<radar_msgs::RadarTarget>()->target_count;
  }
  if (targets == 0)
    std::fprintf(stderr, "no targets read\n");
  return secondsSince(start);
}

double process(const std::string& path, const radar_report::GateSetup& setup, size_t& verdicts)
{
  const auto start = std::chrono::steady_clock::now();
  radar_report::BagReport report;
  const std::string error = radar_report::processBag(path, setup, {}, report);
  if (!error.empty())
  {
    std::fprintf(stderr, "bench_drive_report: %s\n", error.c_str());
    std::exit(1);
  }
  verdicts = report.radars.at(0).verdicts.size();
  return secondsSince(start);
}

std::string figure(double v, int decimals)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}
}  // namespace

int main(int argc, char** argv)
{
  double seconds = 60;
  int targets = 1000;
  int rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2)
  {
    if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--targets"))
      targets = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--rounds"))
      rounds = std::atoi(argv[i + 1]);
  }
  if (argc % 2 == 0 || seconds <= 0 || targets <= 0 || rounds <= 0)
  {
    std::fprintf(stderr, "usage: bench_drive_report [--seconds S] [--targets N] [--rounds R]\n");
    return 2;
  }
  const int cpu = pinToOneCore();
  if (cpu < 0)
  {
    std::fprintf(stderr, "bench_drive_report: cannot keep to one core\n");
    return 1;
  }

  const std::string dir = radar_test_tools::makeTempDir("bench_drive_report_");
  const std::string path = dir + "/drive.bag";
  std::fprintf(stderr, "writing %.0f s of %d-target frames...\n", seconds, targets);
  const size_t frames = writeDrive(path, seconds, targets);

  radar_report::GateSetup setup;  // rectangle around the object, the demo's band
  setup.gate.polygon_method = 0;
  setup.gate.target_longitude = 3 / kMetresPerDegree;  // 3 m east: right of the path
  setup.gate.target_latitude = 100 / kMetresPerDegree;
  setup.gate.dis_x_far = setup.gate.dis_x_close = 2;
  setup.gate.dis_y_left = setup.gate.dis_y_right = 1.5f;
  setup.gate.tolerantV = 0.3f;
  setup.calib_file = dir + "/radars.conf";
  radar_test_tools::writeFile(setup.calib_file, "Radar4D_0 = 0,0,0,0,0,0\n");

  double best_read = 1e9, best_process = 1e9;
  size_t verdicts = 0;
  for (int r = 0; r < rounds; ++r)
  {
    std::fprintf(stderr, "round %d of %d on CPU %d\n", r + 1, rounds, cpu);
    best_read = std::min(best_read, readOnly(path));
    best_process = std::min(best_process, process(path, setup, verdicts));
  }
  radar_test_tools::removeTree(dir);

  const std::string how = "one core, best of " + std::to_string(rounds) + "; " + std::to_string(frames) + " frames (" +
                          figure(seconds, 0) + " s recorded), " + std::to_string(verdicts) + " verdicts";
  std::printf(
      "| drive_report on a bag of %d-target frames, speed-up over the recording | %sx (%s s for %s s) | "
      "target >= 50x; %s |\n",
      targets, figure(seconds / best_process, 0).c_str(), figure(best_process, 3).c_str(), figure(seconds, 0).c_str(),
      how.c_str());
  std::printf(
      "| drive_report against reading and instantiating the bag's messages | %sx (%s s against %s s) | "
      "target <= 1.5x; rosbag C++ API, %s |\n",
      figure(best_process / best_read, 2).c_str(), figure(best_process, 3).c_str(), figure(best_read, 3).c_str(),
      how.c_str());
  return 0;
}
