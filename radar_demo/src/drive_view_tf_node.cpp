// drive_view_tf: publishes the static transforms that rviz needs to show a
// drive: base_link -> radar_<n> with the mounting of every radar of the
// calibration file (read with the gate's reader), and the identity from
// base_link to the gates' frames pcl_<n>, check_area, ori_area and
// enlarge_area. Private parameter: calib_file_path (default: the gate's
// example file).
#include <algorithm>
#include <string>

#include <ros/package.h>
#include <ros/ros.h>
#include <tf2_ros/static_transform_broadcaster.h>

#include "radar_demo/drive_view.h"

int main(int argc, char** argv)
{
  ros::init(argc, argv, "drive_view_tf");
  ros::NodeHandle pnh("~");
  std::string calib_file_path;
  pnh.param<std::string>("calib_file_path", calib_file_path,
                         ros::package::getPath("area_gate") + "/config/radars.conf");
  RadarCalibConfigSet calib = {};
  if (readRadarCalibrationConfig(calib_file_path.c_str(), &calib) != 0)
  {
    ROS_FATAL_STREAM("cannot read the calibration file \"" << calib_file_path << "\"");
    return 1;
  }
  if (std::none_of(calib.begin(), calib.end(), [](const RadarCalibConfig& c) { return c.loaded; }))
  {
    ROS_FATAL_STREAM("the calibration file \"" << calib_file_path << "\" has no usable Radar4D_ entry");
    return 1;
  }
  tf2_ros::StaticTransformBroadcaster broadcaster;
  broadcaster.sendTransform(radar_demo::viewTransforms(calib, ros::Time::now()));
  ros::spin();
  return 0;
}
