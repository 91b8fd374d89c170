// Process entry of the drive simulator: reads the parameters and the radars'
// mountings, then writes the drive to a bag or publishes it live.
#include <string>
#include <vector>

#include <ros/package.h>
#include <ros/ros.h>

#include "radar_sim/radar_sim.h"

int main(int argc, char** argv)
{
  ros::init(argc, argv, "radar_sim");
  ros::NodeHandle nh;
  ros::NodeHandle pnh("~");

  radar_sim::SimConfig config;
  std::vector<std::string> errors;
  if (!radar_sim::readConfig(pnh, config, errors))
  {
    for (const std::string& e : errors)
      ROS_FATAL_STREAM(e);
    return 1;
  }
  if (config.calib_file_path.empty())
    config.calib_file_path = ros::package::getPath("area_gate") + "/config/radars.conf";

  std::vector<radar_sim::Mounting> mountings;
  std::string error;
  if (!radar_sim::loadMountings(config.calib_file_path, config.radars, mountings, error))
  {
    ROS_FATAL_STREAM(error);
    return 1;
  }
  const radar_sim::Drive drive = radar_sim::makeDrive(config, mountings);

  if (!config.bag.empty())
  {
    if (!radar_sim::writeBag(config, drive, nh, error))
    {
      ROS_FATAL_STREAM(error);
      return 1;
    }
    return 0;
  }
  radar_sim::publishLive(config, drive, nh);
  return 0;
}
