// The yardsticks of the loopback benchmark, each with an empty callback,
// chosen by _mode:
//   raw      the radar topic as opaque bytes (topic_tools::ShapeShifter),
//            queue _queue: what the transport alone carries for frames of
//            this size;
//   plain    the radar topic as RadarTarget, queue _queue: the transport and
//            the message's deserialisation;
//   two_stream the radar topic as RadarTarget and the chassis topic as
//            ChassisMsg, queue 100 each, with the gate's transport hints
//            (TCP_NODELAY), on the one callback queue and spinning thread:
//            the gate's own design without its work (counts radar frames);
//   pairing  the gate's own inputs and pairing (GateInputs into
//            FramePairing): what the gate does before its frame handler;
//   sync     the bare approximate-time synchroniser (message_filters
//            subscribers with queue 100, policy queue 10), without the gate's
//            stamp guard and pacing: for comparing how many frames each
//            pairing keeps, not for speed.
// Prints "count <n>" every 100 ms of wall time so the benchmark can read how
// many it has taken; in mode pairing, before it, the pairing's lost frames by
// cause ("lost far <n>, out of line <n>, waiting room full <n>, no sample <n>").
#include <cstdio>
#include <string>

#include <message_filters/subscriber.h>
#include <message_filters/sync_policies/approximate_time.h>
#include <message_filters/synchronizer.h>
#include <ros/ros.h>
#include <topic_tools/shape_shifter.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>
#include <radar_names/topics.h>

#include "area_gate/frame_pairing.h"
#include "area_gate/gate_inputs.h"
#include "area_gate/pairing_log.h"

namespace
{
using SyncPolicy = message_filters::sync_policies::ApproximateTime<radar_msgs::RadarTarget, radar_msgs::ChassisMsg>;

unsigned long long taken = 0;
const FramePairing* counted = nullptr;  // in mode pairing: its counts are reported too

void pair(const radar_msgs::RadarTarget::ConstPtr&, const radar_msgs::ChassisMsg::ConstPtr&) { ++taken; }
void frame(const radar_msgs::RadarTarget::ConstPtr&) { ++taken; }
void bytes(const topic_tools::ShapeShifter::ConstPtr&) { ++taken; }
void sample(const radar_msgs::ChassisMsg::ConstPtr&) {}
void report(const ros::WallTimerEvent&)
{
  if (counted)
  {
    const FrameCounts& c = counted->counts();
    std::printf("lost far %llu, out of line %llu, waiting room full %llu, no sample %llu\n",
                static_cast<unsigned long long>(c.far_stamp), static_cast<unsigned long long>(c.out_of_line),
                static_cast<unsigned long long>(c.waiting_room_full), static_cast<unsigned long long>(c.no_sample));
  }
  std::printf("count %llu\n", taken);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv)
{
  ros::init(argc, argv, "bare_subscriber");
  ros::NodeHandle nh;
  ros::NodeHandle pnh("~");
  std::string mode, topic;
  pnh.param<std::string>("mode", mode, "plain");
  pnh.param<std::string>("topic", topic, radar_names::radarTopic(0));
  int queue = 100;
  pnh.param("queue", queue, queue);
  ros::WallTimer timer = nh.createWallTimer(ros::WallDuration(0.1), report);
  if (mode == "sync")
  {
    message_filters::Subscriber<radar_msgs::RadarTarget> radar_sub(nh, topic, 100);
    message_filters::Subscriber<radar_msgs::ChassisMsg> chassis_sub(nh, radar_names::kChassisTopic, 100);
    message_filters::Synchronizer<SyncPolicy> sync(SyncPolicy(10), radar_sub, chassis_sub);
    sync.registerCallback(pair);
    ros::spin();
  }
  else if (mode == "pairing")
  {
    FramePairing pairing(
        [](const radar_msgs::RadarTarget::ConstPtr& frame, const radar_msgs::ChassisMsg::ConstPtr& sample)
        {
          pair(frame, sample);
          return true;  // judged, as the gate's handler says of a sound frame
        },
        PairingLimits(), pairingLog(PairingLimits()));
    counted = &pairing;
    GateInputs inputs(nh, topic, pairing);
    ros::spin();
    report(ros::WallTimerEvent());
    counted = nullptr;
    return 0;
  }
  else if (mode == "raw")
  {
    ros::Subscriber sub = nh.subscribe(topic, static_cast<uint32_t>(queue), bytes);
    ros::spin();
  }
  else if (mode == "two_stream")
  {
    const ros::TransportHints hints = ros::TransportHints().tcpNoDelay();
    ros::Subscriber radar_sub = nh.subscribe(topic, 100, frame, hints);
    ros::Subscriber chassis_sub = nh.subscribe(radar_names::kChassisTopic, 100, sample, hints);
    ros::spin();
  }
  else if (mode == "plain")
  {
    ros::Subscriber sub = nh.subscribe(topic, static_cast<uint32_t>(queue), frame);
    ros::spin();
  }
  else
  {
    std::fprintf(stderr, "bare_subscriber: _mode must be raw, plain, two_stream, pairing or sync, not \"%s\"\n",
                 mode.c_str());
    return 2;
  }
  report(ros::WallTimerEvent());
  return 0;
}
