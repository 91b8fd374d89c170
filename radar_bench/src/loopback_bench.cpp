// Throughput of the node programs through a real master on loopback, each
// beside yardsticks that take the same inputs with an empty callback.
//
// The benchmark publishes radar frames of 1,000 targets on "Radar_point_0",
// each with a chassis sample of the same stamp on "/Chassis_RTK" (from a
// chassis_feed process, as the two streams come from two nodes on a vehicle),
// at a given rate for a given time, and counts what the subject took: the
// gate's verdict lines, the tally's lines, the yardsticks' own counts; and
// what reached the subject's subscriptions, as roscpp counts it.
//
// The subjects, in the order each round runs them: the raw transport (the
// frames as opaque bytes) and a plain RadarTarget subscriber, both with the
// gate's frame queue of 100, the plain two-stream subscriber (the gate's own
// design without its work: RadarTarget and ChassisMsg subscribers, queues 100
// each, the gate's transport hints, empty callbacks, one spinning thread),
// the gate's own inputs and pairing with an empty handler, the gate, the
// tally, and a plain subscriber with the tally's queue of 1000 (the
// yardsticks from bare_subscriber). Each node is compared with yardsticks of
// its own queue, so that a ratio shows what its work costs, not how much a
// longer queue absorbs; the gate's yardstick is the two-stream subscriber,
// and the raw transport stays in the table as the physical limit. A trial offers one rate once to a
// fresh process; a rate is taken when the majority of its trials (--trials,
// 3 by default) lose under 1% of the frames; the sustainable rate is the
// highest rate taken, found by bracketing and bisecting. Ratios are taken
// per round and their median over the interleaved rounds is printed, so that
// a slow spell of the machine weighs on the subjects of a round alike.
// Prints Markdown table rows.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <ros/network.h>
#include <ros/ros.h>
#include <xmlrpcpp/XmlRpc.h>
#include <radar_geometry/geodesy.h>
#include <radar_names/topics.h>

#include "bench_support.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"
#include "radar_test_tools/wait_until.h"

using namespace radar_test_tools;

namespace
{
using radar_bench::kLatitude;
using radar_bench::kLongitude;
using radar_bench::kSpeed;
const double kLeadS = 1.0;     // from the subject's subscription to the first frame
const double kMaxLoss = 0.01;  // sustainable: under 1% of the frames lost
using radar_geometry::kMetresPerDegree;

struct Options
{
  int rounds = 5;
  int trials = 3;        // per rate: taken when the majority of them lose under kMaxLoss
  double seconds = 1.0;  // offered time of one trial
  int targets = 1000;
  double probe = 0;  // offer this rate once to each subject instead of measuring
};

// One program under test and how to read how many frames it has taken.
struct Subject
{
  std::string name;
  std::string program;
  std::vector<std::string> args;
  std::string line_prefix;  // count lines starting with this; empty: the last "count <n>" line
  bool needs_chassis = true;

  unsigned long long taken(const NodeProcess& node) const
  {
    const std::string out = node.out();
    if (line_prefix.empty())
    {
      const size_t at = out.rfind("count ");
      return at == std::string::npos ? 0 : std::strtoull(out.c_str() + at + 6, nullptr, 10);
    }
    unsigned long long n = 0;
    size_t pos = 0;
    while ((pos = out.find(line_prefix, pos)) != std::string::npos)
    {
      if (pos == 0 || out[pos - 1] == '\n')
        ++n;
      pos += line_prefix.size();
    }
    return n;
  }
};

// What became of one input stream of a subject: messages sent, those that
// reached its subscription and those its subscription queue dropped, as
// roscpp itself counts them.
struct Delivery
{
  double sent = 0;
  double received = 0;
  double dropped = 0;

  double receivedShare() const { return sent > 0 ? received / sent : 0; }
  double droppedShare() const { return sent > 0 ? dropped / sent : 0; }
};

struct Trial
{
  double offered_per_s = 0;  // achieved publishing rate
  double taken_per_s = 0;    // frames taken per second while offered
  double loss = 0;           // share of the published frames never taken
  long peak_rss_kib = 0;
  Delivery frames;
  Delivery samples;            // of the chassis feed; all 0 for subjects without it
  std::string pairing_losses;  // the subject's last "lost far ..." line, if it prints one
};

const char* const kSubjectName = "bench_subject";

// Adds to `delivery` what the subscription statistics `stats` (a node's
// getBusStats answer, or any part of it) hold for `topic`: per connection
// [id, bytes, messages received, messages dropped, ...].
void addSubscriptionCounts(XmlRpc::XmlRpcValue& stats, const std::string& topic, Delivery* delivery)
{
  if (stats.getType() != XmlRpc::XmlRpcValue::TypeArray)
    return;
  if (stats.size() == 2 && stats[0].getType() == XmlRpc::XmlRpcValue::TypeString &&
      static_cast<std::string>(stats[0]) == topic && stats[1].getType() == XmlRpc::XmlRpcValue::TypeArray)
  {
    for (int i = 0; i < stats[1].size(); ++i)
    {
      XmlRpc::XmlRpcValue& connection = stats[1][i];
      if (connection.getType() == XmlRpc::XmlRpcValue::TypeArray && connection.size() >= 4 &&
          connection[2].getType() == XmlRpc::XmlRpcValue::TypeInt &&
          connection[3].getType() == XmlRpc::XmlRpcValue::TypeInt)
      {
        delivery->received += static_cast<int>(connection[2]);
        delivery->dropped += static_cast<int>(connection[3]);
      }
    }
    return;
  }
  for (int i = 0; i < stats.size(); ++i)
    addSubscriptionCounts(stats[i], topic, delivery);
}

// The bus statistics of node `name` through its XML-RPC interface; exits
// when the node cannot be asked (the figures would be wrong, not missing).
XmlRpc::XmlRpcValue busStats(const std::string& name)
{
  XmlRpc::XmlRpcValue args, result, uri, stats;
  args[0] = ros::this_node::getName();
  args[1] = name;
  std::string host;
  uint32_t port = 0;
  if (ros::master::execute("lookupNode", args, result, uri, false) &&
      uri.getType() == XmlRpc::XmlRpcValue::TypeString && ros::network::splitURI(uri, host, port))
  {
    XmlRpc::XmlRpcClient client(host.c_str(), static_cast<int>(port), "/");
    XmlRpc::XmlRpcValue caller;
    caller[0] = ros::this_node::getName();
    if (client.execute("getBusStats", caller, stats) && !client.isFault())
      return stats;
  }
  std::fprintf(stderr, "loopback_bench: cannot read the bus statistics of %s\n", name.c_str());
  std::exit(1);
}

// A frame of `n` standing targets scattered ahead of the vehicle, some of them
// in the check area 30 m ahead.
radar_msgs::RadarTarget benchFrame(int n)
{
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> ahead(1.0f, 100.0f), side(-20.0f, 20.0f);
  std::vector<Target> targets(n);
  for (int i = 0; i < n; ++i)
  {
    Target& t = targets[i];
    t.x = i % 10 == 0 ? 30.0f + (i % 7) * 0.1f : ahead(rng);
    t.y = i % 10 == 0 ? 0.0f : side(rng);
    t.z = 0.5f;
    t.radial_velocity = static_cast<float>(-kSpeed * t.x / std::hypot(t.x, t.y));
    t.target_class = static_cast<uint16_t>(1 + i % 6);
    t.target_flag = static_cast<uint16_t>(i % 2);
  }
  return makeFrame(0, ros::Time(), targets);
}

std::string fixed(double v, int decimals)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

class Bench
{
public:
  Bench(const Options& options) : options(options), frame(benchFrame(options.targets))
  {
    radar_pub = nh.advertise<radar_msgs::RadarTarget>("/" + radar_names::radarTopic(0), radar_bench::kPublisherQueue);
  }

  // Offers `rate` pairs a second for the trial time to a fresh `subject`:
  // the frames from here, the samples (when it takes them) from a
  // chassis_feed process on the same timetable.
  Trial run(const Subject& subject, double rate)
  {
    std::vector<std::string> args = subject.args;
    args.push_back(std::string("__name:=") + kSubjectName);
    NodeProcess node(subject.program, args, workdir);
    Trial trial;
    if (!waitUntil([&] { return radar_pub.getNumSubscribers() > 0; }, 20.0))
    {
      std::fprintf(stderr, "%s did not subscribe:\n%s\n", subject.name.c_str(), node.err().c_str());
      std::exit(1);
    }
    const ros::WallTime start = ros::WallTime::now() + ros::WallDuration(kLeadS);
    std::unique_ptr<NodeProcess> feed;
    if (subject.needs_chassis)
      feed.reset(
          new NodeProcess(develProgram("radar_bench", "chassis_feed"),
                          {"_start_sec:=" + std::to_string(start.sec), "_start_nsec:=" + std::to_string(start.nsec),
                           "_rate:=" + fixed(rate, 3), "_seconds:=" + fixed(options.seconds, 3)}));
    (start - ros::WallTime::now()).sleep();
    if (feed && !feed->waitForOut("ready", 0))
    {
      std::fprintf(stderr, "chassis_feed was not connected to %s in time:\n%s\n", subject.name.c_str(),
                   feed->err().c_str());
      std::exit(1);
    }
    const unsigned long long before = subject.taken(node);
    const radar_bench::Schedule schedule(start, rate, options.seconds);
    unsigned long long sent = 0;
    for (; schedule.waitFor(sent); ++sent)
    {
      frame.header.stamp = schedule.stamp(sent);
      radar_pub.publish(frame);
    }
    const double offered_s = options.seconds;
    const unsigned long long at_end = subject.taken(node);
    // Let it drain what it still holds: until its count stands for 1 s.
    unsigned long long last = at_end;
    ros::WallTime still_since = ros::WallTime::now();
    while ((ros::WallTime::now() - still_since).toSec() < 1.0)
    {
      ros::WallDuration(0.1).sleep();
      const unsigned long long now_taken = subject.taken(node);
      if (now_taken != last)
      {
        last = now_taken;
        still_since = ros::WallTime::now();
      }
    }
    trial.peak_rss_kib = memoryKib(node.pid, "VmHWM");
    const std::string node_out = node.out();
    const size_t losses = node_out.rfind("lost far ");
    if (losses != std::string::npos)
      trial.pairing_losses = node_out.substr(losses, node_out.find('\n', losses) - losses);
    XmlRpc::XmlRpcValue stats = busStats(std::string("/") + kSubjectName);
    trial.frames.sent = sent;
    addSubscriptionCounts(stats, "/" + radar_names::radarTopic(0), &trial.frames);
    if (feed)
    {
      if (!feed->waitForOut("sent ", 10.0))
      {
        std::fprintf(stderr, "chassis_feed did not finish:\n%s\n", feed->err().c_str());
        std::exit(1);
      }
      const std::string out = feed->out();
      trial.samples.sent = std::strtod(out.c_str() + out.find("sent ") + 5, nullptr);
      addSubscriptionCounts(stats, radar_names::kChassisTopic, &trial.samples);
    }
    node.interrupt(10.0);
    if (feed)
      feed->interrupt(10.0);
    const unsigned long long taken = std::max(last, subject.taken(node)) - before;
    trial.offered_per_s = sent / offered_s;
    trial.taken_per_s = (at_end - before) / offered_s;
    trial.loss = sent == 0 ? 1.0 : 1.0 - static_cast<double>(std::min<unsigned long long>(taken, sent)) / sent;
    return trial;
  }

  // Whether the majority of `options.trials` trials of `subject` at `rate`
  // lose under kMaxLoss; `achieved` becomes the lowest rate the publisher
  // reached in the trials that did.
  bool takes(const Subject& subject, double rate, double* achieved, long* peak_rss_kib)
  {
    int good = 0;
    *achieved = rate;
    for (int i = 0; i < options.trials; ++i)
    {
      const Trial t = run(subject, rate);
      *peak_rss_kib = std::max(*peak_rss_kib, t.peak_rss_kib);
      if (t.loss < kMaxLoss && t.offered_per_s > 0.9 * rate)
      {
        ++good;
        *achieved = std::min(*achieved, t.offered_per_s);
      }
    }
    return 2 * good > options.trials;
  }

  // The highest rate that `subject` takes. Without a hint: doubling from
  // 500/s to the first rate it does not take; with one (an earlier figure):
  // the bracket 0.85 to 1.15 times the hint, widened by those factors until
  // it holds. Then kBisections bisections of the bracket.
  double sustainable(const Subject& subject, double hint, long* peak_rss_kib)
  {
    const int kBisections = 4;
    double good = 0, bad = 0, achieved = 0;
    if (hint <= 0)
    {
      for (double rate = 500; rate <= 64000; rate *= 2)
      {
        if (!takes(subject, rate, &achieved, peak_rss_kib))
        {
          bad = rate;
          break;
        }
        good = achieved;
      }
      if (bad == 0)
        return good;  // the publisher's own limit
    }
    else
    {
      good = 0.85 * hint;
      while (good > 100 && !takes(subject, good, &achieved, peak_rss_kib))
        good *= 0.85;
      good = std::min(good, achieved);
      bad = 1.15 * hint;
      while (bad < 128000 && takes(subject, bad, &achieved, peak_rss_kib))
      {
        good = achieved;
        bad *= 1.15;
      }
    }
    for (int i = 0; i < kBisections; ++i)
    {
      const double rate = (good + bad) / 2;
      if (takes(subject, rate, &achieved, peak_rss_kib))
        good = std::min(achieved, rate);
      else
        bad = rate;
    }
    return good;
  }

  Options options;
  std::string workdir = makeTempDir("radar_bench_");
  ros::NodeHandle nh;
  ros::Publisher radar_pub;
  radar_msgs::RadarTarget frame;
};

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

void row(const std::string& what, const std::string& figure, const std::string& note)
{
  std::printf("| %s | %s | %s |\n", what.c_str(), figure.c_str(), note.c_str());
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
  std::map<std::string, double> given = {
      {"rounds", 5}, {"trials", 3}, {"seconds", 1.0}, {"targets", 1000}, {"probe", 0}};
  if (!radar_bench::readOptions(argc, argv, given,
                                "loopback_bench [--rounds N] [--trials N] [--seconds S] [--targets N] [--probe RATE]"))
    return 2;
  Options options;
  options.rounds = static_cast<int>(given["rounds"]);
  options.trials = static_cast<int>(given["trials"]);
  options.seconds = given["seconds"];
  options.targets = static_cast<int>(given["targets"]);
  options.probe = given["probe"];
  if (options.rounds < 1 || options.trials < 1 || options.seconds <= 0 || options.targets < 1)
  {
    std::fprintf(stderr, "loopback_bench: --rounds, --trials, --seconds and --targets must be positive\n");
    return 2;
  }

  radar_bench::OwnRos ros_own(argc, argv, "loopback_bench");
  Bench bench(options);

  const std::string object_lat = fixed(kLatitude + 30.0 / kMetresPerDegree, 9);
  const std::string bare = develProgram("radar_bench", "bare_subscriber");
  const Subject transport{"raw transport", bare, {"_mode:=raw", "_queue:=100"}, "", false};
  const Subject plain{"plain subscriber", bare, {"_mode:=plain", "_queue:=100"}, "", false};
  const Subject two_stream{"plain two-stream subscriber", bare, {"_mode:=two_stream"}, ""};
  const Subject plain_1000{"plain subscriber, queue 1000", bare, {"_mode:=plain", "_queue:=1000"}, "", false};
  const Subject pairing{"gate's pairing", bare, {"_mode:=pairing"}, ""};
  const Subject gate{"area_gate",
                     develProgram("area_gate", "area_gate"),
                     {"_radar_num:=0", "_polygon_method:=0", "_target_longitude:=" + fixed(kLongitude, 9),
                      "_target_latitude:=" + object_lat, "_dis_x_far:=2.0", "_dis_x_close:=2.0", "_dis_y_left:=1.5",
                      "_dis_y_right:=1.5", "_tolerantV:=0.3"},
                     radar_names::radarTopic(0) + ","};
  const Subject tally{"target_tally",
                      develProgram("target_tally", "target_tally"),
                      {"_radar_num:=0", "_debug_print:=1"},
                      ">>> Check:",
                      false};
  const Subject bare_sync{"bare synchroniser", bare, {"_mode:=sync"}, ""};

  if (options.probe > 0)
  {
    for (const Subject* s : {&transport, &plain, &two_stream, &pairing, &gate, &tally, &plain_1000, &bare_sync})
    {
      const Trial t = bench.run(*s, options.probe);
      std::printf("%s: offered %.0f/s, taken %.0f/s while offered, lost %.1f %%\n", s->name.c_str(), t.offered_per_s,
                  t.taken_per_s, 100 * t.loss);
      std::printf("  radar frames: %.1f %% reached its subscription, %.1f %% dropped by its queue\n",
                  100 * t.frames.receivedShare(), 100 * t.frames.droppedShare());
      if (!t.pairing_losses.empty())
        std::printf("  the pairing's %s\n", t.pairing_losses.c_str());
      if (s->needs_chassis)
        std::printf("  chassis samples: %.1f %% reached its subscription, %.1f %% dropped by its queue\n",
                    100 * t.samples.receivedShare(), 100 * t.samples.droppedShare());
    }
    return 0;
  }

  // Rates per subject and round, in the order of `subjects`.
  const std::vector<const Subject*> subjects = {&transport, &plain, &two_stream, &pairing, &gate, &tally, &plain_1000};
  enum
  {
    kTransport,
    kPlain,
    kTwoStream,
    kPairing,
    kGate,
    kTally,
    kPlain1000
  };
  std::vector<std::vector<double>> rate(subjects.size());
  std::vector<double> gate_transport, gate_plain, gate_two_stream, pairing_transport, tally_plain;
  std::vector<long> rss(subjects.size(), 0);
  for (int r = 0; r < options.rounds; ++r)
  {
    for (size_t s = 0; s < subjects.size(); ++s)
    {
      std::fprintf(stderr, "loopback round %d of %d: %s\n", r + 1, options.rounds, subjects[s]->name.c_str());
      // The first round starts the yardsticks' search from the transport's rate.
      const double hint = r > 0 ? median(rate[s]) : (s == kTransport ? 0.0 : rate[kTransport][0]);
      rate[s].push_back(bench.sustainable(*subjects[s], hint, &rss[s]));
    }
    gate_transport.push_back(rate[kGate].back() / rate[kTransport].back());
    gate_plain.push_back(rate[kGate].back() / rate[kPlain].back());
    gate_two_stream.push_back(rate[kGate].back() / rate[kTwoStream].back());
    pairing_transport.push_back(rate[kPairing].back() / rate[kTransport].back());
    tally_plain.push_back(rate[kTally].back() / rate[kPlain1000].back());
  }
  const double gate_sustained = median(rate[kGate]);

  // Overload: twice the gate's own rate. Robustness: how many frames the bare
  // synchroniser pairs at the gate's rate, where the gate loses under 1%.
  std::vector<double> share_2, frames_in_2, samples_in_2, samples_dropped_2, sync_kept;
  for (int r = 0; r < options.rounds; ++r)
  {
    std::fprintf(stderr, "overload round %d of %d\n", r + 1, options.rounds);
    const Trial t = bench.run(gate, 2.0 * gate_sustained);
    share_2.push_back(t.taken_per_s / gate_sustained);
    frames_in_2.push_back(t.frames.receivedShare());
    samples_in_2.push_back(t.samples.receivedShare());
    samples_dropped_2.push_back(t.samples.droppedShare());
    sync_kept.push_back(1.0 - bench.run(bare_sync, gate_sustained).loss);
  }

  const std::string rounds = "median of " + std::to_string(options.rounds) + " interleaved rounds, " +
                             std::to_string(options.trials) + " trials a rate";
  const double frame_kb = ros::serialization::serializationLength(bench.frame) / 1000.0;
  row("radar frame on the wire, " + std::to_string(options.targets) + " targets", fixed(frame_kb, 1) + " kB",
      "serialised RadarTarget");
  const char* const units[] = {" frames/s", " frames/s", " frames/s", " pairs/s",
                               " frames/s", " frames/s", " frames/s"};
  const char* const what[] = {
      "raw transport sustainable rate (opaque messages of the frame's size, queue 100, empty callback)",
      "plain RadarTarget subscriber sustainable rate (queue 100, empty callback)",
      "plain two-stream subscriber sustainable rate (RadarTarget and ChassisMsg, queues 100, TCP_NODELAY, empty "
      "callbacks)",
      "the gate's pairing sustainable rate (its inputs and pairing, empty handler)",
      "area_gate sustainable rate (frame queue 100)",
      "target_tally sustainable rate (queue 1000)",
      "plain RadarTarget subscriber sustainable rate (queue 1000, empty callback)"};
  for (size_t s = 0; s < subjects.size(); ++s)
    row(what[s], fixed(median(rate[s]), 0) + units[s], rounds);
  row("area_gate / plain two-stream subscriber", fixed(100 * median(gate_two_stream), 1) + " %",
      rounds + " (target >= 90 %)");
  row("area_gate / raw transport (queue 100)", fixed(100 * median(gate_transport), 1) + " %",
      rounds + "; the physical limit, for reference");
  row("area_gate / plain subscriber (queue 100)", fixed(100 * median(gate_plain), 1) + " %", rounds);
  row("pairing / raw transport (queue 100)", fixed(100 * median(pairing_transport), 1) + " %",
      rounds + "; what the gate's inputs and pairing cost");
  row("target_tally / plain subscriber (queue 1000)", fixed(100 * median(tally_plain), 1) + " %", rounds);
  row("area_gate at 2x its sustainable rate offered", fixed(100 * median(share_2), 1) + " % of its sustainable rate",
      "median of " + std::to_string(options.rounds) + " runs (target >= 80 %)");
  row("area_gate at 2x: radar frames sent that reached its subscription", fixed(100 * median(frames_in_2), 1) + " %",
      "same runs, roscpp's count");
  row("area_gate at 2x: chassis samples sent that reached its subscription / that its queue dropped",
      fixed(100 * median(samples_in_2), 1) + " % / " + fixed(100 * median(samples_dropped_2), 1) + " %",
      "same runs, roscpp's count");
  row("robustness, not speed: frames the bare approximate-time synchroniser pairs at the gate's sustainable rate",
      fixed(100 * median(sync_kept), 1) + " %",
      "median of " + std::to_string(options.rounds) +
          " runs; its queue of 10 overflows when the streams drift apart, which the gate's pacing prevents");
  row("area_gate peak resident memory", fixed(rss[kGate] / 1024.0, 1) + " MiB", "largest over its runs");
  row("target_tally peak resident memory", fixed(rss[kTally] / 1024.0, 1) + " MiB",
      "largest over its runs; what bounds it is its subscription queue of 1,000 full frames (" +
          fixed(frame_kb * 1000 / 1e3, 1) + " MB of " + fixed(frame_kb, 1) + " kB frames)");
  return 0;
}
