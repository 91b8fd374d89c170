// Speed and memory of drive_report as users run it, on two cores
// (drive_report reads the bag on one thread and judges the frames on
// another; the plain read and rospy use one), every figure measured side by
// side in every round on bags this program writes first:
// - a minute's drive of six radars with 1,000-target frames (20 a second)
//   and chassis samples (100 a second), in two bags: once as the simulator
//   writes a drive (a sample's chassis and frames at one receipt time) and
//   once as rosbag record writes one (every message at its own receipt
//   time, each radar's frame a little after its stamp); both in recorded
//   order;
// - long drives of the same six radars and chassis as rosbag record writes
//   them, 2, 20 and 60 minutes (--minutes) of 100-target frames (about
//   8.8 kB a frame, 3.8 GB an hour), and the longest of them once more as a
//   recording split into consecutive bags of at most 1024 MB each
//   (--split-mb), as `rosbag record --split --size=1024` writes one.
// On each bag, each program timed from its start to its end: a plain read
// (read_bag: rosbag C++ API, every radar and chassis message instantiated;
// of a split recording, every bag in turn in one program), the whole
// drive_report command (every file and picture of the report; on a split
// recording `drive_report BAG_0 BAG_1 ...` with its default --jobs: a folder
// per bag and the roll-up) and, on the minute's bags, the same read loop in
// rospy. The best time of each over the rounds is set against the others
// and against the drive's recorded length, and beside that ratio the median
// of each round's own drive_report-to-plain-read ratio (on a shared host the
// two-thread command varies more from round to round than the plain read); each program's peak resident set
// (ru_maxrss from wait4 when it ends), the largest over the rounds, is set
// beside the plain read's and, from the shortest long drive to the longest,
// against itself (the plain read's grows too: rosbag holds an index entry of
// every message of the bag). The bags go to a folder of their own under
// TMPDIR (/tmp when unset), which must have room for them (about 10 GB with
// the defaults: the program checks before writing), and are removed at the
// end, also when the run fails or is stopped by SIGINT, SIGTERM or SIGHUP.
// With the defaults (5 rounds) a run takes about 3 minutes, writing the bags
// under one of them. Prints benchmark table rows (| what | figure | how |);
// progress goes to standard error; not a test.
//
//   bench_drive_report [--seconds S] [--targets N] [--radars R] [--rounds K] [--cores C]
//                      [--minutes M,M,...] [--long-targets N] [--split-mb MB]
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <radar_geometry/geodesy.h>
#include <radar_names/topics.h>
#include <rosbag/bag.h>

#include <ros/package.h>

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
// Bytes a message takes in a bag beyond its own: the record's header and
// length, its index entry and its share of the chunk records, rounded up.
const uint64_t kRecordOverhead = 80;
// Room kept free of a split bag, for what rosbag writes after its last
// message (the open chunk's index, the chunk and connection records).
const uint64_t kSplitReserve = 4 << 20;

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

// Where a drive's messages go, in recorded order: one bag <stem>.bag, or,
// as rosbag record --split --size writes a recording, consecutive bags
// <stem>_0.bag, <stem>_1.bag, ... of at most `split_bytes` each (0: no
// split), every one a whole bag with its own connection records, the drive
// going on across them.
class DriveBags
{
public:
  DriveBags(std::string stem, uint64_t split_bytes) : stem_(std::move(stem)), split_bytes_(split_bytes) {}

  template <class M>
  void write(const std::string& topic, const ros::Time& received, const M& message)
  {
    if (split_bytes_ > 0 && bag_ &&
        bag_->getSize() + ros::serialization::serializationLength(message) + kSplitReserve > split_bytes_)
      closeBag();
    if (!bag_)
    {
      paths.push_back(split_bytes_ > 0 ? stem_ + "_" + std::to_string(paths.size()) + ".bag" : stem_ + ".bag");
      bag_.reset(new rosbag::Bag(paths.back(), rosbag::bagmode::Write));
    }
    bag_->write(topic, received, message);
  }

  // Closes the last bag; fails when a split bag came out above its limit.
  void finish()
  {
    if (bag_)
      closeBag();
  }

  std::vector<std::string> paths;  // the bags written, in order
  uint64_t largest = 0;            // the largest bag's size, bytes

private:
  void closeBag()
  {
    bag_.reset();  // closed: its index and connection records written
    struct stat st;
    if (::stat(paths.back().c_str(), &st) != 0)
      throw std::runtime_error("cannot find the bag just written, " + paths.back());
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (split_bytes_ > 0 && size > split_bytes_)
      throw std::runtime_error(paths.back() + " came out at " + std::to_string(size) + " bytes, above the split's " +
                               std::to_string(split_bytes_));
    largest = std::max(largest, size);
  }

  std::string stem_;
  uint64_t split_bytes_;
  std::unique_ptr<rosbag::Bag> bag_;  // the bag being written, if any
};

// The targets of one frame after the other (writeDrive's): the object, first,
// where it is t s into the drive, the others drawn at random.
class DriveMaker
{
public:
  explicit DriveMaker(int targets) : list_(static_cast<size_t>(targets)) {}
  const std::vector<radar_test_tools::Target>& frame(double t)
  {
    for (radar_test_tools::Target& target : list_)
    {
      target.x = around_(rng_);
      target.y = around_(rng_);
      target.radial_velocity = speed_(rng_);
    }
    list_[0].x = static_cast<float>(100 - kSpeed * t);
    list_[0].y = -3;
    list_[0].radial_velocity = -kSpeed;
    return list_;
  }

private:
  std::mt19937 rng_{1};
  std::uniform_real_distribution<float> around_{-60, 60}, speed_{-15, 15};
  std::vector<radar_test_tools::Target> list_;
};

radar_msgs::ChassisMsg chassisAt(double t)
{
  const ros::Time stamp(kStart + t);
  return radar_test_tools::makeChassis(stamp, 0, kSpeed * t / kMetresPerDegree, 0, kSpeed, 0);
}

// A drive north past an object 100 m ahead at the start, 3 m to the right;
// each frame of each of `radars` radars holds the object and targets - 1
// others spread over 60 m around the vehicle with radial speeds from -15 to
// 15 m/s. `recorder`: radar r's frame received (r + 1) ms after its stamp,
// as a recorder would; else at its stamp, as the simulator writes it.
// Returns the number of frames.
size_t writeDrive(DriveBags& bags, double seconds, int targets, int radars, bool recorder)
{
  DriveMaker maker(targets);
  const int frames = static_cast<int>(seconds * kRadarRate);
  auto chassis = [&](int i, int k)
  {
    const double t = (i * kChassisPerFrame + k) / (kRadarRate * kChassisPerFrame);
    bags.write(radar_names::kChassisTopic, ros::Time(kStart + t), chassisAt(t));
  };
  for (int i = 0; i < frames; ++i)
  {
    chassis(i, 0);
    const double t = i / kRadarRate;
    const ros::Time stamp(kStart + t);
    for (int r = 0; r < radars; ++r)
    {
      const ros::Time received = recorder ? stamp + ros::Duration(0.001 * (r + 1)) : stamp;
      bags.write("/" + radar_names::radarTopic(r), received, radar_test_tools::makeFrame(i, stamp, maker.frame(t)));
    }
    for (int k = 1; k < kChassisPerFrame; ++k)
      chassis(i, k);
  }
  bags.finish();
  return static_cast<size_t>(frames) * radars;
}

// About the bytes writeDrive writes for such a drive (each message's own
// length and kRecordOverhead).
uint64_t driveBytes(double seconds, int targets, int radars)
{
  DriveMaker maker(targets);
  const uint64_t frame =
      ros::serialization::serializationLength(radar_test_tools::makeFrame(0, ros::Time(kStart), maker.frame(0)));
  const uint64_t chassis = ros::serialization::serializationLength(chassisAt(0));
  const uint64_t frames = static_cast<uint64_t>(seconds * kRadarRate);
  return frames * (radars * (frame + kRecordOverhead) + kChassisPerFrame * (chassis + kRecordOverhead));
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One run of a program: its time from start to end and its peak resident
// set (that of it and its workers, the largest).
struct Run
{
  double seconds;
  long peak_kib;
};

// Runs `program` with `args` to its end, timed from its start to its end;
// fails when it fails.
Run timedRun(const std::string& what, const std::string& program, const std::vector<std::string>& args)
{
  const auto start = std::chrono::steady_clock::now();
  radar_test_tools::NodeProcess child(program, args);
  const int status = child.waitToEnd();
  const double seconds = secondsSince(start);
  if (status != 0)
    throw std::runtime_error(what + " failed (exit status " + std::to_string(status) + "): " + child.err());
  return {seconds, child.endPeakResidentKib()};
}

std::string figure(double v, int decimals)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string mib(long kib) { return figure(kib / 1024.0, 1) + " MiB"; }

std::string gigabytes(uint64_t bytes) { return figure(bytes / 1e9, 2) + " GB"; }

// The folder of the run's bags and reports, removed with everything in it
// when the run ends: at the end, on a failure (the destructor) or on
// SIGINT, SIGTERM or SIGHUP (the handler; the path is kept where it may read
// it).
std::string g_folder;

void removeFolderAndEnd(int signal)
{
  radar_test_tools::removeTree(g_folder);
  ::_exit(128 + signal);
}

class Folder
{
public:
  Folder() : path(radar_test_tools::makeTempDir("bench_drive_report_"))
  {
    g_folder = path;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
      ::signal(signal, removeFolderAndEnd);
  }
  ~Folder()
  {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
      ::signal(signal, SIG_DFL);
    radar_test_tools::removeTree(path);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string path;
};

// A drive's bags and what the rounds measured on them.
struct Drive
{
  std::string label;                    // for progress lines
  double seconds;                       // recorded
  int targets;                          // a frame
  bool recorder;                        // as rosbag record writes it, else as the simulator
  uint64_t split_bytes;                 // the largest a bag of the recording may be, 0: one bag
  bool with_rospy;                      // also read by the rospy loop
  std::string stem;                     // of the bags' paths
  std::vector<std::string> paths = {};  // the bags written, in recorded order
  uint64_t largest = 0;                 // bytes, the largest bag
  size_t frames = 0;
  double read = 1e9, command = 1e9, rospy = 1e9;  // best times, s
  std::vector<double> round_ratios = {};          // drive_report / plain read, each round's own
  long read_kib = 0, command_kib = 0;             // peak resident sets, the largest

  // The median of the rounds' own ratios, as text: how far the best times'
  // ratio stands from a typical round's on a shared host.
  std::string medianRatio() const
  {
    std::vector<double> r = round_ratios;
    std::sort(r.begin(), r.end());
    const size_t n = r.size();
    return figure(n % 2 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2, 2) + "x";
  }
};

// "2,20,60": whole minutes from 1 to 600, ascending, each once; false else.
bool parseMinutes(const std::string& text, std::vector<int>& minutes)
{
  minutes.clear();
  std::stringstream items(text);
  for (std::string item; std::getline(items, item, ',');)
  {
    if (item.empty() || item.size() > 3 || item.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const int m = std::atoi(item.c_str());
    if (m < 1 || m > 600 || (!minutes.empty() && m <= minutes.back()))
      return false;
    minutes.push_back(m);
  }
  return !minutes.empty() && text.back() != ',';
}

int run(int argc, char** argv)
{
  double seconds = 60;
  int targets = 1000;
  int radars = 6;
  int rounds = 5;
  int cores = 2;
  std::vector<int> minutes = {2, 20, 60};
  int long_targets = 100;
  long split_mb = 1024;
  bool ok = argc % 2 == 1;
  for (int i = 1; ok && i + 1 < argc; i += 2)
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
    else if (!std::strcmp(argv[i], "--minutes"))
      ok = parseMinutes(argv[i + 1], minutes);
    else if (!std::strcmp(argv[i], "--long-targets"))
      long_targets = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--split-mb"))
      split_mb = std::atol(argv[i + 1]);
    else
      ok = false;
  }
  if (!ok || seconds <= 0 || targets <= 0 || radars < 1 || radars > 6 || rounds <= 0 || cores < 1 ||
      long_targets <= 0 || split_mb < 16)
  {
    std::fprintf(stderr,
                 "usage: bench_drive_report [--seconds S] [--targets N] [--radars 1-6] [--rounds K] [--cores C]\n"
                 "                          [--minutes M,M,... (ascending, 1-600)] [--long-targets N] "
                 "[--split-mb MB (16 or more)]\n");
    return 2;
  }
  ros::Time::init();

  cpu_set_t allowed;  // the CPUs this process may use
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
    throw std::runtime_error(std::string("sched_getaffinity: ") + std::strerror(errno));
  const Folder folder;
  const std::string& dir = folder.path;
  const uint64_t split_bytes = static_cast<uint64_t>(split_mb) << 20;
  const std::string short_drive = "the " + figure(seconds, 0) + "-second drive ";
  std::vector<Drive> drives = {
      {short_drive + "as the simulator writes it", seconds, targets, false, 0, true, dir + "/simulated"},
      {short_drive + "as rosbag record writes it", seconds, targets, true, 0, true, dir + "/recorded"}};
  for (int m : minutes)
  {
    drives.push_back({"the " + std::to_string(m) + "-minute drive", m * 60.0, long_targets, true, 0, false,
                      dir + "/drive_" + std::to_string(m) + "min"});
  }
  // The longest once more as a split recording, if it does not fit in one
  // bag of the split's size.
  const std::string split_minutes = std::to_string(minutes.back());
  if (driveBytes(minutes.back() * 60.0, long_targets, radars) > split_bytes)
    drives.push_back({"the " + split_minutes + "-minute drive split", minutes.back() * 60.0, long_targets, true,
                      split_bytes, false, dir + "/split_" + split_minutes + "min"});
  else
    std::fprintf(stderr, "the %s-minute drive fits in one bag of %ld MB: no split recording\n", split_minutes.c_str(),
                 split_mb);

  // Room for every bag, and a margin for the reports and the rest of the
  // machine.
  uint64_t need = 0;
  for (const Drive& d : drives)
    need += driveBytes(d.seconds, d.targets, radars);
  const uint64_t margin = (1ull << 30) + need / 10;
  struct statvfs fs;
  if (::statvfs(dir.c_str(), &fs) != 0)
    throw std::runtime_error("cannot tell the free space of " + dir + ": " + std::strerror(errno));
  const uint64_t free_bytes = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  if (free_bytes < need + margin)
    throw std::runtime_error("the bags need about " + gigabytes(need) + " and a margin of " + gigabytes(margin) +
                             " in " + dir + ", where only " + gigabytes(free_bytes) +
                             " are free: set TMPDIR to a folder on a disk with more room, or run fewer --minutes");
  std::fprintf(stderr, "writing about %s of bags to %s (%s free)\n", gigabytes(need).c_str(), dir.c_str(),
               gigabytes(free_bytes).c_str());

  for (Drive& d : drives)
  {
    std::fprintf(stderr, "writing %s: %.0f s of %d radars' %d-target frames, about %s...\n", d.label.c_str(), d.seconds,
                 radars, d.targets, gigabytes(driveBytes(d.seconds, d.targets, radars)).c_str());
    DriveBags bags(d.stem, d.split_bytes);
    d.frames = writeDrive(bags, d.seconds, d.targets, radars, d.recorder);
    d.paths = bags.paths;
    d.largest = bags.largest;
  }
  std::fprintf(stderr, "writing the bags to disk...\n");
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

  const std::string read_bag = radar_test_tools::develProgram("radar_report", "bench_read_bag");
  const std::string drive_report = radar_test_tools::develProgram("radar_report", "drive_report");
  const std::string read_bag_py = ros::package::getPath("radar_report") + "/bench/read_bag.py";
  for (int r = 0; r < rounds; ++r)
  {
    // Every round on the CPUs idle the longest just before it.
    const std::vector<int> cpus = pinToCores(cores, allowed);
    if (cpus.empty())
      throw std::runtime_error("cannot keep to " + std::to_string(cores) + " cores");
    std::string on;
    for (int cpu : cpus)
      on += (on.empty() ? "" : ",") + std::to_string(cpu);
    std::fprintf(stderr, "round %d of %d on CPUs %s\n", r + 1, rounds, on.c_str());
    for (size_t i = 0; i < drives.size(); ++i)
    {
      Drive& d = drives[i];
      const Run read = timedRun("the plain read", read_bag, d.paths);
      std::vector<std::string> args = {"--params",           site,    "--calib",
                                       dir + "/radars.conf", "--out", dir + "/report_" + std::to_string(i)};
      args.insert(args.end(), d.paths.begin(), d.paths.end());
      const Run command = timedRun("drive_report", drive_report, args);
      std::fprintf(stderr, "  %s: plain read %.3f s (%s), drive_report %.3f s (%s)\n", d.label.c_str(), read.seconds,
                   mib(read.peak_kib).c_str(), command.seconds, mib(command.peak_kib).c_str());
      d.read = std::min(d.read, read.seconds);
      d.command = std::min(d.command, command.seconds);
      d.round_ratios.push_back(command.seconds / read.seconds);
      d.read_kib = std::max(d.read_kib, read.peak_kib);
      d.command_kib = std::max(d.command_kib, command.peak_kib);
      if (d.with_rospy)
        d.rospy =
            std::min(d.rospy, timedRun("the rospy read", "/usr/bin/python3", {read_bag_py, d.paths.front()}).seconds);
    }
  }

  const std::string on_cores = std::to_string(cores) + (cores == 1 ? " core" : " cores") +
                               " (each round on those idle the longest), best of " + std::to_string(rounds) +
                               " rounds side by side";
  for (const Drive& d : drives)
  {
    if (!d.with_rospy)
      continue;
    const std::string kind = d.recorder ? "as rosbag record writes it" : "as the simulator writes it";
    const std::string how = "a bag " + kind + "; " + on_cores + "; " + std::to_string(radars) + " radars, " +
                            std::to_string(d.frames) + " frames (" + figure(seconds, 0) +
                            " s recorded); the command writes every file and page";
    std::printf(
        "| drive_report, the whole command on a bag of %d-target frames %s, against a plain read of the bag | %sx "
        "(%s s against %s s; median of the rounds' own ratios %s) | target <= 1.5x; a program of the rosbag C++ API "
        "reading and instantiating every radar and chassis message, each program timed from start to end; %s |\n",
        targets, kind.c_str(), figure(d.command / d.read, 2).c_str(), figure(d.command, 3).c_str(),
        figure(d.read, 3).c_str(), d.medianRatio().c_str(), how.c_str());
    std::printf(
        "| drive_report, the whole command on a bag %s, speed-up over the recording | %sx (%s s for %s s) | "
        "target >= 100x; %s |\n",
        kind.c_str(), figure(seconds / d.command, 0).c_str(), figure(d.command, 3).c_str(), figure(seconds, 0).c_str(),
        how.c_str());
    std::printf(
        "| drive_report, the whole command on a bag %s, against the same read loop in rospy | %sx faster (%s s "
        "against %s s) | target >= 10x; rosbag.Bag.read_messages over every message; %s |\n",
        kind.c_str(), figure(d.rospy / d.command, 1).c_str(), figure(d.command, 3).c_str(), figure(d.rospy, 3).c_str(),
        how.c_str());
  }

  const std::string memory_how =
      "each program's peak resident set (ru_maxrss from wait4 as it ends; of drive_report the largest of it and "
      "its workers), the largest of " +
      std::to_string(rounds) + " rounds";
  const Drive* shortest = nullptr;
  const Drive* longest = nullptr;
  for (const Drive& d : drives)
  {
    if (d.with_rospy)
      continue;
    const int m = static_cast<int>(d.seconds / 60);
    const std::string drive = std::to_string(radars) + " radars, " + std::to_string(d.frames) + " frames of " +
                              std::to_string(d.targets) + " targets and " +
                              std::to_string(static_cast<size_t>(d.seconds * kRadarRate * kChassisPerFrame)) +
                              " chassis samples (" + std::to_string(m) + " min recorded)";
    std::string what, how;
    if (d.split_bytes == 0)
    {
      what = "a " + std::to_string(m) + "-minute bag of " + std::to_string(d.targets) +
             "-target frames as rosbag record writes it";
      how = "one bag of " + gigabytes(d.largest) + "; " + drive;
      shortest = shortest ? shortest : &d;
      longest = &d;
    }
    else
    {
      what = "a " + std::to_string(m) + "-minute recording of " + std::to_string(d.targets) +
             "-target frames split into bags of at most " + std::to_string(split_mb) + " MB";
      how = std::to_string(d.paths.size()) + " bags as rosbag record --split --size=" + std::to_string(split_mb) +
            " writes them (the largest " + mib(static_cast<long>(d.largest >> 10)) +
            "), drive_report run on them all as a user runs it on a split recording (drive_report BAG_0 ... BAG_" +
            std::to_string(d.paths.size() - 1) +
            ", its default --jobs: a folder per bag and the roll-up), the plain read one program reading every "
            "bag in turn; " +
            drive;
    }
    std::printf(
        "| drive_report, the whole command on %s, against a plain read %s | %sx (%s s against %s s; median of the "
        "rounds' own ratios %s) | target <= 1.5x; the plain read a program of the rosbag C++ API reading and "
        "instantiating every radar and chassis message, each program timed from start to end; %s; %s |\n",
        what.c_str(), d.split_bytes == 0 ? "of the bag" : "of every bag in turn", figure(d.command / d.read, 2).c_str(),
        figure(d.command, 3).c_str(), figure(d.read, 3).c_str(), d.medianRatio().c_str(), how.c_str(),
        on_cores.c_str());
    std::printf(
        "| drive_report, peak memory on %s, beside the plain read's | %s (plain read %s) | target: bounded, the same "
        "whatever the drive's length but for rosbag's index of every message (the plain read's growth); %s; %s |\n",
        what.c_str(), mib(d.command_kib).c_str(), mib(d.read_kib).c_str(), memory_how.c_str(), how.c_str());
  }
  if (shortest != longest)
  {
    const int from = static_cast<int>(shortest->seconds / 60), to = static_cast<int>(longest->seconds / 60);
    std::printf(
        "| drive_report, growth of its peak memory from a %d-minute bag to a %d-minute one, beside the plain read's "
        "| %sx (%s to %s; plain read %sx, %s to %s) | target: bounded, about 1x (not growing with "
        "the bag) but for rosbag's index of every message, which the plain read holds too; %s; "
        "bags of %d-target frames of %d radars as rosbag record writes them, %s and %s |\n",
        from, to, figure(static_cast<double>(longest->command_kib) / shortest->command_kib, 2).c_str(),
        mib(shortest->command_kib).c_str(), mib(longest->command_kib).c_str(),
        figure(static_cast<double>(longest->read_kib) / shortest->read_kib, 2).c_str(), mib(shortest->read_kib).c_str(),
        mib(longest->read_kib).c_str(), memory_how.c_str(), long_targets, radars, gigabytes(shortest->largest).c_str(),
        gigabytes(longest->largest).c_str());
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv)
{
  try
  {
    return run(argc, argv);
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "bench_drive_report: %s\n", e.what());
    return 1;
  }
}
