// Small drives written straight to bags for the report's tests: a vehicle
// heading north from longitude 0, latitude 0 past a standing object on its
// path, seen by radars at the identity mounting.
#ifndef RADAR_REPORT_TEST_DRIVE_BAGS_H
#define RADAR_REPORT_TEST_DRIVE_BAGS_H

#include <sstream>
#include <string>
#include <vector>

#include <rosbag/bag.h>

#include "radar_test_tools/frames.h"

namespace drive_bags
{
const double kMetresPerDegree = 111319.5;
const double kStart = 1700000000.0;  // s, stamp of the first sample

struct Scene
{
  double object_ahead = 30;    // m, the object ahead of the vehicle at the start
  float speed = 5;             // m/s, heading north
  int frames = 20;             // radar frames per radar, 20 a second
  int chassis_per_frame = 5;   // chassis samples, 100 a second
  double radar_delay = 0.003;  // s, radar stamp after the chassis sample of the same instant
  // The object's target: offset from the object (m, vehicle frame) and its
  // radial speed as a multiple of the vehicle's speed.
  float dx = 0, dy = 0, speed_factor = 1;
  std::vector<bool> seen;  // per frame; empty: seen in every frame
  std::vector<std::string> radar_topics = {"/Radar_point_0"};
  bool chassis = true;
};

// The gate's surveyed object of the scene (rectangle mode), as a YAML file.
inline std::string objectParams(const Scene& s)
{
  std::ostringstream yaml;
  yaml.precision(17);
  yaml << "polygon_method: 0\ntarget_longitude: 0.0\ntarget_latitude: " << s.object_ahead / kMetresPerDegree << "\n";
  return yaml.str();
}

inline void writeDrive(const std::string& path, const Scene& s)
{
  rosbag::Bag bag(path, rosbag::bagmode::Write);
  const double chassis_period = 0.05 / s.chassis_per_frame;
  for (int i = 0; i < s.frames; ++i)
  {
    for (int k = 0; k < s.chassis_per_frame && s.chassis; ++k)
    {
      const double t = (i * s.chassis_per_frame + k) * chassis_period;
      const ros::Time stamp(kStart + t);
      radar_msgs::ChassisMsg c = radar_test_tools::makeChassis(stamp, 0, s.speed * t / kMetresPerDegree, 0, s.speed, 0);
      c.header.seq = i * s.chassis_per_frame + k;
      bag.write("/Chassis_RTK", stamp, c);
    }
    const double t = i * 0.05;
    const ros::Time stamp(kStart + t + s.radar_delay);
    std::vector<radar_test_tools::Target> targets;
    if (s.seen.empty() || s.seen[i])
    {
      radar_test_tools::Target object;
      object.x = static_cast<float>(s.object_ahead - s.speed * t) + s.dx;  // where the paired sample puts it
      object.y = s.dy;
      object.radial_velocity = -s.speed * s.speed_factor;
      targets.push_back(object);
    }
    radar_test_tools::Target clutter;  // far off the area, standing still
    clutter.x = 5;
    clutter.y = 20;
    targets.push_back(clutter);
    for (const std::string& topic : s.radar_topics)
      bag.write(topic, stamp, radar_test_tools::makeFrame(i, stamp, targets));
  }
}
// A vehicle's pose at one instant of a drive: metres east and north of
// longitude 0, latitude 0, its compass heading (degrees) and ground speed
// along it (m/s).
struct Pose
{
  double east = 0, north = 0;
  float heading = 0;
  float speed = 0;
};

// A drive along `track`, a pose every 10 ms, each fifth with a radar frame on
// `radar_topic` (3 ms after its chassis sample) holding one standing target
// far off any check area: the report's figures of where the object lay
// (distance, passes) without a target of it.
inline void writeTrack(const std::string& path, const std::vector<Pose>& track,
                       const std::string& radar_topic = "/Radar_point_0")
{
  rosbag::Bag bag(path, rosbag::bagmode::Write);
  for (size_t i = 0; i < track.size(); ++i)
  {
    const ros::Time stamp(kStart + 0.01 * static_cast<double>(i));
    const Pose& p = track[i];
    radar_msgs::ChassisMsg c = radar_test_tools::makeChassis(stamp, p.east / kMetresPerDegree,
                                                             p.north / kMetresPerDegree, p.speed, 0, p.heading);
    c.header.seq = static_cast<uint32_t>(i);
    bag.write("/Chassis_RTK", stamp, c);
    if (i % 5 != 0)
      continue;
    radar_test_tools::Target clutter;
    clutter.x = 5;
    clutter.y = 200;
    const ros::Time radar_stamp = stamp + ros::Duration(0.003);
    bag.write(radar_topic, radar_stamp,
              radar_test_tools::makeFrame(static_cast<uint32_t>(i / 5), radar_stamp, {clutter}));
  }
}
}  // namespace drive_bags

#endif  // RADAR_REPORT_TEST_DRIVE_BAGS_H
