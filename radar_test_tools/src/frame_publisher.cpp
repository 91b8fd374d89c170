#include "radar_test_tools/frame_publisher.h"

namespace radar_test_tools
{
FramePublisher::FramePublisher(ros::NodeHandle nh, const std::string& radar_topic, const std::string& chassis_topic)
{
  radar = nh.advertise<radar_msgs::RadarTarget>(radar_topic, 1000);
  chassis = nh.advertise<radar_msgs::ChassisMsg>(chassis_topic, 1000);
}

bool FramePublisher::waitForSubscribers(double timeout_s, bool chassis_too, uint32_t count) const
{
  ros::WallTime end = ros::WallTime::now() + ros::WallDuration(timeout_s);
  auto ready = [&] { return radar.getNumSubscribers() >= count && (!chassis_too || chassis.getNumSubscribers() >= count); };
  while (!ready() && ros::WallTime::now() < end)
    ros::WallDuration(0.005).sleep();
  return ready();
}
}  // namespace radar_test_tools
