// The rviz view's pieces without a master: the static transforms built from
// the calibration file move a radar's points as the gate's mounting
// transform does, the gates' frames hang from base_link unchanged, and a
// radar frame becomes a cloud in the radar's own frame.
#include <cmath>
#include <string>
#include <vector>

#include <ros/package.h>
#include <sensor_msgs/point_cloud2_iterator.h>
#include <tf2/LinearMath/Transform.h>

#include <gtest/gtest.h>

#include <area_gate/area_gate.h>

#include "radar_demo/drive_view.h"

using namespace radar_demo;

namespace
{
// Turns the message form into a tf2 transform, so a test can apply it to a point with * and read
// its origin and rotation. The quaternion goes in as x, y, z, w, with the scalar last.
tf2::Transform toTf(const geometry_msgs::TransformStamped& t)
{
  const geometry_msgs::Vector3& v = t.transform.translation;
  const geometry_msgs::Quaternion& q = t.transform.rotation;
  return tf2::Transform(tf2::Quaternion(q.x, q.y, q.z, q.w), tf2::Vector3(v.x, v.y, v.z));
}
}  // namespace

TEST(ViewTransforms, RadarFramesMoveTargetsAsTheGateDoes)
{
  // Starting from {} leaves every entry with loaded false, so the six radar frames counted below
  // can only come from entries that the reader filled.
  RadarCalibConfigSet calib = {};
  ASSERT_EQ(0,
            readRadarCalibrationConfig((ros::package::getPath("area_gate") + "/config/radars.conf").c_str(), &calib));
  const ros::Time stamp(17.5);
  const std::vector<geometry_msgs::TransformStamped> transforms = viewTransforms(calib, stamp);
  // Six radar frames, six pcl_ frames and three area frames. This must stop the test on a
  // mismatch, because the loop below uses the radar number as an index, which holds only while the
  // radar frames come first and none is left out.
  ASSERT_EQ(6u + 6u + 3u, transforms.size());
  // The origin tests the translation alone; the points off the axes also show a wrong sign or
  // order of the rotations.
  const tf2::Vector3 points[] = {{0, 0, 0}, {10, 0, 0}, {5, -2, 1}, {-3, 4, 0.5}};
  for (int radar = 0; radar < 6; ++radar)
  {
    SCOPED_TRACE("radar " + std::to_string(radar));
    const geometry_msgs::TransformStamped& t = transforms[radar];
    EXPECT_EQ("base_link", t.header.frame_id);
    EXPECT_EQ("radar_" + std::to_string(radar), t.child_frame_id);
    EXPECT_EQ(stamp, t.header.stamp);
    const RadarCalibConfig& c = calib[radar];
    for (const tf2::Vector3& p : points)
    {
      // Area_Gate::tf overwrites its first three arguments, so each point is copied first. The
      // gate computes in float and tf2 in double, hence the tolerance of 1e-5 instead of equality.
      float x = p.x(), y = p.y(), z = p.z();
      Area_Gate::tf(x, y, z, c.pos_x, c.pos_y, c.pos_z, c.yaw, c.pitch, c.roll);
      const tf2::Vector3 moved = toTf(t) * p;
      EXPECT_NEAR(x, moved.x(), 1e-5);
      EXPECT_NEAR(y, moved.y(), 1e-5);
      EXPECT_NEAR(z, moved.z(), 1e-5);
    }
  }
  // The front left radar looks 45 degrees to the left of ahead.
  const tf2::Vector3 ahead_of_radar_1 = toTf(transforms[1]) * tf2::Vector3(1, 0, 0) - toTf(transforms[1]).getOrigin();
  // With the origin subtracted only the rotation is left: one metre ahead of the radar becomes
  // (cos 45, sin 45), about (0.707, 0.707).
  EXPECT_NEAR(std::sqrt(0.5), ahead_of_radar_1.x(), 1e-6);
  EXPECT_NEAR(std::sqrt(0.5), ahead_of_radar_1.y(), 1e-6);
}

TEST(ViewTransforms, OnlyCalibratedRadarsAndTheGateFramesAsTheVehicleFrame)
{
  RadarCalibConfigSet calib = {};
  // The index in the set is the radar's number; the four entries not set here stay unloaded and
  // must give no radar frame.
  calib[2] = RadarCalibConfig{true, 1, 2, 3, 0.1f, 0.2f, 0.3f};
  calib[4] = RadarCalibConfig{true, -1, 0, 0.5f, 3.0f, 0, 0};
  const std::vector<geometry_msgs::TransformStamped> transforms = viewTransforms(calib, ros::Time(1));
  const std::vector<std::string> children{"radar_2", "radar_4", "pcl_0",      "pcl_1",    "pcl_2",       "pcl_3",
                                          "pcl_4",   "pcl_5",   "check_area", "ori_area", "enlarge_area"};
  ASSERT_EQ(children.size(), transforms.size());
  for (size_t i = 0; i < children.size(); ++i)
  {
    SCOPED_TRACE(children[i]);
    EXPECT_EQ(children[i], transforms[i].child_frame_id);
    EXPECT_EQ("base_link", transforms[i].header.frame_id);
    // The first two are real mountings; the nine gate frames after them must be the exact
    // identity.
    if (i < 2)
      continue;
    const tf2::Transform t = toTf(transforms[i]);
    EXPECT_EQ(tf2::Vector3(0, 0, 0), t.getOrigin());
    EXPECT_EQ(tf2::Quaternion(0, 0, 0, 1), t.getRotation());
  }
  EXPECT_EQ(tf2::Vector3(-1, 0, 0.5), toTf(transforms[1]).getOrigin());
}

TEST(TargetCloud, OnePointPerTargetInTheRadarFrame)
{
  radar_msgs::RadarTarget frame;
  frame.header.stamp = ros::Time(12.25);
  // A name unlike the expected radar_3 shows that the cloud's frame comes from the radar argument,
  // not from the message.
  frame.header.frame_id = "ignored";
  frame.target_count = 3;
  frame.x = {10, 20, 30};
  frame.y = {-1, 0, 1};
  frame.z = {0.5, 0.25, 0};
  frame.radial_velocity = {-9.5, 0, 3};
  frame.intensity = {40, 50, 60};
  frame.f32_array_8 = {0, 0, 0};
  frame.target_class = {1, 4, 7};
  frame.target_flag = {0, 0, 0};
  sensor_msgs::PointCloud2 cloud;
  ASSERT_TRUE(targetCloud(frame, 3, cloud));
  EXPECT_EQ("radar_3", cloud.header.frame_id);
  EXPECT_EQ(frame.header.stamp, cloud.header.stamp);
  ASSERT_EQ(3u, cloud.width * cloud.height);
  sensor_msgs::PointCloud2ConstIterator<float> x(cloud, "x"), y(cloud, "y"), z(cloud, "z");
  sensor_msgs::PointCloud2ConstIterator<float> v(cloud, "radial_velocity"), intensity(cloud, "intensity");
  // The iterator finds a field by name and doesn't check its type, so uint16_t here has to match
  // the type the cloud declares.
  sensor_msgs::PointCloud2ConstIterator<uint16_t> target_class(cloud, "target_class");
  for (size_t k = 0; k < 3; ++k, ++x, ++y, ++z, ++v, ++intensity, ++target_class)
  {
    SCOPED_TRACE(k);
    EXPECT_EQ(frame.x[k], *x);
    EXPECT_EQ(frame.y[k], *y);
    EXPECT_EQ(frame.z[k], *z);
    EXPECT_EQ(frame.radial_velocity[k], *v);
    EXPECT_EQ(frame.intensity[k], *intensity);
    EXPECT_EQ(frame.target_class[k], *target_class);
  }

  // An empty frame is an empty cloud; a frame with a short array is refused.
  frame.target_count = 0;
  // The arrays still hold three entries, so target_count alone decides the size, and the three
  // points left in the reused cloud must go.
  ASSERT_TRUE(targetCloud(frame, 3, cloud));
  EXPECT_EQ(0u, cloud.width * cloud.height);
  frame.target_count = 3;
  frame.target_class = {1, 4};
  // Only target_class is short, two entries for a count of three; one such array is enough to
  // refuse the frame.
  EXPECT_FALSE(targetCloud(frame, 3, cloud));
}
