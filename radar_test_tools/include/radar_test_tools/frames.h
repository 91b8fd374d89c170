// Builders for the two radar message types, for test publishers.
#ifndef RADAR_TEST_TOOLS_FRAMES_H
#define RADAR_TEST_TOOLS_FRAMES_H

#include <cstdint>
#include <vector>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

namespace radar_test_tools
{
// The attributes of one target that the nodes read, in the radar's own frame.
struct Target
{
  float x = 0, y = 0, z = 0;
  float radial_velocity = 0;
  float intensity = 0;
  float f32_array_8 = 0;
  uint16_t target_class = 0;
  uint16_t target_flag = 0;
};

// A stamp exactly as a peer may send it: no normalisation (nsec may be 1e9
// or more).
ros::Time rawStamp(uint32_t sec, uint32_t nsec);

// A frame with target_count = targets.size() and every one of the 29 arrays
// holding one element per target (the arrays nobody reads hold zeros).
radar_msgs::RadarTarget makeFrame(uint32_t seq, const ros::Time& stamp, const std::vector<Target>& targets);

// The wire bytes of a frame without targets (every array empty) except that
// the array at wire position `array` (0 for x to 28 for f32_array_13) claims
// `count` elements and holds none.
std::vector<uint8_t> frameClaimingElements(uint32_t seq, const ros::Time& stamp, size_t array, uint32_t count);

// A vehicle-state sample; every other field stays 0.
radar_msgs::ChassisMsg makeChassis(const ros::Time& stamp, double longitude, double latitude, float velocity_x,
                                   float velocity_y, float heading);
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_FRAMES_H
