// The input of the gate frame fuzz target: gate parameters, then the wire
// bytes of one radar frame and of one vehicle-state sample. Shared by the
// target, which decodes it, and the seed writer, which encodes it.
//
// Layout, little-endian and packed: polygon_method (uint8, lowest bit used),
// repeats (uint8, the frame is handled 1 + repeats % 4 times), then int32
// check_frame_count and check_frame_number, float area_times, tolerantV,
// enlarge_angle, enlarge_times, dis_x_far, dis_x_close, dis_y_left,
// dis_y_right, double target_longitude and target_latitude, six float
// calibration values (x, y, z in metres, yaw, pitch, roll in radians), uint8
// number of vertex_list values and that many doubles, uint32 length of the
// radar frame and its bytes; the rest is the vehicle-state sample.
#ifndef RADAR_FUZZ_GATE_FRAME_INPUT_H
#define RADAR_FUZZ_GATE_FRAME_INPUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct GateFrameInput
{
  uint8_t polygon_method = 1;
  uint8_t repeats = 0;
  int32_t check_frame_count = 3, check_frame_number = 5;
  float area_times = 1, tolerantV = 1, enlarge_angle = 0, enlarge_times = 1;
  float dis_x_far = 1, dis_x_close = 1, dis_y_left = 1, dis_y_right = 1;
  double target_longitude = 0, target_latitude = 0;
  float calib[6] = {0, 0, 0, 0, 0, 0};
  std::vector<double> vertex_list;
  std::vector<uint8_t> radar;    // serialised radar_msgs/RadarTarget
  std::vector<uint8_t> chassis;  // serialised radar_msgs/ChassisMsg
};

std::vector<uint8_t> encodeGateFrameInput(const GateFrameInput& in);
// False when the bytes end before the radar frame's length says.
bool decodeGateFrameInput(const uint8_t* data, size_t size, GateFrameInput& out);

#endif  // RADAR_FUZZ_GATE_FRAME_INPUT_H
