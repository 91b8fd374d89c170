/*
 * Turns calibration entries and raw radar frames into the messages rviz draws from. The two halves
 * meet in the frame name: targetCloud stamps a cloud with radarFrame(n), and viewTransforms
 * supplies the transform that places that frame on the vehicle, so both must build the name the
 * same way. No state is kept between calls.
 */
#include "radar_demo/drive_view.h"

#include <algorithm>

#include <sensor_msgs/point_cloud2_iterator.h>
#include <tf2/LinearMath/Quaternion.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include <area_gate/area_gate.h>
#include <radar_names/radar_list.h>
#include <radar_names/topics.h>

namespace radar_demo
{
const char* const kVehicleFrame = "base_link";

std::string radarFrame(int radar) { return "radar_" + std::to_string(radar); }
std::string targetCloudTopic(int radar) { return "radar_targets_" + std::to_string(radar); }

namespace
{
// The identity transform from the vehicle frame. The w of 1 matters: a message's quaternion starts
// as all zeros, which is no rotation and which tf refuses.
geometry_msgs::TransformStamped transformTo(const std::string& child, const ros::Time& stamp)
{
  geometry_msgs::TransformStamped t;
  t.header.stamp = stamp;
  t.header.frame_id = kVehicleFrame;
  t.child_frame_id = child;
  t.transform.rotation.w = 1.0;
  return t;
}
}  // namespace

std::vector<geometry_msgs::TransformStamped> viewTransforms(const RadarCalibConfigSet& calib, const ros::Time& stamp)
{
  std::vector<geometry_msgs::TransformStamped> transforms;
  for (size_t radar = 0; radar < calib.size(); ++radar)
  {
    const RadarCalibConfig& c = calib[radar];
    // The index is the radar's number, so a gap leaves the later radars their own names. A radar
    // skipped here has no frame to draw its raw targets in.
    if (!c.loaded)
      continue;
    geometry_msgs::TransformStamped t = transformTo(radarFrame(radar), stamp);
    t.transform.translation.x = c.pos_x;
    t.transform.translation.y = c.pos_y;
    t.transform.translation.z = c.pos_z;
    // Rz(yaw) * Ry(-pitch) * Rx(roll), the mounting's move into the vehicle frame.
    tf2::Quaternion q;
    // Angles are in radians. With the sign turned, a positive pitch lifts the radar's x axis: 0.1
    // gives (0.995, 0, 0.0998).
    q.setRPY(c.roll, -c.pitch, c.yaw);
    t.transform.rotation.x = q.x();
    t.transform.rotation.y = q.y();
    t.transform.rotation.z = q.z();
    t.transform.rotation.w = q.w();
    transforms.push_back(t);
  }
  // Also for radars without a calibration entry, as these frames do not depend on a mounting.
  for (size_t radar = 0; radar < calib.size(); ++radar)
    transforms.push_back(transformTo(radar_names::cloudTopic(static_cast<int>(radar)), stamp));
  for (const char* frame : {"check_area", "ori_area", "enlarge_area"})
    transforms.push_back(transformTo(frame, stamp));
  return transforms;
}

bool targetCloud(const radar_msgs::RadarTarget& frame, int radar, sensor_msgs::PointCloud2& cloud)
{
  // The copy loop indexes the arrays up to target_count without further checks; longer arrays are
  // fine, their surplus is ignored.
  if (Area_Gate::shortestTargetArray(frame) < frame.target_count)
    return false;
  cloud = sensor_msgs::PointCloud2();
  cloud.header.stamp = frame.header.stamp;
  cloud.header.frame_id = radarFrame(radar);
  sensor_msgs::PointCloud2Modifier modifier(cloud);
  modifier.setPointCloud2Fields(6, "x", 1, sensor_msgs::PointField::FLOAT32, "y", 1, sensor_msgs::PointField::FLOAT32,
                                "z", 1, sensor_msgs::PointField::FLOAT32, "radial_velocity", 1,
                                sensor_msgs::PointField::FLOAT32, "intensity", 1, sensor_msgs::PointField::FLOAT32,
                                "target_class", 1, sensor_msgs::PointField::UINT16);
  // Pad each point to 24 bytes: packed, it is 22, and every point after the
  // first would hold its floats at addresses a float may not sit at.
  cloud.point_step = 24;
  // Sizes the data from point_step, so the padding must be set before: 3 targets take 72 bytes.
  // The iterators point into this data and must come after it.
  modifier.resize(frame.target_count);
  if (frame.target_count == 0)
    return true;  // the iterators would bind a reference to the empty data's null front
  sensor_msgs::PointCloud2Iterator<float> x(cloud, "x"), y(cloud, "y"), z(cloud, "z");
  sensor_msgs::PointCloud2Iterator<float> v(cloud, "radial_velocity"), intensity(cloud, "intensity");
  sensor_msgs::PointCloud2Iterator<uint16_t> target_class(cloud, "target_class");
  for (uint32_t k = 0; k < frame.target_count; ++k, ++x, ++y, ++z, ++v, ++intensity, ++target_class)
  {
    *x = frame.x[k];
    *y = frame.y[k];
    *z = frame.z[k];
    *v = frame.radial_velocity[k];
    *intensity = frame.intensity[k];
    *target_class = frame.target_class[k];
  }
  return true;
}

bool readRadars(const ros::NodeHandle& pnh, std::vector<int>& radars)
{
  // Stays 0, hence radar 0, when the parameter is not set.
  XmlRpc::XmlRpcValue value(0);
  pnh.getParam("radars", value);
  std::string error;
  if (radar_names::parseRadars(value, radars, error))
    return true;
  ROS_FATAL_STREAM(error);
  return false;
}
}  // namespace radar_demo
