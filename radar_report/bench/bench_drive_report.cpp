// Speed of drive_report as users run it, on two cores (drive_report reads
// the bag on one thread and judges the frames on another; the plain read
// and rospy use one): a drive of six radars with 1,000-target frames (20 a
// second) and chassis samples (100 a second) is written to two bags, once
// as the simulator writes a drive (a sample's chassis and frames at one
// receipt time) and once as rosbag record writes one (every message at its
// own receipt time, each radar's frame a little after its stamp); both in
// recorded order. Then, side by side in every round and on each bag, three
// programs, each timed from its start to its end: a plain read of the bag
// (read_bag: rosbag C++ API, every radar and chassis message instantiated),
// the whole drive_report command on it (every file and picture of the
// report) and the same read loop in rospy. The best time of each over the
// rounds is set against the others and against the drive's recorded length.
// Prints benchmark table rows (| what | figure | how |); not a test.
//
//   bench_drive_report [--seconds S] [--targets N] [--radars R] [--rounds K] [--cores C]
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <radar_geometry/geodesy.h>
#include <rosbag/bag.h>
#include <radar_names/topics.h>
#include <rosbag/view.h>

#include <ros/package.h>

#include "radar_report/bag_report.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

namespace
{
using radar_geometry::kMetresPerDegree;
const double kRadarRate = 20;  // frames per s
const int kChassisPerFrame = 5;
const float kSpeed = 10;  // m/s, heading north
const double kStart = 1700000000.0;

// Idle time so far of every CPU (clock ticks), from /proc/stat.
std::map<int, unsigned long long> idleTicks()
{
  std::map<int, unsigned long long> idle;
  std::ifstream stat("/proc/stat");
  for (std::string line; std::getline(stat, line);)
  {
    int cpu;
    unsigned long long user, nice, system, idle_ticks;
    if (std::sscanf(line.c_str(), "cpu%d %llu %llu %llu %llu", &cpu, &user, &nice, &system, &idle_ticks) == 5)
      idle[cpu] = idle_ticks;
  }
  return idle;
}

// Keeps this process and its children on the `count` CPUs of `allowed`
// that were idle the longest over half a second (on a shared machine, the
// ones other work leaves alone); returns them, or nothing.
std::vector<int> pinToCores(int count, const cpu_set_t& allowed)
{
  const std::map<int, unsigned long long> before = idleTicks();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::map<int, unsigned long long> after = idleTicks();
  std::vector<std::pair<unsigned long long, int>> idle;  // idle ticks, CPU
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed))
    {
      const auto b = before.find(cpu), a = after.find(cpu);
      idle.emplace_back(a != after.end() && b != before.end() ? a->second - b->second : 0, cpu);
    }
  if (static_cast<int>(idle.size()) < count)
    return {};
  std::stable_sort(idle.begin(), idle.end(),
                   [](const std::pair<unsigned long long, int>& x, const std::pair<unsigned long long, int>& y)
                   { return x.first > y.first; });
  cpu_set_t some;
  CPU_ZERO(&some);
  std::vector<int> taken;
  for (int i = 0; i < count; ++i)
  {
    CPU_SET(idle[static_cast<size_t>(i)].second, &some);
    taken.push_back(idle[static_cast<size_t>(i)].second);
  }
  std::sort(taken.begin(), taken.end());
  return sched_setaffinity(0, sizeof some, &some) == 0 ? taken : std::vector<int>();
}

// A drive north past an object 100 m ahead at the start, 3 m to the right;
// each frame of each of `radars` radars holds the object and targets - 1
// others spread over 60 m around the vehicle with radial speeds from -15 to
// 15 m/s. `recorder`: radar r's frame received (r + 1) ms after its stamp,
// as a recorder would; else at its stamp, as the simulator writes it.
size_t writeDrive(const std::string& path, double seconds, int targets, int radars, bool recorder)
{
  rosbag::Bag bag(path, rosbag::bagmode::Write);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> around(-60, 60), speed(-15, 15);
  const int frames = static_cast<int>(seconds * kRadarRate);
  std::vector<radar_test_tools::Target> list(static_cast<size_t>(targets));
  auto chassis = [&](int i, int k)
  {
    const double t = (i * kChassisPerFrame + k) / (kRadarRate * kChassisPerFrame);
    const ros::Time stamp(kStart + t);
    bag.write(radar_names::kChassisTopic, stamp,
              radar_test_tools::makeChassis(stamp, 0, kSpeed * t / kMetresPerDegree, 0, kSpeed, 0));
  };
  for (int i = 0; i < frames; ++i)
  {
    chassis(i, 0);
    const double t = i / kRadarRate;
    const ros::Time stamp(kStart + t);
    for (int r = 0; r < radars; ++r)
    {
      for (radar_test_tools::Target& target : list)
      {
        target.x = around(rng);
        target.y = around(rng);
        target.radial_velocity = speed(rng);
      }
      list[0].x = static_cast<float>(100 - kSpeed * t);
      list[0].y = -3;
      list[0].radial_velocity = -kSpeed;
      const ros::Time received = recorder ? stamp + ros::Duration(0.001 * (r + 1)) : stamp;
      bag.write("/" + radar_names::radarTopic(r), received, radar_test_tools::makeFrame(i, stamp, list));
    }
    for (int k = 1; k < kChassisPerFrame; ++k)
      chassis(i, k);
  }
  return static_cast<size_t>(frames) * radars;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The plain read as a program of its own (read_bag: every message read and
// instantiated with the rosbag C++ API), timed as the other two are, from
// its start to its end: the floor of any processing of the bag.
double readOnly(const std::string& path)
{
  const auto start = std::chrono::steady_clock::now();
  radar_test_tools::NodeProcess reader(radar_test_tools::develProgram("radar_report", "bench_read_bag"), {path});
  if (reader.waitToEnd() != 0)
  {
    std::fprintf(stderr, "bench_drive_report: the plain read failed: %s\n", reader.err().c_str());
    std::exit(1);
  }
  return secondsSince(start);
}

// The whole drive_report command on the bag, as a user runs it.
double wholeCommand(const std::string& dir, const std::string& path, const std::string& site)
{
  const auto start = std::chrono::steady_clock::now();
  radar_test_tools::NodeProcess program(
      radar_test_tools::develProgram("radar_report", "drive_report"),
      {"--params", site, "--calib", dir + "/radars.conf", "--out", dir + "/report", path});
  if (program.waitToEnd() != 0)
  {
    std::fprintf(stderr, "bench_drive_report: drive_report failed: %s\n", program.err().c_str());
    std::exit(1);
  }
  return secondsSince(start);
}

// The same read loop in rospy: rosbag.Bag.read_messages over every message.
double rospyRead(const std::string& path)
{
  const auto start = std::chrono::steady_clock::now();
  radar_test_tools::NodeProcess reader("/usr/bin/python3",
                                       {ros::package::getPath("radar_report") + "/bench/read_bag.py", path});
  if (reader.waitToEnd() != 0)
  {
    std::fprintf(stderr, "bench_drive_report: the rospy read failed: %s\n", reader.err().c_str());
    std::exit(1);
  }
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
  int radars = 6;
  int rounds = 5;
  int cores = 2;
  for (int i = 1; i + 1 < argc; i += 2)
  {
    if (!std::strcmp(argv[i], "--seconds"))
      seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--targets"))
      targets = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--radars"))
      radars = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--rounds"))
      rounds = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--cores"))
      cores = std::atoi(argv[i + 1]);
  }
  if (argc % 2 == 0 || seconds <= 0 || targets <= 0 || radars < 1 || radars > 6 || rounds <= 0 || cores < 1)
  {
    std::fprintf(stderr,
                 "usage: bench_drive_report [--seconds S] [--targets N] [--radars 1-6] [--rounds K] [--cores C]\n");
    return 2;
  }
  ros::Time::init();

  cpu_set_t allowed;  // the CPUs this process may use
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
  {
    std::perror("bench_drive_report: sched_getaffinity");
    return 1;
  }
  const std::string dir = radar_test_tools::makeTempDir("bench_drive_report_");
  struct Drive
  {
    const char* kind;
    bool recorder;
    std::string path;
    double read = 1e9, command = 1e9, rospy = 1e9;  // best times, s
  };
  std::vector<Drive> drives = {{"as the simulator writes it", false, dir + "/simulated.bag"},
                               {"as rosbag record writes it", true, dir + "/recorded.bag"}};
  size_t frames = 0;
  for (Drive& d : drives)
  {
    std::fprintf(stderr, "writing %.0f s of %d radars' %d-target frames %s...\n", seconds, radars, targets, d.kind);
    frames = writeDrive(d.path, seconds, targets, radars, d.recorder);
  }
  ::sync();  // no write-back of the bags while the programs read them

  // A rectangle around the object, the demo's band; every radar at the
  // identity mounting.
  const std::string site = dir + "/site.yaml";
  char yaml[256];
  std::snprintf(yaml, sizeof yaml,
                "polygon_method: 0\ntarget_longitude: %.12f\ntarget_latitude: %.12f\ndis_x_far: 2.0\n"
                "dis_x_close: 2.0\ndis_y_left: 1.5\ndis_y_right: 1.5\ntolerantV: 0.3\n",
                3 / kMetresPerDegree, 100 / kMetresPerDegree);
  radar_test_tools::writeFile(site, yaml);
  std::string calib;
  for (int r = 0; r < radars; ++r)
    calib += "Radar4D_" + std::to_string(r) + " = 0,0,0,0,0,0\n";
  radar_test_tools::writeFile(dir + "/radars.conf", calib);

  for (int r = 0; r < rounds; ++r)
  {
    // Every round on the CPUs idle the longest just before it.
    const std::vector<int> cpus = pinToCores(cores, allowed);
    if (cpus.empty())
    {
      std::fprintf(stderr, "bench_drive_report: cannot keep to %d cores\n", cores);
      return 1;
    }
    std::string on;
    for (int cpu : cpus)
      on += (on.empty() ? "" : ",") + std::to_string(cpu);
    std::fprintf(stderr, "round %d of %d on CPUs %s\n", r + 1, rounds, on.c_str());
    for (Drive& d : drives)
    {
      d.read = std::min(d.read, readOnly(d.path));
      d.command = std::min(d.command, wholeCommand(dir, d.path, site));
      d.rospy = std::min(d.rospy, rospyRead(d.path));
    }
  }
  radar_test_tools::removeTree(dir);

  for (const Drive& d : drives)
  {
    const std::string how = std::string("a bag ") + d.kind + "; " + std::to_string(cores) +
                            (cores == 1 ? " core" : " cores") + " (each round on those idle the longest), best of " +
                            std::to_string(rounds) + " rounds side by side; " + std::to_string(radars) + " radars, " +
                            std::to_string(frames) + " frames (" + figure(seconds, 0) +
                            " s recorded); the command writes every file and page";
    std::printf(
        "| drive_report, the whole command on a bag of %d-target frames %s, against a plain read of the bag | %sx "
        "(%s s against %s s) | target <= 1.5x; a program of the rosbag C++ API reading and instantiating every "
        "radar and chassis message, each program timed from start to end; %s |\n",
        targets, d.kind, figure(d.command / d.read, 2).c_str(), figure(d.command, 3).c_str(), figure(d.read, 3).c_str(),
        how.c_str());
    std::printf(
        "| drive_report, the whole command on a bag %s, speed-up over the recording | %sx (%s s for %s s) | "
        "target >= 100x; %s |\n",
        d.kind, figure(seconds / d.command, 0).c_str(), figure(d.command, 3).c_str(), figure(seconds, 0).c_str(),
        how.c_str());
    std::printf(
        "| drive_report, the whole command on a bag %s, against the same read loop in rospy | %sx faster (%s s "
        "against %s s) | target >= 10x; rosbag.Bag.read_messages over every message; %s |\n",
        d.kind, figure(d.rospy / d.command, 1).c_str(), figure(d.command, 3).c_str(), figure(d.rospy, 3).c_str(),
        how.c_str());
  }
  return 0;
}
