// Soak of the gate through a real master: radar frames with chassis samples of
// the same stamp, published in a closed loop (never more than 10 frames ahead
// of the verdicts that came back), so the gate runs as fast as it takes them.
// Checks that no frame is lost (every seq comes back once, in order) and that
// the gate's resident memory grows by less than 5% after the first 10,000
// frames. Prints progress and a summary; exits 0 when both hold, else 1.
//
//   soak_gate [--frames N] [--targets N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <radar_check_msgs/Verdict.h>
#include <radar_names/topics.h>
#include <ros/ros.h>

#include "bench_support.h"
#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"
#include "radar_test_tools/node_process.h"
#include "radar_test_tools/private_master.h"

using namespace radar_test_tools;

namespace
{
const unsigned kAhead = 10;           // frames in flight at most
const unsigned long kWarmUp = 10000;  // frames before the memory baseline
const double kMaxGrowth = 0.05;       // of the baseline
const double kStallSeconds = 20.0;    // no verdict for this long: lost

struct Verdicts
{
  std::mutex lock;
  std::condition_variable arrived;
  unsigned long count = 0;
  unsigned long out_of_order = 0;  // a seq other than the next one expected
  long first_unexpected = -1;      // the seq that came first where another was expected

  void take(const radar_check_msgs::Verdict::ConstPtr& v)
  {
    std::lock_guard<std::mutex> hold(lock);
    if (v->seq != count)
    {
      if (out_of_order++ == 0)
        first_unexpected = v->seq;
    }
    ++count;
    arrived.notify_all();
  }
};
}  // namespace

int main(int argc, char** argv)
{
  std::map<std::string, double> options = {{"frames", 100000}, {"targets", 100}};
  if (!radar_bench::readOptions(argc, argv, options, "soak_gate [--frames N] [--targets N]"))
    return 2;
  const unsigned long frames = static_cast<unsigned long>(options["frames"]);
  const int targets = static_cast<int>(options["targets"]);
  if (options["frames"] <= kWarmUp || targets < 1)
  {
    std::fprintf(stderr, "soak_gate: --frames must exceed %lu and --targets be positive\n", kWarmUp);
    return 2;
  }

  radar_bench::OwnRos ros_own(argc, argv, "soak_gate");
  ros::NodeHandle nh;
  Verdicts verdicts;
  ros::Subscriber sub = nh.subscribe("/" + radar_names::verdictTopic(0), 100, &Verdicts::take, &verdicts);
  FramePublisher pub(nh, "/" + radar_names::radarTopic(0));
  const std::string dir = makeTempDir("soak_gate_");
  NodeProcess gate(develProgram("area_gate", "area_gate"),
                   {"_radar_num:=0", "_polygon_method:=0", "_target_longitude:=121.0", "_target_latitude:=31.0003"},
                   dir);
  if (!pub.waitForSubscribers(20.0, true) || sub.getNumPublishers() == 0)
  {
    ros::WallDuration(1.0).sleep();
    if (!pub.waitForSubscribers(20.0, true) || sub.getNumPublishers() == 0)
    {
      std::fprintf(stderr, "soak_gate: the gate did not connect:\n%s\n", gate.err().c_str());
      return 1;
    }
  }
  ros::WallDuration(0.5).sleep();

  std::mt19937 rng(3);
  std::uniform_real_distribution<float> ahead(1.0f, 80.0f), side(-10.0f, 10.0f);
  std::vector<Target> scene(targets);
  for (Target& t : scene)
  {
    t.x = ahead(rng);
    t.y = side(rng);
    t.radial_velocity = -10.0f * t.x / std::hypot(t.x, t.y);
  }
  radar_msgs::RadarTarget frame = makeFrame(0, ros::Time(), scene);
  radar_msgs::ChassisMsg chassis = makeChassis(ros::Time(), 121.0, 31.0, 0.0f, 10.0f, 0.0f);

  long baseline_kib = 0, peak_kib = 0;
  bool stalled = false;
  const ros::WallTime start = ros::WallTime::now();
  for (unsigned long sent = 0; sent < frames; ++sent)
  {
    {
      std::unique_lock<std::mutex> hold(verdicts.lock);
      if (!verdicts.arrived.wait_for(hold, std::chrono::duration<double>(kStallSeconds),
                                     [&] { return sent - verdicts.count < kAhead; }))
      {
        stalled = true;
        break;
      }
    }
    // Frames a millisecond apart in stamps, whatever the wall clock does.
    const ros::Time stamp = ros::Time(1700000000, 0) + ros::Duration(0.001 * sent);
    chassis.header.stamp = stamp;
    frame.header.stamp = stamp;
    pub.publish(chassis);
    pub.publish(frame);
    if (sent == kWarmUp)
      baseline_kib = memoryKib(gate.pid, "VmRSS");
    if (sent > kWarmUp)
      peak_kib = std::max(peak_kib, memoryKib(gate.pid, "VmRSS"));
    if (sent % 10000 == 0)
      std::fprintf(stderr, "soak: %lu of %lu frames, gate resident %ld KiB\n", sent, frames,
                   memoryKib(gate.pid, "VmRSS"));
  }
  // Everything sent must come back. The synchroniser may hold the newest
  // frame until a later pair shows that no better match can come: one more
  // pair flushes it (its own verdict is not waited for). It too keeps to the
  // closed loop: with more than 10 frames in flight, frames that outrun their
  // samples would overflow the synchroniser's queue of 10.
  {
    std::unique_lock<std::mutex> hold(verdicts.lock);
    verdicts.arrived.wait_for(hold, std::chrono::duration<double>(kStallSeconds),
                              [&] { return frames - verdicts.count < kAhead; });
  }
  const ros::Time flush = ros::Time(1700000000, 0) + ros::Duration(0.001 * frames);
  chassis.header.stamp = flush;
  frame.header.stamp = flush;
  pub.publish(chassis);
  pub.publish(frame);
  {
    std::unique_lock<std::mutex> hold(verdicts.lock);
    verdicts.arrived.wait_for(hold, std::chrono::seconds(5), [&] { return verdicts.count >= frames; });
  }
  const double seconds = (ros::WallTime::now() - start).toSec();
  unsigned long returned, disordered;
  long first_unexpected;
  {
    std::lock_guard<std::mutex> hold(verdicts.lock);
    returned = verdicts.count;
    disordered = verdicts.out_of_order;
    first_unexpected = verdicts.first_unexpected;
  }
  if (disordered != 0)
    std::printf("soak: the first verdict out of order was that of frame %ld\n", first_unexpected);
  const double growth = baseline_kib > 0 ? static_cast<double>(peak_kib - baseline_kib) / baseline_kib : 1.0;
  const bool lost = stalled || returned < frames || disordered != 0;
  std::printf("soak: %lu frames of %d targets in %.1f s (%.0f frames/s); verdicts back %lu, out of order %lu%s\n",
              frames, targets, seconds, frames / seconds, returned, disordered, stalled ? ", stalled" : "");
  std::printf("soak: gate resident memory %ld KiB after %lu frames, largest after that %ld KiB (%+.2f%%)\n",
              baseline_kib, kWarmUp, peak_kib, 100 * growth);
  const bool ok = !lost && growth < kMaxGrowth;
  std::printf("soak: %s\n", ok ? "passed" : "FAILED");
  gate.interrupt(10.0);
  removeTree(dir);
  return ok ? 0 : 1;
}
