// The vehicle's radars as far as seeing the surveyed object goes: each
// radar's field of view and range, from a small YAML file, and the per-frame
// decision whether a radar should see the object, made from its mounting and
// the check area's centre in the vehicle frame.
#ifndef RADAR_GEOMETRY_SENSORS_H
#define RADAR_GEOMETRY_SENSORS_H

#include <map>
#include <string>

#include "radar_geometry/mounting.h"

namespace radar_geometry
{
// Height of the surveyed object's reflection above the road (m) unless a
// sensors file gives another: the simulator's object stands this high.
constexpr double kObjectHeight = 0.5;

// What one radar sees: a wedge about its x axis and a range. The defaults
// are the simulator's.
struct RadarView
{
  double field_of_view = 120;  // degrees, full azimuth
  double max_range = 150;      // m
};

// Whether a point of the radar's own frame (m) lies within `view`: no
// farther than max_range from the radar, and no more than half the field of
// view to either side of its x axis (the height does not count for the
// angle). Both bounds are included.
bool inView(const RadarView& view, const Vec3& radar_point);

struct SensorModel
{
  // Every radar not named in `radars`.
  RadarView fallback;
  std::map<int, RadarView> radars;  // by radar number
  double object_height = kObjectHeight;

  const RadarView& of(int radar) const;
  // Whether the radar `radar` mounted at `mounting` (the calibration file's
  // values, metres and radians) has the point (x, y, object_height) of the
  // vehicle frame inside its field of view and range.
  bool inView(int radar, const Mounting& mounting, double x, double y) const;
};

// Reads a sensors file:
//
//   field_of_view: 120   # degrees, full azimuth, of every radar not named below
//   max_range: 150       # m
//   object_height: 0.5   # m, the object's reflection above the road
//   radars:              # per radar number 0 to 5, either key or both
//     2: {field_of_view: 90, max_range: 80}
//
// Every key is optional. Returns an empty string, or a one-line reason (the
// file cannot be read, is not YAML, names an unknown key or radar, or holds
// a value that is not a finite number in range).
std::string loadSensors(const std::string& path, SensorModel& model);
}  // namespace radar_geometry

#endif  // RADAR_GEOMETRY_SENSORS_H
