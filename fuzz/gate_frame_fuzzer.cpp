// libFuzzer target: a radar frame and a vehicle-state sample as they come off
// the wire, deserialised by the radar_msgs readers and gated by the gate's
// frame handler (Area_Gate::processFrame) under parameters the input chooses
// (layout in gate_frame_input.h). A frame that does not deserialise is
// dropped, as roscpp drops it; one whose arrays are shorter than its
// target_count is dropped, as the node's callback drops it.
#include <cstdint>
#include <vector>

#include <ros/console.h>
#include <ros/serialization.h>

#include "area_gate/area_gate.h"
#include "gate_frame_input.h"

namespace
{
// An empty message cannot hold a header; and ROS's stream must not start at
// the null pointer of an empty vector (roscpp always hands it a buffer).
template <typename M>
bool deserialise(std::vector<uint8_t>& bytes, M& m)
{
  if (bytes.empty())
    return false;
  ros::serialization::IStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
  try
  {
    ros::serialization::deserialize(in, m);
  }
  catch (const ros::serialization::StreamOverrunException&)
  {
    return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  ros::Time::init();  // the markers are stamped with the wall clock, as without a master
  // The handler's console messages (the polygon error, on every frame of an
  // unusable vertex list) would drown libFuzzer's own output.
  if (ros::console::set_logger_level(ROSCONSOLE_ROOT_LOGGER_NAME, ros::console::levels::Fatal))
    ros::console::notifyLoggerLevelsChanged();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  GateFrameInput in;
  if (!decodeGateFrameInput(data, size, in))
    return 0;
  radar_msgs::RadarTarget radar;
  radar_msgs::ChassisMsg chassis;
  if (!deserialise(in.radar, radar) || !deserialise(in.chassis, chassis))
    return 0;

  Area_Gate gate;
  gate.core.params.polygon_method = in.polygon_method & 1;
  gate.core.params.check_frame_count = in.check_frame_count;
  gate.core.params.check_frame_number = in.check_frame_number;
  gate.core.params.area_times = in.area_times;
  gate.core.params.tolerantV = in.tolerantV;
  gate.core.params.enlarge_angle = in.enlarge_angle;
  gate.core.params.enlarge_times = in.enlarge_times;
  gate.core.params.dis_x_far = in.dis_x_far;
  gate.core.params.dis_x_close = in.dis_x_close;
  gate.core.params.dis_y_left = in.dis_y_left;
  gate.core.params.dis_y_right = in.dis_y_right;
  gate.core.params.target_longitude = in.target_longitude;
  gate.core.params.target_latitude = in.target_latitude;
  gate.core.mounting =
      radar_geometry::Mounting(in.calib[0], in.calib[1], in.calib[2], in.calib[3], in.calib[4], in.calib[5]);
  gate.core.params.vertex_list = in.vertex_list;
  if (!gate.parametersUsable())
    return 0;
  if (Area_Gate::shortestTargetArray(radar) < radar.target_count)
    return 0;

  for (int i = 0; i <= in.repeats % 4; ++i)
  {
    CheckArea area;
    gate.processFrame(radar, chassis, area);
    Area_Gate::areaMarkers(area);
  }
  return 0;
}
