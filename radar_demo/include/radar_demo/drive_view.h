// What rviz needs to show a drive beyond what the gates publish: the tf
// frames of the radars (their mountings from the calibration file) and of the
// gates' outputs, and each radar's raw targets as a point cloud in the
// radar's own frame.
#ifndef RADAR_DEMO_DRIVE_VIEW_H
#define RADAR_DEMO_DRIVE_VIEW_H

#include <string>
#include <vector>

#include <geometry_msgs/TransformStamped.h>
#include <ros/ros.h>
#include <sensor_msgs/PointCloud2.h>

#include <radar_msgs/RadarTarget.h>
#include <area_gate/radar_calib_config.h>

namespace radar_demo
{
// The vehicle frame that every transform of the view hangs from.
extern const char* const kVehicleFrame;  // "base_link"

std::string radarFrame(int radar);        // "radar_<n>": a radar's own frame
std::string targetCloudTopic(int radar);  // "radar_targets_<n>"

// The static transforms of the view, stamped `stamp`: base_link -> radar_<n>
// with the mounting of each radar that `calib` has an entry for (as the
// gate's calibration reader fills it), then the identity base_link -> pcl_<n>
// for radars 0 to 5 and base_link -> check_area, ori_area and enlarge_area
// (the gates publish those points in the vehicle frame).
std::vector<geometry_msgs::TransformStamped> viewTransforms(const RadarCalibConfigSet& calib, const ros::Time& stamp);

// One radar frame as a cloud in the frame radar_<radar>, with its header's
// stamp: one point per target, fields x, y, z (m), radial_velocity (m/s),
// intensity (float32) and target_class (uint16, for colouring by class).
// False when an array is shorter than target_count (the cloud is then left
// unspecified), as the gate drops such a frame.
bool targetCloud(const radar_msgs::RadarTarget& frame, int radar, sensor_msgs::PointCloud2& cloud);

// The `radars` private parameter (as radar_names::parseRadars reads it; default 0). False,
// after a ROS_FATAL naming the fault, when it is unusable.
bool readRadars(const ros::NodeHandle& pnh, std::vector<int>& radars);
}  // namespace radar_demo

#endif  // RADAR_DEMO_DRIVE_VIEW_H
