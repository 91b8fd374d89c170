// Feeds a drive-by past a standing object: the vehicle state on
// "/Chassis_RTK" and one radar's frames on "Radar_point_<radar_num>", as the
// chassis/RTK node and the radar driver would. Ends after `frames` frames
// (0: until shutdown).
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <ros/ros.h>

#include "radar_test_tools/frame_publisher.h"
#include "radar_test_tools/frames.h"

namespace
{
const double kMetresPerDegree = 111319.5;
const double kPi = 3.141592653589793;
}  // namespace

int main(int argc, char** argv)
{
  ros::init(argc, argv, "drive_by_feeder");
  ros::NodeHandle nh;
  ros::NodeHandle pnh("~");

  std::string radar_num = pnh.param<std::string>("radar_num", "1");
  double rate_hz = pnh.param("rate", 10.0);
  int frames = pnh.param("frames", 0);
  double speed = pnh.param("speed", 10.0);                   // m/s, heading north
  double object_lon = pnh.param("object_longitude", 121.0);  // surveyed standing object
  double object_lat = pnh.param("object_latitude", 31.0);
  double start_distance = pnh.param("start_distance", 80.0);  // object this far ahead at frame 0
  double lateral_offset = pnh.param("lateral_offset", 3.0);   // object this far to the right
  double mount_x = pnh.param("mount_x", 0.0);                 // radar mounting (yaw only)
  double mount_y = pnh.param("mount_y", 0.0);
  double mount_yaw_deg = pnh.param("mount_yaw", 0.0);
  int clutter = pnh.param("clutter", 4);
  int seed = pnh.param("seed", 1);

  radar_test_tools::FramePublisher pub(nh, "Radar_point_" + radar_num);
  pub.waitForSubscribers(5.0, true);  // start anyway when nobody listens yet

  std::mt19937 rng(static_cast<unsigned>(seed));
  std::uniform_real_distribution<float> uni(-1.0f, 1.0f);
  const double cos_lat = std::cos(kPi * object_lat / 180.0);
  const double mount_yaw = mount_yaw_deg * kPi / 180.0;

  ros::Rate rate(rate_hz);
  for (uint32_t seq = 1; ros::ok() && (frames <= 0 || seq <= static_cast<uint32_t>(frames)); ++seq)
  {
    const double t = (seq - 1) / rate_hz;
    const double north = -start_distance + speed * t;  // vehicle relative to the object
    const double east = -lateral_offset;
    const ros::Time stamp = ros::Time::now();
    pub.publish(radar_test_tools::makeChassis(stamp, object_lon + east / (kMetresPerDegree * cos_lat),
                                              object_lat + north / kMetresPerDegree, 0.0f, static_cast<float>(speed),
                                              0.0f));

    // The object in the vehicle frame (x ahead, y left), then in the radar's.
    const double ox = -north, oy = east;
    const double range = std::hypot(ox, oy);
    std::vector<radar_test_tools::Target> targets;
    auto add = [&](double vx, double vy, float radial, uint16_t cls, uint16_t flag)
    {
      radar_test_tools::Target tg;
      const double dx = vx - mount_x, dy = vy - mount_y;
      tg.x = static_cast<float>(std::cos(mount_yaw) * dx + std::sin(mount_yaw) * dy);
      tg.y = static_cast<float>(-std::sin(mount_yaw) * dx + std::cos(mount_yaw) * dy);
      tg.z = 0.5f + 0.1f * uni(rng);
      tg.radial_velocity = radial;
      tg.intensity = 20.0f + 5.0f * uni(rng);
      tg.target_class = cls;
      tg.target_flag = flag;
      targets.push_back(tg);
    };
    if (ox > 1.0)  // the radar looks ahead only
      add(ox + 0.2 * uni(rng), oy + 0.2 * uni(rng), static_cast<float>(-speed * ox / range), 1, 0);
    for (int i = 0; i < clutter; ++i)
      add(30.0 + 25.0 * uni(rng), 15.0 * uni(rng), 8.0f * uni(rng), static_cast<uint16_t>(3 + i % 4),
          static_cast<uint16_t>(i % 2));
    pub.publish(radar_test_tools::makeFrame(seq, stamp, targets));
    rate.sleep();
  }
  return 0;
}
