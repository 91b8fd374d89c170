// Per-frame tally of one radar's targets by class code and by flag value.
#ifndef TARGET_TALLY_TARGET_TALLY_H
#define TARGET_TALLY_TARGET_TALLY_H

#include <cstdint>
#include <string>

#include <ros/ros.h>

#include <radar_msgs/RadarTarget.h>

class Target_Tally
{
public:
  // Reads the private parameters `radar_num` and `debug_print` through `pnh`
  // and subscribes to "Radar_point_<radar_num>" through `nh`. When that name
  // is not a valid topic name it reports so on standard error and leaves
  // `radar_sub` empty; the process entry then ends with status 1.
  Target_Tally(ros::NodeHandle nh, ros::NodeHandle pnh);

  // One tally line per frame on standard output while `debug_print` is not 0.
  static void refreshPCL(const radar_msgs::RadarTarget& frame);

  // The radar number: a string parameter as given, an integer one as its
  // decimal text, anything else "1".
  static std::string readRadarNum(const ros::NodeHandle& pnh);

  ros::Subscriber radar_sub;
  std::string radar_num;
  int32_t debug_print = 0;
  static Target_Tally* self;
};

#endif  // TARGET_TALLY_TARGET_TALLY_H
