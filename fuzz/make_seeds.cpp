// Writes the starting inputs of the fuzz targets into
// <folder>/calibration_reader/ and <folder>/gate_frame/: calibration files in
// the documented format, and sound frames under both area kinds, so that the
// fuzzers start from inputs that reach deep into the readers and the gate.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <ros/serialization.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>
#include <radar_geometry/geodesy.h>
#include <radar_msgs/target_arrays.h>

#include "gate_frame_input.h"

namespace
{
using radar_geometry::kMetresPerDegree;
const float kDegToRad = radar_geometry::kDegToRadFloat;

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out)
    std::perror(path.c_str());
}

template <typename M>
std::vector<uint8_t> serialise(const M& m)
{
  std::vector<uint8_t> bytes(ros::serialization::serializationLength(m));
  ros::serialization::OStream out(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ros::serialization::serialize(out, m);
  return bytes;
}

struct Target
{
  float x, y, z, v;
  uint16_t target_class, target_flag;
};

// Every one of the 29 arrays holds one element per target.
radar_msgs::RadarTarget frame(const std::vector<Target>& targets)
{
  radar_msgs::RadarTarget m;
  m.header.seq = 7;
  m.header.stamp = ros::Time(100, 0);
  m.header.frame_id = "radar";
  m.target_count = static_cast<uint32_t>(targets.size());
  for (const Target& t : targets)
  {
    m.x.push_back(t.x);
    m.y.push_back(t.y);
    m.z.push_back(t.z);
    m.radial_velocity.push_back(t.v);
    m.intensity.push_back(10);
    m.f32_array_8.push_back(0.5f);
    m.target_class.push_back(t.target_class);
    m.target_flag.push_back(t.target_flag);
  }
  const size_t n = targets.size();
  // Every other array holds one zero per target.
  radar_msgs::padTargetArrays(m, n);
  return m;
}

// The vehicle at longitude 0, latitude 0, heading north at ground speed 5.
std::vector<uint8_t> vehicle()
{
  radar_msgs::ChassisMsg m;
  m.header.stamp = ros::Time(100, 0);
  m.header.frame_id = "gnss";
  m.velocity_x = 3;
  m.velocity_y = 4;
  return serialise(m);
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];

  const char* calibrations[] = {
      "Radar4D_0 = 3.6,0.0,0.5,0.0,0.0,0.0\nRadar4D_1 = 3.4,0.8,0.5,45.0,0.0,0.0\n",
      "# comment\nRadar4D_3 = 1,0.5,0.25,90,0,0 # trailing comment\nRadar4D_5=0.5, 0, 0, 0,0,0,7\n",
      "Radar4D_6 = 1,2,3,4,5,6\nRadar4D_-1 = 1,2,3,4,5,6\nRadar4D_2 = 1,2,3\nRadar4D_x = 1,2,3,4,5,6",
      "xx Radar4D_4 yy = 1e3,-2.5e-2,3,-90,10,-5\nRadar4D_4 = 1 ,2,3,4,5,6\n",
  };
  for (size_t i = 0; i < sizeof(calibrations) / sizeof(calibrations[0]); ++i)
  {
    const std::string text = calibrations[i];
    writeFile(dir + "/calibration_reader/seed_" + std::to_string(i), std::vector<uint8_t>(text.begin(), text.end()));
  }

  const double m = 1 / kMetresPerDegree;
  std::vector<GateFrameInput> inputs(5);
  // A rectangle 30 m ahead seen by a radar 1 m ahead, 0.5 m left, looking left.
  inputs[0].polygon_method = 0;
  inputs[0].target_latitude = 30 * m;
  inputs[0].area_times = 2;
  inputs[0].calib[0] = 1;
  inputs[0].calib[1] = 0.5f;
  inputs[0].calib[2] = 0.25f;
  inputs[0].calib[3] = 90 * kDegToRad;
  inputs[0].radar = serialise(frame({{0, -29.5f, 0, -5, 3, 1}, {0, -30, 0, 11, 1, 0}, {1, -28, 1, 4, 6, 0}}));
  // A triangle 28 to 32 m ahead.
  inputs[1].vertex_list = {2 * m, 28 * m, -2 * m, 28 * m, 0, 32 * m};
  inputs[1].tolerantV = 0.5f;
  inputs[1].check_frame_count = 1;
  inputs[1].repeats = 2;
  inputs[1].radar = serialise(frame({{29.5f, 0, 0, 5, 4, 1}, {31, 1.5f, 0, 5, 5, 0}, {29.5f, 0, 0, 2, 6, 1}}));
  // A square scaled and stretched along 30 degrees.
  inputs[2].vertex_list = {2 * m, 28 * m, -2 * m, 28 * m, -2 * m, 32 * m, 2 * m, 32 * m};
  inputs[2].area_times = 1.5f;
  inputs[2].enlarge_angle = 30;
  inputs[2].enlarge_times = 2;
  inputs[2].check_frame_number = -1;
  inputs[2].radar = serialise(frame({{30, 0, 0, 5, 1, 0}}));
  // A vertex list that forms no polygon.
  inputs[3].vertex_list = {2 * m, 28 * m, -2 * m};
  inputs[3].radar = serialise(frame({{30, 0, 0, 5, 1, 0}}));
  // No targets at all.
  inputs[4].polygon_method = 0;
  inputs[4].radar = serialise(frame({}));
  for (size_t i = 0; i < inputs.size(); ++i)
  {
    inputs[i].chassis = vehicle();
    writeFile(dir + "/gate_frame/seed_" + std::to_string(i), encodeGateFrameInput(inputs[i]));
  }
  return 0;
}
