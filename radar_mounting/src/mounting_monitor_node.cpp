// Process entry of mounting_monitor: estimates the given radars' mountings
// live, publishes them, prints the table when the drive ends.
#include <ros/ros.h>

#include "radar_mounting/mounting_monitor.h"

int main(int argc, char** argv)
{
  ros::init(argc, argv, "mounting_monitor");
  radar_mounting::Mounting_Monitor monitor{ros::NodeHandle(), ros::NodeHandle("~")};
  if (monitor.exit_status != 0)
    return monitor.exit_status;
  ros::spin();
  monitor.print();
  return 0;
}
