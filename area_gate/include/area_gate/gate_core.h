// The gate's frame processing without ROS or PCL, for the node and for every
// program that judges frames as the node does (drive_report, the mounting
// estimator, benchmarks): the gate's parameters as one struct, light views of
// a radar frame and a chassis sample, and GateCore, whose processFrame gates
// one frame and returns what it found. A view points into arrays the caller
// keeps (a message's, a bag reader's); gate_messages.h makes views of the
// workspace's messages.
#ifndef AREA_GATE_GATE_CORE_H
#define AREA_GATE_GATE_CORE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <radar_geometry/mounting.h>

#include "area_gate/check_area.h"

namespace area_gate
{
// The gate's private parameters: one member per entry of the table of
// gate_parameter_table.h but calib_file_path, which start-up holds only as
// long as it reads the calibration.
struct GateParameters
{
  // Every member at its default in the table.
  GateParameters();

  std::string radar_num;                                  // "0" to "5", leading zeros allowed
  std::string pub_name;                                   // frame id of the published cloud
  float area_times;                                       // factor
  double target_longitude, target_latitude;               // degrees
  float dis_x_far, dis_x_close, dis_y_left, dis_y_right;  // m
  float tolerantV;                                        // fraction
  int polygon_method;                                     // 0 rectangle, 1 polygon
  std::vector<double> vertex_list;                        // degrees, longitude then latitude
  int check_frame_count;                                  // frames
  int check_frame_number;                                 // frames; negative: every frame
  float enlarge_angle;                                    // degrees
  float enlarge_times;                                    // factor
  // Largest distance of a frame's stamp from its paired chassis sample's, s;
  // 0: no bound (PairingLimits::max_pair_offset_s).
  double max_pair_offset;

  // The kind of check area the parameters give: a rectangle in rectangle
  // mode (polygon_method 0); in polygon mode a polygon when vertex_list holds
  // at least three vertex pairs and no half pair, else unusable.
  CheckArea::Kind areaKind() const;
  // Why the gate cannot serve its radar number, area kind or pairing bound,
  // or "".
  std::string refusal() const;
};

// A stamp as a message carries it.
struct Stamp
{
  uint32_t sec = 0;
  uint32_t nsec = 0;
};

// The parts of a radar frame the gate reads: each array holds at least
// target_count elements.
struct FrameView
{
  uint32_t seq = 0;
  Stamp stamp;
  uint32_t target_count = 0;
  const float* x = nullptr;                // m, radar frame
  const float* y = nullptr;                // m
  const float* z = nullptr;                // m
  const float* radial_velocity = nullptr;  // m/s
  const float* f32_array_8 = nullptr;
  const float* intensity = nullptr;
  const uint16_t* target_class = nullptr;
  const uint16_t* target_flag = nullptr;
};

// The parts of a chassis sample the gate reads.
struct ChassisView
{
  Stamp stamp;
  double longitude = 0, latitude = 0;    // degrees
  float velocity_x = 0, velocity_y = 0;  // m/s
  float heading = 0;                     // degrees clockwise from north
};

// A kept target in the vehicle frame: its position after the mounting (m)
// and the attributes it came with.
struct KeptTarget
{
  float x, y, z;
  float radial_velocity;  // m/s
  float f32_array_8;
  float intensity;
  uint16_t target_class;
  uint16_t target_flag;
};

// What processFrame found in one frame.
struct FrameResult
{
  uint32_t seq = 0;  // the radar frame's
  Stamp stamp;       // the radar frame's
  Stamp chassis_stamp;
  // The frame's check area; its centre is the verdict's area_x.
  CheckArea area;
  // The radial speed (m/s) that a standing object at the centre of the check
  // area shows: the vehicle's ground speed on the line of sight.
  double expected_v = 0;
  // The targets kept, in the frame's order.
  std::vector<KeptTarget> kept;
  // Smallest and largest x of the kept targets, m; 999 and -999 when none
  // was kept.
  float min_x = 999, max_x = -999;
  // The window of recent frames after this one: frames in it that kept a
  // target, frames in it, frames needed (check_frame_count), and the verdict.
  long long window_kept = 0;
  long long window_length = 0;
  int window_needed = 0;
  bool passed = false;

  size_t keptCount() const { return kept.size(); }
};

// The window of recent frames: 1 for a frame that kept a target, 0 for one
// that kept none.
struct FrameWindow
{
  // Enters one frame and returns `sum`. A window of `frames` frames; with a
  // negative `frames` the window never forgets: `sum` and `length` count
  // every frame since the start and `history` stays empty.
  long long record(int kept, int frames);

  std::vector<int> history;
  // Once history holds the window's frames it is used as a ring: the oldest
  // entry, the next one to be replaced, is at this index.
  size_t oldest = 0;
  long long sum = 0;     // frames in the window that kept a target
  long long length = 0;  // frames in the window
};

// The vehicle's ground speed (m/s): the squares of the velocities and their
// sum in single precision, the root in double precision.
double groundSpeed(float velocity_x, float velocity_y);
float findbigger(float a, float b);
float findsmaller(float a, float b);

// One radar's gate: its parameters, its mounting calibration and its window.
// Copyable; the members may be changed between frames.
class GateCore
{
public:
  explicit GateCore(const GateParameters& params = GateParameters());

  // Gates one frame paired with `chassis`: the check area, the radial speed
  // band, the area test of each target moved by the mounting, the window and
  // the verdict. The result is the core's own, valid until the next call;
  // its buffers are reused from frame to frame.
  const FrameResult& processFrame(const FrameView& frame, const ChassisView& chassis);
  // The last processFrame's result.
  const FrameResult& result() const { return result_; }

  // The check area of a vehicle at `vehicle` heading `heading` (degrees
  // counter-clockwise from east), into `area` (its buffers reused).
  void checkArea(pointLONandLAT vehicle, double heading, CheckArea& area) const;
  CheckArea checkArea(pointLONandLAT vehicle, double heading) const;
  // window.record with the window length of the parameters.
  long long recordFrame(int kept) { return window.record(kept, params.check_frame_number); }

  GateParameters params;
  // The radar's mounting; the identity (all six values 0) until one is set.
  radar_geometry::Mounting mounting;
  FrameWindow window;

private:
  FrameResult result_;
  // Indices of the frame's targets: those in the speed band, then those kept.
  std::vector<uint32_t> in_band_;
  std::vector<uint8_t> flags_;  // per target of a rectangle's frame: 1 kept
};
}  // namespace area_gate

#endif  // AREA_GATE_GATE_CORE_H
