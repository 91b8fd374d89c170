// What the benchmark programs share: their "--name value" options and a ROS
// master of their own.
#ifndef RADAR_BENCH_BENCH_SUPPORT_H
#define RADAR_BENCH_BENCH_SUPPORT_H

#include <map>
#include <memory>
#include <string>

#include <ros/ros.h>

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
}  // namespace radar_bench

#endif  // RADAR_BENCH_BENCH_SUPPORT_H
