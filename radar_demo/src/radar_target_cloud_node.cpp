// radar_target_cloud: republishes each radar's frames ("Radar_point_<n>") as
// point clouds in the radar's own frame ("radar_targets_<n>", frame
// "radar_<n>"), so that rviz can show the raw targets coloured by class.
// Private parameter: radars (a number, a list or a string such as "0,1,2").
#include <vector>

#include <ros/ros.h>
#include <sensor_msgs/PointCloud2.h>

#include <radar_names/topics.h>

#include "radar_demo/drive_view.h"

int main(int argc, char** argv)
{
  ros::init(argc, argv, "radar_target_cloud");
  ros::NodeHandle nh;
  ros::NodeHandle pnh("~");
  std::vector<int> radars;
  if (!radar_demo::readRadars(pnh, radars))
    return 1;
  std::vector<ros::Publisher> clouds;
  std::vector<ros::Subscriber> frames;
  for (int radar : radars)
  {
    clouds.push_back(nh.advertise<sensor_msgs::PointCloud2>(radar_demo::targetCloudTopic(radar), 10));
    const ros::Publisher& out = clouds.back();
    frames.push_back(nh.subscribe<radar_msgs::RadarTarget>(
        radar_names::radarTopic(radar), 10,
        [out, radar](const radar_msgs::RadarTarget::ConstPtr& frame)
        {
          sensor_msgs::PointCloud2 cloud;
          if (radar_demo::targetCloud(*frame, radar, cloud))
            out.publish(cloud);
          else
            ROS_WARN_STREAM_THROTTLE(1.0, "dropped frame " << frame->header.seq << " of radar " << radar
                                                           << ": an array is shorter than target_count "
                                                           << frame->target_count);
        }));
  }
  ros::spin();
  return 0;
}
