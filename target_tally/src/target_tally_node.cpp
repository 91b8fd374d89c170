// check_point_cloud: prints, per frame of one radar, its targets counted by
// class code and by flag value.
#include <ros/ros.h>

#include "target_tally/target_tally.h"

int main(int argc, char** argv)
{
  ros::init(argc, argv, "check_point_cloud");
  ros::NodeHandle nh("");
  ros::NodeHandle pnh("~");
  Target_Tally* tally = new Target_Tally(nh, pnh);
  if (!tally->radar_sub)
    return 1;
  ros::spin();
  return 0;
}
