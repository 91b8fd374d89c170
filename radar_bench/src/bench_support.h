// What the benchmark programs share: their "--name value" options, a ROS
// master of their own, and the timetable and chassis sample of the loopback
// benchmark.
#ifndef RADAR_BENCH_BENCH_SUPPORT_H
#define RADAR_BENCH_BENCH_SUPPORT_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <ros/ros.h>

#include <radar_msgs/ChassisMsg.h>

#include "radar_test_tools/private_master.h"

namespace radar_bench
{
// Reads "--name value" pairs into `options`, which holds every accepted name
// (without the dashes) with its default. Any other word, a name without a
// value or a value that is not a number: `usage` on standard error and false.
bool readOptions(int argc, char** argv, std::map<std::string, double>& options, const std::string& usage);

// A master of the program's own with this process connected to it as node
// `name`, its callbacks served by one spinner thread until destruction.
class OwnRos
{
public:
  OwnRos(int argc, char** argv, const std::string& name);
  ~OwnRos();
  OwnRos(const OwnRos&) = delete;
  OwnRos& operator=(const OwnRos&) = delete;

  radar_test_tools::PrivateMaster master;
  std::unique_ptr<ros::AsyncSpinner> spinner;
};

// The vehicle of the loopback benchmark: standing at kLongitude, kLatitude,
// heading north at kSpeed m/s.
const double kLongitude = 121.0;
const double kLatitude = 31.0;
const double kSpeed = 10.0;
// Both of its publishers queue this many messages per subscriber.
const uint32_t kPublisherQueue = 1000;

radar_msgs::ChassisMsg benchChassis();

// Messages offered on a timetable: message k is due at wall time
// start + k / rate and stamped with that time, for k / rate below `seconds`.
class Schedule
{
public:
  Schedule(const ros::WallTime& start, double rate, double seconds);
  // Sleeps until message k is due; false once it lies past the end or the
  // end has passed (a publisher that falls behind catches up until then).
  bool waitFor(unsigned long long k) const;
  ros::Time stamp(unsigned long long k) const;
  int64_t dueNs(unsigned long long k) const;

  int64_t start_ns;
  double period_ns;
  int64_t end_ns;
};
}  // namespace radar_bench

#endif  // RADAR_BENCH_BENCH_SUPPORT_H
