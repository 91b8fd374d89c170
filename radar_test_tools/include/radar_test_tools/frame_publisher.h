// Publishes given radar frames and vehicle-state samples on the master this
// process is connected to.
#ifndef RADAR_TEST_TOOLS_FRAME_PUBLISHER_H
#define RADAR_TEST_TOOLS_FRAME_PUBLISHER_H

#include <string>

#include <ros/ros.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>
#include <radar_names/topics.h>

namespace radar_test_tools
{
class FramePublisher
{
public:
  // Advertises `radar_topic` and `chassis_topic` through `nh`.
  FramePublisher(ros::NodeHandle nh, const std::string& radar_topic,
                 const std::string& chassis_topic = radar_names::kChassisTopic);

  // Waits until the radar topic (and, with `chassis_too`, the chassis topic)
  // has a connected subscriber.
  bool waitForSubscribers(double timeout_s, bool chassis_too = false) const;

  void publish(const radar_msgs::RadarTarget& frame) const { radar.publish(frame); }
  void publish(const radar_msgs::ChassisMsg& sample) const { chassis.publish(sample); }

  ros::Publisher radar;
  ros::Publisher chassis;
};
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_FRAME_PUBLISHER_H
