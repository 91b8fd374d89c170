// The chassis samples of the loopback benchmark, from a process of their own
// as a chassis/RTK node beside the radar driver would send them.
//
// roscpp writes all of a process's connections from one thread, and it keeps
// writing to a connection for as long as that connection's socket takes the
// data: offered more large radar frames than the subscriber reads, a process
// that publishes both topics sends frame after frame and the samples wait
// behind them, so the subscriber sees almost no samples at all. The real
// topology has the two streams in two processes; so has the benchmark.
//
// Publishes sample k stamped start (_start_sec, _start_nsec) + k / _rate at that wall time, for k / rate
// below _seconds (the benchmark's own frames carry the same stamps), then
// prints "sent <n>" and stays connected until interrupted, so that nothing it
// sent is cut off.
// Prints "ready" when the subject has subscribed; ends with status 1 when
// that has not happened by the start.
#include <cstdio>

#include <ros/ros.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_names/topics.h>

#include "bench_support.h"
#include "radar_test_tools/frames.h"

int main(int argc, char** argv)
{
  ros::init(argc, argv, "chassis_feed");
  ros::NodeHandle nh;
  ros::NodeHandle pnh("~");
  int start_sec = 0, start_nsec = 0;
  double rate = 0, seconds = 0;
  if (!pnh.getParam("start_sec", start_sec) || !pnh.getParam("start_nsec", start_nsec) || !pnh.getParam("rate", rate) ||
      !pnh.getParam("seconds", seconds) || start_sec <= 0 || start_nsec < 0 || start_nsec >= 1000000000 || rate <= 0 ||
      seconds <= 0)
  {
    std::fprintf(stderr, "chassis_feed: _start_sec, _start_nsec, _rate and _seconds must be given and sound\n");
    return 1;
  }
  ros::Publisher pub = nh.advertise<radar_msgs::ChassisMsg>(radar_names::kChassisTopic, radar_bench::kPublisherQueue);
  const ros::WallTime start(start_sec, start_nsec);
  while (pub.getNumSubscribers() == 0)
  {
    if (ros::WallTime::now() >= start || !ros::ok())
    {
      std::fprintf(stderr, "chassis_feed: nobody subscribed to %s by the start\n", radar_names::kChassisTopic);
      return 1;
    }
    ros::WallDuration(0.005).sleep();
  }
  std::printf("ready\n");
  std::fflush(stdout);

  radar_msgs::ChassisMsg sample = radar_bench::benchChassis();
  const radar_bench::Schedule schedule(start, rate, seconds);
  unsigned long long k = 0;
  for (; schedule.waitFor(k) && ros::ok(); ++k)
  {
    sample.header.stamp = schedule.stamp(k);
    pub.publish(sample);
  }
  std::printf("sent %llu\n", k);
  std::fflush(stdout);
  ros::waitForShutdown();
  return 0;
}
