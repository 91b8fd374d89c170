#include "target_tally/target_tally.h"

#include <algorithm>
#include <iostream>

#include <ros/names.h>
#include <xmlrpcpp/XmlRpcValue.h>

Target_Tally* Target_Tally::self = nullptr;

std::string Target_Tally::readRadarNum(const ros::NodeHandle& pnh)
{
  XmlRpc::XmlRpcValue value;
  if (pnh.getParam("radar_num", value))
  {
    if (value.getType() == XmlRpc::XmlRpcValue::TypeString)
      return static_cast<std::string>(value);
    // `_radar_num:=3` on a command line, or an unquoted YAML value, arrives as
    // an integer: serve that radar rather than silently falling back to 1.
    if (value.getType() == XmlRpc::XmlRpcValue::TypeInt)
      return std::to_string(static_cast<int>(value));
  }
  return "1";
}

Target_Tally::Target_Tally(ros::NodeHandle nh, ros::NodeHandle pnh)
{
  radar_num = "";
  self = this;
  radar_num = readRadarNum(pnh);
  pnh.param("debug_print", debug_print, 0);

  const std::string topic = "Radar_point_" + radar_num;
  std::string why;
  if (!ros::names::validate(topic, why))
  {
    std::cerr << "target_tally: radar_num \"" << radar_num << "\" gives the topic name \"" << topic
              << "\", which is not a valid ROS name: " << why << std::endl;
    return;
  }
  radar_sub = nh.subscribe(topic, 1000, &Target_Tally::refreshPCL);
}

void Target_Tally::refreshPCL(const radar_msgs::RadarTarget& frame)
{
  int32_t counters[9] = {0};
  const std::string& num = self->radar_num;
  counters[0] = num.empty() ? 0 : static_cast<int8_t>(num.back()) - 48;
  counters[1] = static_cast<int32_t>(frame.target_count);

  const size_t shortest = std::min(frame.target_class.size(), frame.target_flag.size());
  if (shortest < frame.target_count)
  {
    ROS_WARN_THROTTLE(1.0,
                      "Radar_point_%s: dropped frame seq %u: target_count is %u but target_class/target_flag "
                      "hold only %zu elements",
                      num.c_str(), frame.header.seq, frame.target_count, shortest);
    return;
  }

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

  if (self->debug_print == 0)
    return;
  std::cout << ">>> Check:\tRD_";
  for (int32_t c : counters)
    std::cout << c << ",";
  std::cout << std::endl;
}
