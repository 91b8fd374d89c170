/*
 * Advertises a radar and a chassis topic, with a queue of 1000 messages each, and lets a test wait
 * until subscribers are connected, because a message published before that would not reach them.
 */
#include "radar_test_tools/frame_publisher.h"

#include "radar_test_tools/wait_until.h"

namespace radar_test_tools
{
FramePublisher::FramePublisher(ros::NodeHandle nh, const std::string& radar_topic, const std::string& chassis_topic)
{
  radar = nh.advertise<radar_msgs::RadarTarget>(radar_topic, 1000);
  chassis = nh.advertise<radar_msgs::ChassisMsg>(chassis_topic, 1000);
}

bool FramePublisher::waitForSubscribers(double timeout_s, bool chassis_too) const
{
  return waitUntil([&] { return radar.getNumSubscribers() > 0 && (!chassis_too || chassis.getNumSubscribers() > 0); },
                   timeout_s);
}
}  // namespace radar_test_tools
