// The drive model: vehicle motion and geodesy, the mounting inverse, what a
// radar reports in one frame, and the placement of clutter and movers.
#include "radar_sim/drive_model.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <radar_geometry/geodesy.h>

namespace radar_sim
{
namespace
{
using radar_geometry::inView;
using radar_geometry::kDegToRad;
using radar_geometry::kMetresPerDegree;
using radar_geometry::radarFromVehicle;

// Clutter keeps this far from the object (m), and this far from it under a
// yaw error of up to kYawError in any radar (m): wider than a check area of
// 2 m by 1.5 m each side around it.
const double kClutterClearance = 10;
const double kRotatedClearance = 5;
const double kYawError = 20 * kDegToRad;
// Candidate points drawn per clutter target the frames report, and tries per
// mover, before giving up on one.
const int kClutterPoolPerTarget = 8;
const int kPlacementTries = 50;
// How far a radar sits from the vehicle origin at most (m), for the range
// test of the clutter placement.
const double kMountingReach = 10;
// Codes the tally counts.
const uint16_t kClasses[] = {1, 3, 4, 5, 6};

Vec3 rotateZ(const Vec3& p, double a)
{
  const double c = std::cos(a), s = std::sin(a);
  return Vec3{c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

Vec3 minus(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

double norm(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

Vec3 mountingPoint(const Mounting& m) { return Vec3{m.pos_x, m.pos_y, m.pos_z}; }

// One generator per purpose, seeded from the drive's seed and the purpose's
// own numbers, so that no result depends on what was drawn before it.
std::mt19937 generator(uint32_t seed, uint32_t a, uint32_t b)
{
  std::seed_seq seq{seed, a, b};
  return std::mt19937(seq);
}

const uint32_t kPlacementStream = 0xffffffffu;
const uint32_t kChassisStream = 0xfffffffeu;

SimTarget measure(const Vec3& radar_point, double range_rate, float intensity, const SensorParams& sensor,
                  std::mt19937& rng)
{
  std::normal_distribution<double> position(0.0, 1.0), velocity(0.0, 1.0);
  SimTarget t;
  t.x = static_cast<float>(radar_point.x + sensor.position_noise * position(rng));
  t.y = static_cast<float>(radar_point.y + sensor.position_noise * position(rng));
  t.z = static_cast<float>(radar_point.z + sensor.position_noise * position(rng));
  t.radial_velocity = static_cast<float>(range_rate + sensor.velocity_noise * velocity(rng));
  t.intensity = intensity;
  t.target_class = kClasses[std::uniform_int_distribution<int>(0, 4)(rng)];
  t.target_flag = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 1)(rng));
  return t;
}
}  // namespace

VehicleState vehicleAt(const DriveParams& drive, double t)
{
  VehicleState v;
  v.t = t;
  const double h0 = radar_geometry::compassToEnuRadians(drive.heading);  // counter-clockwise from east
  v.yaw_rate = -drive.turn_rate * kDegToRad;
  v.enu_angle = h0 + v.yaw_rate * t;
  // Start: the object lies start_distance ahead and lateral_offset right.
  const double start_east =
      -(drive.start_distance * std::cos(h0) + drive.lateral_offset * std::sin(h0));  // right is (sin h, -cos h)
  const double start_north = -(drive.start_distance * std::sin(h0) - drive.lateral_offset * std::cos(h0));
  double de = 0, dn = 0;
  if (v.yaw_rate == 0)
  {
    de = drive.speed * t * std::cos(h0);
    dn = drive.speed * t * std::sin(h0);
  }
  else
  {
    const double r = drive.speed / v.yaw_rate;
    de = r * (std::sin(v.enu_angle) - std::sin(h0));
    dn = r * (std::cos(h0) - std::cos(v.enu_angle));
  }
  v.east = start_east + de;
  v.north = start_north + dn;
  v.velocity_east = drive.speed * std::cos(v.enu_angle);
  v.velocity_north = drive.speed * std::sin(v.enu_angle);
  // The gate measures east offsets with the cosine of the vehicle's latitude.
  v.latitude = drive.target_latitude + v.north / kMetresPerDegree;
  v.longitude = drive.target_longitude + v.east / (kMetresPerDegree * std::cos(v.latitude * kDegToRad));
  double heading = std::fmod(drive.heading + drive.turn_rate * t, 360.0);
  if (heading < 0)
    heading += 360;
  v.heading = heading;
  return v;
}

Vec3 vehicleFromWorld(const VehicleState& vehicle, const Vec3& world)
{
  return rotateZ(Vec3{world.x - vehicle.east, world.y - vehicle.north, world.z}, -vehicle.enu_angle);
}

double rangeRate(const VehicleState& vehicle, const Mounting& m, const Vec3& vehicle_point, const Vec3& world_velocity)
{
  // The mounting point moves with v + w x t (vehicle frame).
  const Vec3 v = rotateZ(Vec3{vehicle.velocity_east, vehicle.velocity_north, 0}, -vehicle.enu_angle);
  const Vec3 radar_velocity{v.x - vehicle.yaw_rate * m.pos_y, v.y + vehicle.yaw_rate * m.pos_x, 0};
  const Vec3 point_velocity = rotateZ(world_velocity, -vehicle.enu_angle);
  const Vec3 d = minus(vehicle_point, mountingPoint(m));
  const double range = norm(d);
  if (range == 0)
    return 0;
  const Vec3 rel = minus(point_velocity, radar_velocity);
  return (rel.x * d.x + rel.y * d.y + rel.z * d.z) / range;
}

ObjectTruth objectTruth(const SensorParams& sensor, const Mounting& m, const VehicleState& vehicle)
{
  ObjectTruth truth;
  truth.vehicle_position = vehicleFromWorld(vehicle, Vec3{0, 0, kObjectHeight});
  truth.radar_position = radarFromVehicle(m, truth.vehicle_position);
  truth.range = norm(truth.radar_position);
  truth.range_rate = rangeRate(vehicle, m, truth.vehicle_position, Vec3{});
  truth.in_view = inView(sensor, truth.radar_position);
  return truth;
}

size_t sampleCount(double duration, double chassis_rate)
{
  return static_cast<size_t>(std::floor(duration * chassis_rate + 1e-6 * chassis_rate)) + 1;
}

int samplesPerFrame(double chassis_rate, double radar_rate)
{
  if (!(chassis_rate > 0) || !(radar_rate > 0))
    return 0;
  const double ratio = chassis_rate / radar_rate;
  const double whole = std::round(ratio);
  return whole >= 1 && std::fabs(ratio - whole) <= 1e-9 * whole ? static_cast<int>(whole) : 0;
}

bool nearObjectUnderYawError(const DriveParams& drive, const std::vector<Mounting>& mountings,
                             const std::vector<double>& frame_times, const Vec3& world_at_time0,
                             const Vec3& world_velocity, double yaw_error, double clearance, double max_range)
{
  const int steps = yaw_error > 0 ? 20 : 0;
  for (double t : frame_times)
  {
    const VehicleState v = vehicleAt(drive, t);
    // Farther away, the object and every point that a turn could bring
    // near it are out of any radar's range.
    if (std::hypot(v.east, v.north) > max_range + clearance + kMountingReach)
      continue;
    const Vec3 world{world_at_time0.x + world_velocity.x * t, world_at_time0.y + world_velocity.y * t,
                     world_at_time0.z + world_velocity.z * t};
    const Vec3 point = vehicleFromWorld(v, world);
    const Vec3 object = vehicleFromWorld(v, Vec3{0, 0, kObjectHeight});
    for (const Mounting& m : mountings)
    {
      const Vec3 arm = minus(point, mountingPoint(m));
      for (int i = -steps; i <= steps; ++i)
      {
        const double e = steps == 0 ? 0 : yaw_error * i / steps;
        const Vec3 turned = rotateZ(arm, e);
        if (std::hypot(turned.x + m.pos_x - object.x, turned.y + m.pos_y - object.y) < clearance)
          return true;
      }
    }
  }
  return false;
}

Drive::Drive(const DriveParams& drive_params, const SensorParams& sensor_params,
             const std::vector<Mounting>& mounting_list, const std::vector<double>& frame_times)
  : drive(drive_params), sensor(sensor_params), mountings(mounting_list)
{
  std::mt19937 rng = generator(sensor.seed, kPlacementStream, 0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double duration = frame_times.empty() ? 0 : frame_times.back();

  // Standing clutter beside the road the vehicle drives, 4 to 25 m either
  // side of it, 0 to 3 m high.
  const int candidates = sensor.clutter * kClutterPoolPerTarget;
  for (int i = 0; i < candidates; ++i)
  {
    const VehicleState v = vehicleAt(drive, duration * unit(rng));
    const double side = (unit(rng) < 0.5 ? -1 : 1) * (4 + 21 * unit(rng));
    const double along = 20 * (unit(rng) - 0.5);
    const Vec3 local{along, side, 3 * unit(rng)};
    const Vec3 turned = rotateZ(local, v.enu_angle);
    const Vec3 world{v.east + turned.x, v.north + turned.y, turned.z};
    if (std::hypot(world.x, world.y) < kClutterClearance ||
        nearObjectUnderYawError(drive, mountings, frame_times, world, Vec3{}, kYawError, kRotatedClearance,
                                sensor.max_range))
      continue;
    clutter_points.push_back(world);
  }

  // Oncoming vehicles in the lane to the left, 3 to 5 m from the path at the
  // start, at 5 to 15 m/s.
  const double h0 = radar_geometry::compassToEnuRadians(drive.heading);
  const VehicleState start = vehicleAt(drive, 0);
  const double reach = drive.start_distance + std::fabs(drive.speed) * duration;
  for (int i = 0; i < sensor.movers; ++i)
  {
    for (int attempt = 0; attempt < kPlacementTries; ++attempt)
    {
      const Vec3 local{reach * unit(rng), 3 + 2 * unit(rng), 1};
      const Vec3 turned = rotateZ(local, h0);
      const Vec3 at0{start.east + turned.x, start.north + turned.y, turned.z};
      const Vec3 velocity = rotateZ(Vec3{-(5 + 10 * unit(rng)), 0, 0}, h0);
      if (nearObjectUnderYawError(drive, mountings, frame_times, at0, velocity, kYawError, kRotatedClearance,
                                  sensor.max_range))
        continue;
      movers.push_back(Mover{at0, velocity});
      break;
    }
  }
}

Vec3 Drive::moverAt(size_t mover, double t) const
{
  const Mover& m = movers[mover];
  return Vec3{m.start.x + m.velocity.x * t, m.start.y + m.velocity.y * t, m.start.z + m.velocity.z * t};
}

VehicleState Drive::chassisReading(size_t sample, const VehicleState& vehicle) const
{
  if (drive.heading_noise == 0 && drive.speed_noise == 0)
    return vehicle;
  std::mt19937 rng = generator(sensor.seed, kChassisStream, static_cast<uint32_t>(sample));
  std::normal_distribution<double> unit(0.0, 1.0);
  VehicleState read = vehicle;
  double heading = std::fmod(vehicle.heading + drive.heading_noise * unit(rng), 360.0);
  if (heading < 0)
    heading += 360;
  read.heading = heading;
  const double speed = std::hypot(vehicle.velocity_east, vehicle.velocity_north);
  const double noisy = speed + drive.speed_noise * unit(rng);
  if (speed > 0)
  {
    read.velocity_east *= noisy / speed;
    read.velocity_north *= noisy / speed;
  }
  else
  {
    read.velocity_east = noisy * std::cos(vehicle.enu_angle);
    read.velocity_north = noisy * std::sin(vehicle.enu_angle);
  }
  return read;
}

RadarFrame Drive::frame(int radar, uint32_t index, const VehicleState& vehicle) const
{
  const Mounting& m = mountings[radar];
  std::mt19937 rng = generator(sensor.seed, static_cast<uint32_t>(radar), index);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  RadarFrame frame;
  frame.truth = objectTruth(sensor, m, vehicle);

  // The nearest clutter points in view, at most `clutter` of them.
  std::vector<std::pair<double, Vec3>> seen;
  for (const Vec3& world : clutter_points)
  {
    const Vec3 p = vehicleFromWorld(vehicle, world);
    const Vec3 r = radarFromVehicle(m, p);
    if (inView(sensor, r))
      seen.emplace_back(norm(r), p);
  }
  std::sort(seen.begin(), seen.end(),
            [](const std::pair<double, Vec3>& a, const std::pair<double, Vec3>& b) { return a.first < b.first; });
  if (seen.size() > static_cast<size_t>(sensor.clutter))
    seen.resize(sensor.clutter);

  const bool detected = unit(rng) < sensor.detection_probability;
  frame.truth.reported = frame.truth.in_view && detected;
  if (frame.truth.reported)
    frame.targets.push_back(measure(frame.truth.radar_position, frame.truth.range_rate,
                                    static_cast<float>(25 + 5 * unit(rng)), sensor, rng));
  for (const auto& s : seen)
    frame.targets.push_back(measure(radarFromVehicle(m, s.second), rangeRate(vehicle, m, s.second, Vec3{}),
                                    static_cast<float>(5 + 15 * unit(rng)), sensor, rng));
  for (size_t i = 0; i < movers.size(); ++i)
  {
    const Vec3 p = vehicleFromWorld(vehicle, moverAt(i, vehicle.t));
    const Vec3 r = radarFromVehicle(m, p);
    if (inView(sensor, r))
      frame.targets.push_back(measure(r, rangeRate(vehicle, m, p, movers[i].velocity),
                                      static_cast<float>(30 + 10 * unit(rng)), sensor, rng));
  }
  // The object's target at a place of its own in the list.
  if (frame.truth.reported && frame.targets.size() > 1)
  {
    const size_t at = std::uniform_int_distribution<size_t>(0, frame.targets.size() - 1)(rng);
    std::swap(frame.targets[0], frame.targets[at]);
  }
  return frame;
}
}  // namespace radar_sim
