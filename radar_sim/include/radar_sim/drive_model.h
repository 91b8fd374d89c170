// The drive past a standing object, without ROS: the vehicle's pose at any
// simulated time, what each radar reports in one frame (the object, standing
// clutter and moving vehicles, with noise) and the truth about the object.
// Every result is a function of the configuration, the radar and the frame
// index alone, so a drive comes out the same live and written to a bag.
#ifndef RADAR_SIM_DRIVE_MODEL_H
#define RADAR_SIM_DRIVE_MODEL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <radar_geometry/mounting.h>
#include <radar_geometry/sensors.h>

namespace radar_sim
{
// Points and mountings of the vehicle frame, as the gate has them.
using radar_geometry::Mounting;
using radar_geometry::Vec3;

// The path: the object stands start_distance ahead of the vehicle origin and
// lateral_offset to its right at time 0; the vehicle then drives at a
// constant speed and turn rate.
struct DriveParams
{
  double target_longitude = 0, target_latitude = 0;  // degrees
  double start_distance = 80;                        // m
  double lateral_offset = 3;                         // m, right of the path; negative: left
  double heading = 0;                                // compass degrees at time 0
  double speed = 10;                                 // m/s
  double turn_rate = 0;                              // degrees/s of compass heading; positive turns right
  double duration = 12;                              // simulated s
  // Noise of the chassis/RTK's readings, sigma per sample: its heading
  // (degrees) and its ground speed (m/s). The vehicle itself follows the
  // path exactly.
  double heading_noise = 0;
  double speed_noise = 0;
};

// What the radars see (field_of_view, max_range) and how well.
struct SensorParams : radar_geometry::RadarView
{
  double detection_probability = 1;  // per frame, 0 to 1
  int clutter = 6;                   // standing clutter targets per frame (at most)
  int movers = 1;                    // other vehicles
  double position_noise = 0.05;      // m, sigma per axis
  double velocity_noise = 0.05;      // m/s, sigma
  uint32_t seed = 1;
};

// The vehicle at one instant.
struct VehicleState
{
  double t = 0;                                  // simulated s since the start
  double east = 0, north = 0;                    // m, vehicle origin relative to the object
  double longitude = 0, latitude = 0;            // degrees
  double heading = 0;                            // compass degrees, in [0, 360)
  double enu_angle = 0;                          // radians counter-clockwise from east
  double velocity_east = 0, velocity_north = 0;  // m/s
  double yaw_rate = 0;                           // rad/s, counter-clockwise seen from above
};

// One reported target in the radar's frame.
struct SimTarget
{
  float x = 0, y = 0, z = 0;  // m
  float radial_velocity = 0;  // m/s, negative while approaching
  float intensity = 0;
  uint16_t target_class = 0;
  uint16_t target_flag = 0;
};

// The standing object as one radar sees it, without noise.
struct ObjectTruth
{
  bool in_view = false;   // inside the field of view and max_range
  double range = 0;       // m, from the mounting point
  Vec3 radar_position;    // m, radar frame
  Vec3 vehicle_position;  // m, vehicle frame
  double range_rate = 0;  // m/s, negative while approaching
  bool reported = false;  // the frame holds the object's target
};

struct RadarFrame
{
  std::vector<SimTarget> targets;
  ObjectTruth truth;
};

// Height of the standing object above the road, m.
using radar_geometry::kObjectHeight;

// The vehicle's pose and velocity at simulated time t.
VehicleState vehicleAt(const DriveParams& drive, double t);

// A world point given relative to the object (east, north, up; m) in the
// vehicle frame of `vehicle`.
Vec3 vehicleFromWorld(const VehicleState& vehicle, const Vec3& world);

// The range rate (m/s) that a radar at `mounting` measures of a point at
// `vehicle_point` (vehicle frame) moving with `world_velocity` (east, north,
// up; m/s).
double rangeRate(const VehicleState& vehicle, const Mounting& mounting, const Vec3& vehicle_point,
                 const Vec3& world_velocity);

// The object as the radar at `mounting` sees it (reported left false).
ObjectTruth objectTruth(const SensorParams& sensor, const Mounting& mounting, const VehicleState& vehicle);

// A drive: its parameters, the radars' mountings (indexed by radar number;
// the clutter keeps clear of every one of them) and the clutter and movers
// placed once from the seed.
class Drive
{
public:
  // `mountings` holds an entry per radar number that the clutter must keep
  // clear of; `frame_times` are the radar frames' simulated times.
  Drive(const DriveParams& drive, const SensorParams& sensor, const std::vector<Mounting>& mountings,
        const std::vector<double>& frame_times);

  // Frame `index` of radar `radar` (an index into the mountings) at `vehicle`.
  RadarFrame frame(int radar, uint32_t index, const VehicleState& vehicle) const;

  // A mover's position (east, north, up relative to the object; m) at time t.
  Vec3 moverAt(size_t mover, double t) const;

  // `vehicle` as chassis sample `sample` reports it: its heading and its
  // ground speed with the drive's chassis noise (the velocity keeps its
  // direction); `vehicle` itself when both noises are 0.
  VehicleState chassisReading(size_t sample, const VehicleState& vehicle) const;

  DriveParams drive;
  SensorParams sensor;
  std::vector<Mounting> mountings;
  std::vector<Vec3> clutter_points;  // east, north, up relative to the object; m
  struct Mover
  {
    Vec3 start;     // east, north, up at time 0; m
    Vec3 velocity;  // m/s
  };
  std::vector<Mover> movers;
};

// Number of chassis samples, at 0, 1/chassis_rate, ... up to `duration`,
// that instant included (within a microsecond).
size_t sampleCount(double duration, double chassis_rate);

// Chassis samples per radar frame: chassis_rate / radar_rate when that is a
// whole number (within 1e-9), else 0.
int samplesPerFrame(double chassis_rate, double radar_rate);

// Whether a point (east, north, up relative to the object at time 0,
// moving with `world_velocity`) seen by any radar of `mountings` at any of
// `frame_times` would land within `clearance` metres of the object when that
// radar's yaw were off by up to `yaw_error` radians either way (yaw_error 0:
// the point itself). Frames in which the object is beyond `max_range` (m)
// of the vehicle are not looked at.
bool nearObjectUnderYawError(const DriveParams& drive, const std::vector<Mounting>& mountings,
                             const std::vector<double>& frame_times, const Vec3& world_at_time0,
                             const Vec3& world_velocity, double yaw_error, double clearance, double max_range);
}  // namespace radar_sim

#endif  // RADAR_SIM_DRIVE_MODEL_H
