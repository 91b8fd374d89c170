// Per-frame tally of one radar's targets by class code and by flag value.
#ifndef TARGET_TALLY_TARGET_TALLY_H
#define TARGET_TALLY_TARGET_TALLY_H

#include <cstdint>
#include <string>

#include <ros/ros.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include <radar_msgs/RadarTarget.h>

// What one frame gives: its tally line, or the warning that drops it.
struct FrameTally
{
  // The tally line without its line end, such as ">>> Check:\tRD_3,5,2,0,1,0,1,2,2,";
  // empty when the frame is dropped.
  std::string line;
  // Why the frame is dropped (target_class or target_flag holds fewer than
  // target_count elements); empty when it is tallied.
  std::string dropped;
};

class Target_Tally
{
public:
  // Reads the private parameters `radar_num` and `debug_print` through `pnh`
  // and subscribes to "Radar_point_<radar_num>" through `nh`. When that name
  // is not a valid topic name it logs an error and leaves `radar_sub` empty;
  // the process entry then ends with status 1.
  Target_Tally(ros::NodeHandle nh, ros::NodeHandle pnh);

  // Prints the frame's tally line on standard output while `debug_print` is
  // not 0; logs the warning of a dropped frame (at most one a second).
  static void refreshPCL(const radar_msgs::RadarTarget& frame);

  // Counts the targets of one frame of radar `radar_num`: the radar index
  // (the last character of `radar_num` minus '0', 0 when it is empty),
  // target_count, the targets of class 1, 3, 4, 5 and 6, and those with
  // flag 0 and 1.
  static FrameTally tallyFrame(const std::string& radar_num, const radar_msgs::RadarTarget& frame);

  // The radar number from the value of the `radar_num` parameter: a string as
  // given, an integer as its decimal text, anything else (an absent parameter
  // included) "1".
  static std::string radarNumFrom(const XmlRpc::XmlRpcValue& value);

  ros::Subscriber radar_sub;
  std::string radar_num;
  int32_t debug_print = 0;
  static Target_Tally* self;
};

#endif  // TARGET_TALLY_TARGET_TALLY_H
