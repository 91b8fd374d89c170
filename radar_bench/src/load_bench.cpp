// The gates at a vehicle's load beside their yardstick, and what a host stall
// costs a gate.
//
// The drive simulator plays six radars at 20 Hz with about 1,000 targets a
// frame in view (1,500 clutter points a radar) and the chassis at 100 Hz. Six
// gates (one per radar) and six plain two-stream subscribers (bare_subscriber
// in mode two_stream: the gate's own subscriptions with empty callbacks, one
// per radar) take the same topics side by side in one run. Each process's CPU
// time (user and system, /proc/<pid>/stat) from just before the drive to its
// end, divided by the radar frames it took, is its CPU per frame; the ratio of
// the gates' CPU per frame to the yardsticks' is taken per round and the
// median of the rounds printed.
//
// A seventh gate of radar 0 is stopped (SIGSTOP) for 50 ms once a second and
// then continued (SIGCONT), as a host stall would hold it: its verdict lines
// against those of the free gate of the same radar give the frames a stall
// costs (the queues hold 1 s of frames and samples, so none should be lost).
// Prints Markdown table rows.
//
//   load_bench [--rounds N] [--duration SECONDS] [--clutter N]
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <ros/master.h>
#include <ros/package.h>
#include <ros/ros.h>

#include <radar_names/topics.h>

#include "bench_support.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/wait_until.h"

using namespace radar_test_tools;

namespace
{
const int kRadars = 6;
const double kStallS = 0.05;      // how long the stalled gate is held
const double kStallEveryS = 1.0;  // once in this much wall time

// CPU time (user and system) a process has used so far, s.
double cpuSeconds(pid_t pid)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos)
    return 0;
  std::istringstream fields(stat.substr(name_end + 2));
  // After the name: state (field 3) ... utime (field 14), stime (field 15).
  std::string field;
  for (int i = 3; i < 14; ++i)
    fields >> field;
  unsigned long long utime = 0, stime = 0;
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The nodes that subscribe to `topic`, from the master's system state.
std::set<std::string> subscribersOf(const std::string& topic)
{
  XmlRpc::XmlRpcValue args, result, payload;
  args[0] = ros::this_node::getName();
  std::set<std::string> nodes;
  if (!ros::master::execute("getSystemState", args, result, payload, false) || payload.size() < 2)
    return nodes;
  XmlRpc::XmlRpcValue& subscribed = payload[1];
  for (int i = 0; i < subscribed.size(); ++i)
    if (static_cast<std::string>(subscribed[i][0]) == topic)
      for (int k = 0; k < subscribed[i][1].size(); ++k)
        nodes.insert(static_cast<std::string>(subscribed[i][1][k]));
  return nodes;
}

// Lines of `out` that start with `prefix`.
unsigned long long linesStartingWith(const std::string& out, const std::string& prefix)
{
  unsigned long long n = 0;
  for (size_t pos = 0; (pos = out.find(prefix, pos)) != std::string::npos; pos += prefix.size())
    if (pos == 0 || out[pos - 1] == '\n')
      ++n;
  return n;
}

// The last "count <n>" line of a yardstick's output.
unsigned long long lastCount(const std::string& out)
{
  const size_t at = out.rfind("count ");
  return at == std::string::npos ? 0 : std::strtoull(out.c_str() + at + 6, nullptr, 10);
}

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

struct Round
{
  double gate_cpu_per_frame_us = 0;
  double plain_cpu_per_frame_us = 0;
  unsigned long long free_frames = 0;     // verdict lines of the free gate of radar 0
  unsigned long long stalled_frames = 0;  // and of the one that was stalled
  int stalls = 0;
};

// One drive with the twelve subjects and the stalled gate; false (with the
// reason on standard error) when a program did not come up or the drive failed.
bool runRound(const std::string& calib, double duration, int clutter, Round& round)
{
  const std::string dir = makeTempDir("load_bench_");
  const std::string gate_program = develProgram("area_gate", "area_gate");
  const std::string bare = develProgram("radar_bench", "bare_subscriber");
  const std::vector<std::string> site = {"_polygon_method:=0", "_calib_file_path:=" + calib, "_target_longitude:=121.0",
                                         "_target_latitude:=31.0"};
  std::vector<std::unique_ptr<NodeProcess>> gates, plains;
  for (int n = 0; n < kRadars; ++n)
  {
    std::vector<std::string> args = site;
    args.push_back("__name:=gate_" + std::to_string(n));
    args.push_back("_radar_num:=" + std::to_string(n));
    gates.emplace_back(new NodeProcess(gate_program, args, dir));
    plains.emplace_back(new NodeProcess(
        bare, {"__name:=plain_" + std::to_string(n), "_mode:=two_stream", "_topic:=/" + radar_names::radarTopic(n)},
        dir));
  }
  std::vector<std::string> stalled_args = site;
  stalled_args.push_back("__name:=gate_stalled");
  stalled_args.push_back("_radar_num:=0");
  NodeProcess stalled(gate_program, stalled_args, dir);

  const bool up = waitUntil(
      [&]
      {
        if (subscribersOf(radar_names::kChassisTopic).size() < 2 * kRadars + 1)
          return false;
        for (int n = 0; n < kRadars; ++n)
          if (subscribersOf("/" + radar_names::radarTopic(n)).size() < (n == 0 ? 3u : 2u))
            return false;
        return true;
      },
      30.0);
  if (!up)
  {
    std::fprintf(stderr, "load_bench: the gates and yardsticks did not all subscribe:\n%s\n", gates[0]->err().c_str());
    return false;
  }
  std::vector<double> gate_cpu0, plain_cpu0;
  for (int n = 0; n < kRadars; ++n)
  {
    gate_cpu0.push_back(cpuSeconds(gates[n]->pid));
    plain_cpu0.push_back(cpuSeconds(plains[n]->pid));
  }
  NodeProcess sim(develProgram("radar_sim", "radar_sim"),
                  {"_radars:=0,1,2,3,4,5", "_calib_file_path:=" + calib, "_target_longitude:=121.0",
                   "_target_latitude:=31.0", "_clutter:=" + std::to_string(clutter), "_movers:=1", "_chassis_rate:=100",
                   "_radar_rate:=20", "_duration:=" + std::to_string(duration)},
                  dir);
  ros::WallTime next_stall = ros::WallTime::now() + ros::WallDuration(kStallEveryS);
  while (sim.running())
  {
    if (ros::WallTime::now() >= next_stall)
    {
      ::kill(stalled.pid, SIGSTOP);
      ros::WallDuration(kStallS).sleep();
      ::kill(stalled.pid, SIGCONT);
      ++round.stalls;
      next_stall += ros::WallDuration(kStallEveryS);
    }
    ros::WallDuration(0.005).sleep();
  }
  const int sim_status = sim.wait(5.0);
  ros::WallDuration(1.5).sleep();  // what the subscribers still hold
  double gate_cpu = 0, plain_cpu = 0;
  unsigned long long gate_frames = 0, plain_frames = 0;
  for (int n = 0; n < kRadars; ++n)
  {
    gate_cpu += cpuSeconds(gates[n]->pid) - gate_cpu0[n];
    plain_cpu += cpuSeconds(plains[n]->pid) - plain_cpu0[n];
    gate_frames += linesStartingWith(gates[n]->out(), radar_names::radarTopic(n) + ",");
    plain_frames += lastCount(plains[n]->out());
  }
  round.free_frames = linesStartingWith(gates[0]->out(), radar_names::radarTopic(0) + ",");
  round.stalled_frames = linesStartingWith(stalled.out(), radar_names::radarTopic(0) + ",");
  for (auto& g : gates)
    g->interrupt(10.0);
  for (auto& p : plains)
    p->interrupt(10.0);
  stalled.interrupt(10.0);
  removeTree(dir);
  if (sim_status != 0 || gate_frames == 0 || plain_frames == 0)
  {
    std::fprintf(stderr, "load_bench: the drive failed (status %d, %llu gate frames, %llu yardstick frames):\n%s\n",
                 sim_status, gate_frames, plain_frames, sim.err().c_str());
    return false;
  }
  round.gate_cpu_per_frame_us = 1e6 * gate_cpu / gate_frames;
  round.plain_cpu_per_frame_us = 1e6 * plain_cpu / plain_frames;
  return true;
}

std::string fixed(double v, int decimals)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

void row(const std::string& what, const std::string& figure, const std::string& note)
{
  std::printf("| %s | %s | %s |\n", what.c_str(), figure.c_str(), note.c_str());
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
  std::map<std::string, double> options = {{"rounds", 5}, {"duration", 20.0}, {"clutter", 1500}};
  if (!radar_bench::readOptions(argc, argv, options, "load_bench [--rounds N] [--duration SECONDS] [--clutter N]"))
    return 2;
  const int rounds = static_cast<int>(options["rounds"]);
  const double duration = options["duration"];
  const int clutter = static_cast<int>(options["clutter"]);
  if (rounds < 1 || duration <= 0 || clutter < 0)
  {
    std::fprintf(stderr, "load_bench: --rounds and --duration must be positive and --clutter not negative\n");
    return 2;
  }
  radar_bench::OwnRos ros_own(argc, argv, "load_bench");
  const std::string area_gate_share = ros::package::getPath("area_gate");
  if (area_gate_share.empty())
  {
    std::fprintf(stderr, "load_bench: package area_gate not found; source devel/setup.bash first\n");
    return 1;
  }
  const std::string calib = area_gate_share + "/config/radars.conf";

  std::vector<double> ratio, gate_us, plain_us;
  unsigned long long free_frames = 0, stalled_frames = 0;
  int stalls = 0;
  for (int r = 0; r < rounds; ++r)
  {
    std::fprintf(stderr, "load round %d of %d: a drive of %.0f s, six gates beside six yardsticks...\n", r + 1, rounds,
                 duration);
    Round round;
    if (!runRound(calib, duration, clutter, round))
      return 1;
    ratio.push_back(round.gate_cpu_per_frame_us / round.plain_cpu_per_frame_us);
    gate_us.push_back(round.gate_cpu_per_frame_us);
    plain_us.push_back(round.plain_cpu_per_frame_us);
    free_frames += round.free_frames;
    stalled_frames += round.stalled_frames;
    stalls += round.stalls;
  }
  const std::string how = "median of " + std::to_string(rounds) +
                          " rounds, each one drive with six gates and six plain two-stream subscribers side by side "
                          "(6 radars at 20 Hz, " +
                          std::to_string(clutter) + " clutter points a radar, chassis 100 Hz), CPU from /proc";
  row("area_gate CPU per frame at a vehicle's load / plain two-stream subscriber's",
      fixed(median(ratio), 2) + "x (" + fixed(median(gate_us), 1) + " us against " + fixed(median(plain_us), 1) +
          " us)",
      how + " (target <= 1.2x)");
  const long long lost = static_cast<long long>(free_frames) - static_cast<long long>(stalled_frames);
  row("frames a gate lost to 50 ms stalls (SIGSTOP/SIGCONT once a second), 20 Hz, chassis 100 Hz",
      std::to_string(std::max(0LL, lost)) + " of " + std::to_string(free_frames),
      std::to_string(stalls) + " stalls over " + std::to_string(rounds) +
          " drives; against a free gate of the same radar in the same drives (target: none)");
  return 0;
}
