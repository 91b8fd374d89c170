// The tally node's object: parameters, subscription, and the per-frame count
// of targets by class code and by flag value.
#include "target_tally/target_tally.h"

#include <algorithm>
#include <iostream>
#include <sstream>

#include <radar_names/topics.h>
#include <ros/names.h>

// The subscription callback is static and finds the parameters through this pointer, which refers
// to the object constructed last.
Target_Tally* Target_Tally::self = nullptr;

std::string Target_Tally::radarNumFrom(const XmlRpc::XmlRpcValue& value)
{
  XmlRpc::XmlRpcValue read = value;  // the conversions are not const
  if (read.getType() == XmlRpc::XmlRpcValue::TypeString)
    return static_cast<std::string>(read);
  // `_radar_num:=3` on a command line, or an unquoted YAML value, arrives as
  // an integer: serve that radar rather than silently falling back to 1.
  if (read.getType() == XmlRpc::XmlRpcValue::TypeInt)
    return std::to_string(static_cast<int>(read));
  return "1";
}

Target_Tally::Target_Tally(ros::NodeHandle nh, ros::NodeHandle pnh)
{
  radar_num = "";
  // Has to be set before the subscription below, since refreshPCL dereferences it.
  self = this;
  XmlRpc::XmlRpcValue value;
  // An absent parameter leaves `value` without a type, which radarNumFrom turns into "1".
  pnh.getParam("radar_num", value);
  radar_num = radarNumFrom(value);
  pnh.param("debug_print", debug_print, 0);

  const std::string topic = radar_names::radarTopic(radar_num);
  std::string why;
  if (!ros::names::validate(topic, why))
  {
    ROS_ERROR_STREAM("radar_num \"" << radar_num << "\" gives the topic name \"" << topic
                                    << "\", which is not a valid ROS name: " << why);
    return;
  }
  radar_sub = nh.subscribe(topic, 1000, &Target_Tally::refreshPCL);
}

FrameTally Target_Tally::tallyFrame(const std::string& radar_num, const radar_msgs::RadarTarget& frame)
{
  FrameTally tally;
  // Checking the shorter array first means that the at() calls in the loop stay in range. Arrays
  // longer than target_count pass, and their extra elements are not counted.
  const size_t shortest = std::min(frame.target_class.size(), frame.target_flag.size());
  if (shortest < frame.target_count)
  {
    std::ostringstream why;
    why << radar_names::radarTopic(radar_num) << ": dropped frame seq " << frame.header.seq << ": target_count is "
        << frame.target_count << " but target_class/target_flag hold only " << shortest << " elements";
    tally.dropped = why.str();
    return tally;
  }

  // Slots in print order: radar index, target count, classes 1, 3, 4, 5 and 6, then flags 0 and 1.
  // Other classes and flags add to no slot, so the class and flag sums can be below the target
  // count: in "RD_3,5,2,0,1,0,1,2,2," four of the five targets have a listed class.
  int32_t counters[9] = {0};
  // 48 is '0', so "3" gives 3; with "12" the last character alone counts and gives 2.
  counters[0] = radar_num.empty() ? 0 : static_cast<int8_t>(radar_num.back()) - 48;
  counters[1] = static_cast<int32_t>(frame.target_count);
  for (uint32_t k = 0; k < frame.target_count; ++k)
  {
    switch (frame.target_class.at(k))
    {
      case 1:
        ++counters[2];
        break;
      case 3:
        ++counters[3];
        break;
      case 4:
        ++counters[4];
        break;
      case 5:
        ++counters[5];
        break;
      case 6:
        ++counters[6];
        break;
      default:
        break;
    }
    const uint16_t flag = frame.target_flag.at(k);
    if (flag == 0)
      ++counters[7];
    else if (flag == 1)
      ++counters[8];
  }

  std::ostringstream line;
  line << ">>> Check:\tRD_";
  for (int32_t c : counters)
    line << c << ",";
  tally.line = line.str();
  return tally;
}

void Target_Tally::refreshPCL(const radar_msgs::RadarTarget& frame)
{
  const FrameTally tally = tallyFrame(self->radar_num, frame);
  // Handled before the debug_print check, so dropped frames are reported even while printing is
  // off.
  if (!tally.dropped.empty())
  {
    ROS_WARN_STREAM_THROTTLE(1.0, tally.dropped);
    return;
  }
  if (self->debug_print == 0)
    return;
  // std::endl flushes, so each line reaches a pipe or file at once.
  std::cout << tally.line << std::endl;
}
