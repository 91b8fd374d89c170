// The yardstick of the loopback benchmark: subscribes to the gate's inputs as
// the gate does (message_filters subscribers with queue 100 into an
// approximate-time synchroniser with queue 10), or to one radar topic as the
// tally does (queue 1000), with an empty callback. Prints "count <n>" every
// 100 ms of wall time so the benchmark can read how many it has taken.
#include <cstdio>
#include <string>

#include <message_filters/subscriber.h>
#include <message_filters/sync_policies/approximate_time.h>
#include <message_filters/synchronizer.h>
#include <ros/ros.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

namespace
{
using SyncPolicy = message_filters::sync_policies::ApproximateTime<radar_msgs::RadarTarget, radar_msgs::ChassisMsg>;

unsigned long long taken = 0;

void pair(const radar_msgs::RadarTarget::ConstPtr&, const radar_msgs::ChassisMsg::ConstPtr&) { ++taken; }
void frame(const radar_msgs::RadarTarget::ConstPtr&) { ++taken; }
void report(const ros::WallTimerEvent&)
{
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
  pnh.param<std::string>("mode", mode, "sync");
  pnh.param<std::string>("topic", topic, "Radar_point_0");
  ros::WallTimer timer = nh.createWallTimer(ros::WallDuration(0.1), report);
  if (mode == "sync")
  {
    message_filters::Subscriber<radar_msgs::RadarTarget> radar_sub(nh, topic, 100);
    message_filters::Subscriber<radar_msgs::ChassisMsg> chassis_sub(nh, "/Chassis_RTK", 100);
    message_filters::Synchronizer<SyncPolicy> sync(SyncPolicy(10), radar_sub, chassis_sub);
    sync.registerCallback(pair);
    ros::spin();
  }
  else
  {
    ros::Subscriber sub = nh.subscribe(topic, 1000, frame);
    ros::spin();
  }
  report(ros::WallTimerEvent());
  return 0;
}
