/*
 * Builds radar and chassis messages from plain values, plus one deliberately inconsistent
 * serialized frame. Targets are spread over parallel arrays, one element per target in each. The
 * inconsistent frame starts as an ordinary empty frame, is serialized, and then has one array
 * count overwritten.
 */
#include "radar_test_tools/frames.h"

#include <cstring>

#include <ros/serialization.h>

#include <radar_msgs/target_arrays.h>

namespace radar_test_tools
{
// Sets the fields one by one because the two-argument ros::Time constructor normalizes: here an
// nsec of 1000000000 or more stays as given.
ros::Time rawStamp(uint32_t sec, uint32_t nsec)
{
  ros::Time t;
  t.sec = sec;
  t.nsec = nsec;
  return t;
}

radar_msgs::RadarTarget makeFrame(uint32_t seq, const ros::Time& stamp, const std::vector<Target>& targets)
{
  radar_msgs::RadarTarget m;
  m.header.seq = seq;
  m.header.stamp = stamp;
  m.header.frame_id = "radar";
  const size_t n = targets.size();
  m.target_count = static_cast<uint32_t>(n);
  for (const Target& t : targets)
  {
    m.x.push_back(t.x);
    m.y.push_back(t.y);
    m.z.push_back(t.z);
    m.radial_velocity.push_back(t.radial_velocity);
    m.intensity.push_back(t.intensity);
    m.f32_array_8.push_back(t.f32_array_8);
    m.target_class.push_back(t.target_class);
    m.target_flag.push_back(t.target_flag);
  }
  // Every other array holds one zero per target.
  radar_msgs::padTargetArrays(m, n);
  return m;
}

std::vector<uint8_t> frameClaimingElements(uint32_t seq, const ros::Time& stamp, size_t array, uint32_t count)
{
  const radar_msgs::RadarTarget frame = makeFrame(seq, stamp, {});
  std::vector<uint8_t> bytes(ros::serialization::serializationLength(frame));
  ros::serialization::OStream out(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ros::serialization::serialize(out, frame);
  // Header, five uint32 scalars, then one 4-byte count per (empty) array.
  const size_t at = 16 + frame.header.frame_id.size() + 20 + 4 * array;
  // With frame_id "radar" and array 2 the offset is 16 + 5 + 20 + 8 = 49. That holds because the
  // frame has no targets, so no element bytes lie between the counts. The buffer keeps its length,
  // and `array` must index an existing array.
  std::memcpy(bytes.data() + at, &count, sizeof(count));
  return bytes;
}

radar_msgs::ChassisMsg makeChassis(const ros::Time& stamp, double longitude, double latitude, float velocity_x,
                                   float velocity_y, float heading)
{
  radar_msgs::ChassisMsg m;
  m.header.stamp = stamp;
  m.header.frame_id = "gnss";
  m.longitude = longitude;
  m.latitude = latitude;
  m.velocity_x = velocity_x;
  m.velocity_y = velocity_y;
  m.heading = heading;
  return m;
}
}  // namespace radar_test_tools
