// The drive model without a master: its mounting inverse against the gate's
// own transform, its geodesy against the gate's helpers, range rates, the
// field of view, the sample schedule, the radars parameter, and whole drives
// run through the gate's frame processing.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/package.h>

#include "area_gate/area_gate.h"
#include "radar_sim/drive_model.h"
#include "radar_sim/radar_sim.h"

namespace
{
using radar_sim::Mounting;
using radar_sim::Vec3;

const double kPi = 3.141592653589793;
const double kDeg = kPi / 180;

// A mounting as the gate holds it: the calibration's single-precision values.
Mounting asGate(double x, double y, double z, double yaw_deg, double pitch_deg, double roll_deg)
{
  // The angles are turned into radians in double and only then rounded, so 180 degrees becomes the
  // float nearest pi. Both directions of a round trip start from these same rounded values, so the
  // rounding of the mounting itself does not count as an error.
  return Mounting{static_cast<float>(x),
                  static_cast<float>(y),
                  static_cast<float>(z),
                  static_cast<float>(yaw_deg * kDeg),
                  static_cast<float>(pitch_deg * kDeg),
                  static_cast<float>(roll_deg * kDeg)};
}

Vec3 gateTf(const Mounting& m, const Vec3& radar_point)
{
  // tf writes its result over the point it is given, so it works on float copies and the caller's
  // point stays as it was.
  float x = static_cast<float>(radar_point.x), y = static_cast<float>(radar_point.y),
        z = static_cast<float>(radar_point.z);
  Area_Gate::tf(x, y, z, m.pos_x, m.pos_y, m.pos_z, m.yaw, m.pitch, m.roll);
  return Vec3{x, y, z};
}

// Takes each vehicle point into the radar's frame with the simulator's inverse and back with the
// gate's transform, and expects the starting point again. A wrong sign or order of rotations in
// either one shows up in the cases that combine yaw, pitch and roll.
TEST(Mounting, VehiclePointsRoundTripThroughTheGateTransform)
{
  struct Case
  {
    const char* name;
    Mounting mounting;
  };
  const Case cases[] = {
      {"identity", asGate(0, 0, 0, 0, 0, 0)},
      {"front centre", asGate(3.6, 0, 0.5, 0, 0, 0)},
      {"yawed left corner", asGate(3.4, 0.8, 0.5, 45, 0, 0)},
      {"yawed rear", asGate(-1.1, 0, 0.5, 180, 0, 0)},
      {"pitched down", asGate(3.6, 0, 0.7, 0, -8, 0)},
      {"pitched up", asGate(3.6, 0, 0.7, 0, 12, 0)},
      {"rolled", asGate(3.4, -0.8, 0.5, 0, 0, 15)},
      {"yawed, pitched and rolled", asGate(3.4, -0.8, 0.6, -135, 5, -7)},
      {"steep everything", asGate(-0.9, 0.8, 1.2, 100, -30, 40)},
  };
  const Vec3 points[] = {{80, -3, 0.5}, {5, 2, 0}, {-30, 10, 1.5}, {0.3, -0.2, 0.4}, {60, 60, -2}};
  for (const Case& c : cases)
    for (const Vec3& p : points)
    {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
      const Vec3 back = gateTf(c.mounting, radar_geometry::radarFromVehicle(c.mounting, p));
      // The gate computes in floats, which near 80 m are about 8e-6 m apart, so 1e-4 leaves room
      // for a few rounding steps but not for a geometric error.
      EXPECT_NEAR(p.x, back.x, 1e-4);
      EXPECT_NEAR(p.y, back.y, 1e-4);
      EXPECT_NEAR(p.z, back.z, 1e-4);
    }
}

TEST(Mounting, ATurnedMountingSeesAheadOffItsAxis)
{
  // A radar turned 90 degrees left sees a point ahead of the vehicle on its
  // right (negative y).
  const Vec3 r = radar_geometry::radarFromVehicle(asGate(0, 0, 0, 90, 0, 0), Vec3{10, 0, 0});
  // Not exactly zero: the float nearest 90 degrees is about 4.4e-8 rad off, which at 10 m makes
  // some 4.4e-7 m, just inside the tolerance.
  EXPECT_NEAR(0, r.x, 1e-6);
  EXPECT_NEAR(-10, r.y, 1e-6);
}

// Drives of different shapes; the gate's geodesy must give back the object
// where the model has it.
struct DriveCase
{
  const char* name;
  // Heading is in compass degrees (0 north, 270 west). A positive turn_rate turns right, and a
  // positive lateral_offset puts the object to the right of the vehicle's starting line.
  double heading, turn_rate, lateral_offset, latitude;
};
// The latitudes matter as much as the shapes: a degree of longitude shrinks with the cosine of the
// latitude, to half its equatorial length at 60 degrees, and -33 covers the southern hemisphere.
const DriveCase kDrives[] = {
    {"north, straight", 0, 0, 3, 31},
    {"north-east, straight, object left", 37, 0, -4, 48.5},
    {"west, turning right", 270, 4, 3, -33},
    {"south-east, turning left", 130, -6, 2, 60},
};

// Speed, start distance and the remaining fields keep their defaults, so the times used in the
// tests below depend on those defaults.
radar_sim::DriveParams driveOf(const DriveCase& c)
{
  radar_sim::DriveParams d;
  d.target_longitude = 121;
  d.target_latitude = c.latitude;
  d.heading = c.heading;
  d.turn_rate = c.turn_rate;
  d.lateral_offset = c.lateral_offset;
  return d;
}

// Reaches the object's position in the vehicle frame by two routes: the gate's, from the
// longitude, latitude and heading in the chassis message, and the model's own, from its world
// frame. They must agree within 2 mm.
TEST(Vehicle, TheGateFindsTheObjectWhereTheModelPutsIt)
{
  for (const DriveCase& c : kDrives)
  {
    const radar_sim::DriveParams d = driveOf(c);
    for (double t : {0.0, 3.3, 7.0, 12.0})
    {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(t) + " s");
      const radar_sim::VehicleState v = radar_sim::vehicleAt(d, t);
      const radar_msgs::ChassisMsg chassis = radar_sim::chassisMessage(v, 0, ros::Time(1));
      const pointXY gate = Area_Gate::DistanceFromA2BXY(pointLONandLAT{chassis.longitude, chassis.latitude},
                                                        pointLONandLAT{d.target_longitude, d.target_latitude},
                                                        Area_Gate::heading2enu(chassis.heading));
      // The world frame has its origin at the target position, so the object is simply the point
      // 0, 0 at its height.
      const Vec3 model = radar_sim::vehicleFromWorld(v, Vec3{0, 0, radar_sim::kObjectHeight});
      EXPECT_NEAR(model.x, gate.x, 2e-3);
      EXPECT_NEAR(model.y, gate.y, 2e-3);
      // The length of the velocity is the same in whichever horizontal axes the message gives it,
      // so this holds on turning drives too.
      EXPECT_NEAR(d.speed, std::hypot(chassis.velocity_x, chassis.velocity_y), 1e-5);
      if (t == 0)
      {
        // At the start the object is start_distance ahead. Vehicle y points left, so an offset of
        // 3 to the right reads as y = -3, and the offset of -4 as y = +4.
        EXPECT_NEAR(d.start_distance, gate.x, 2e-3);
        EXPECT_NEAR(-d.lateral_offset, gate.y, 2e-3);
      }
    }
  }
}

// Checks the computed range rate against a central difference of the range, which uses nothing of
// the range rate's own formula. Mountings off the vehicle's origin matter here, as on a turning
// drive the mounting point moves differently from the vehicle.
TEST(Vehicle, RangeRateIsTheRateOfTheRangeFromTheMountingPoint)
{
  const Mounting mountings[] = {asGate(3.6, 0, 0.5, 0, 0, 0), asGate(3.4, 0.8, 0.5, 45, 0, 0),
                                asGate(-0.9, -0.8, 0.5, -135, 3, 2)};
  for (const DriveCase& c : kDrives)
    for (const Mounting& m : mountings)
    {
      const radar_sim::DriveParams d = driveOf(c);
      radar_sim::SensorParams s;
      for (double t : {0.5, 6.0, 9.5})
      {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(t) + " s, yaw " + std::to_string(m.yaw));
        // The range is taken 0.1 ms either side of t. The earliest t is 0.5, so t - dt never falls
        // before the start of the drive.
        const double dt = 1e-4;
        const double before = radar_sim::objectTruth(s, m, radar_sim::vehicleAt(d, t - dt)).range;
        const double after = radar_sim::objectTruth(s, m, radar_sim::vehicleAt(d, t + dt)).range;
        const radar_sim::ObjectTruth now = radar_sim::objectTruth(s, m, radar_sim::vehicleAt(d, t));
        EXPECT_NEAR((after - before) / (2 * dt), now.range_rate, 1e-4);
      }
    }
  // Approaching: negative; passed: positive.
  radar_sim::DriveParams d;
  radar_sim::SensorParams s;
  // These signs rest on the default drive: the object must still be ahead after 1 s and behind
  // after 11 s. Other defaults for speed or start distance may need other times here.
  EXPECT_LT(radar_sim::objectTruth(s, Mounting{}, radar_sim::vehicleAt(d, 1)).range_rate, 0);
  EXPECT_GT(radar_sim::objectTruth(s, Mounting{}, radar_sim::vehicleAt(d, 11)).range_rate, 0);
}

TEST(Sensor, FieldOfViewAndRange)
{
  radar_sim::SensorParams s;  // 120 degrees, 150 m
  struct Case
  {
    const char* name;
    Vec3 p;
    bool seen;
  };
  // The 120 degrees are the full width, so the edge lies 60 degrees to either side, between the 59
  // and 61 degree cases. The range limit is inclusive and counts height: 149 m ahead and 20 m up
  // is sqrt(149^2 + 20^2) = 150.3 m, out of range although 149 alone would be within it.
  const Case cases[] = {
      {"straight ahead", {50, 0, 0}, true},
      {"59 degrees left", {std::cos(59 * kDeg) * 10, std::sin(59 * kDeg) * 10, 0}, true},
      {"61 degrees right", {std::cos(61 * kDeg) * 10, -std::sin(61 * kDeg) * 10, 0}, false},
      {"behind", {-10, 0, 0}, false},
      {"at the range", {150, 0, 0}, true},
      {"beyond the range", {149, 0, 20}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.seen, radar_geometry::inView(s, c.p));
  }
}

TEST(Schedule, SamplesAndFrames)
{
  // Both ends of the drive are sampled: 12 s at 100 Hz is 1200 intervals and so 1201 samples. An
  // unfinished interval is dropped: 0.25 s at 10 Hz is 2.5 intervals, giving samples at 0, 0.1 and
  // 0.2 s.
  EXPECT_EQ(1201u, radar_sim::sampleCount(12, 100));
  EXPECT_EQ(3u, radar_sim::sampleCount(0.25, 10));
  EXPECT_EQ(3u, radar_sim::sampleCount(0.2999, 10));
  EXPECT_EQ(1u, radar_sim::sampleCount(0, 100));
  EXPECT_EQ(5, radar_sim::samplesPerFrame(100, 20));
  EXPECT_EQ(1, radar_sim::samplesPerFrame(20, 20));
  // In doubles 0.3 / 0.1 comes out just below 3, so plain truncation would give 2; the ratio has
  // to be matched to the nearest whole number with some tolerance.
  EXPECT_EQ(3, radar_sim::samplesPerFrame(0.3, 0.1));
  // Zero means that no schedule exists: 100 / 30 is not whole, 10 / 20 is less than one sample per
  // frame, and a rate of 0 must not be divided by.
  EXPECT_EQ(0, radar_sim::samplesPerFrame(100, 30));
  EXPECT_EQ(0, radar_sim::samplesPerFrame(10, 20));
  EXPECT_EQ(0, radar_sim::samplesPerFrame(100, 0));
}

TEST(Parameters, CommandLineTypedAsRoscppTypesThem)
{
  std::vector<std::string> words = {"radar_sim",         "_bag:=/tmp/a.bag", "__name:=sim",
                                    "Radar_point_0:=/x", "_duration:=2",     "plain"};
  std::vector<char*> argv;
  // argv points into the strings of words, as main's argv would, so words must not be changed or
  // resized while argv or rest is in use.
  for (std::string& w : words)
    argv.push_back(&w[0]);
  std::map<std::string, std::string> private_args;
  const std::vector<char*> rest =
      radar_sim::separatePrivateArgs(static_cast<int>(argv.size()), argv.data(), private_args);
  // Only names with a single leading underscore are taken out, and they keep it here. __name and
  // the topic remapping stay in the remaining arguments, in their order, for roscpp to handle.
  EXPECT_EQ((std::map<std::string, std::string>{{"_bag", "/tmp/a.bag"}, {"_duration", "2"}}), private_args);
  ASSERT_EQ(4u, rest.size());
  EXPECT_EQ(std::string("__name:=sim"), rest[1]);
  EXPECT_EQ(std::string("plain"), rest[3]);

  const std::map<std::string, XmlRpc::XmlRpcValue> p = radar_sim::commandLineParameters({{"_radars", "3"},
                                                                                         {"_speed", "12.5"},
                                                                                         {"_list", "0,1,2"},
                                                                                         {"_flag", "true"},
                                                                                         {"_bag", "/tmp/d.bag"},
                                                                                         {"_negative", "-4"},
                                                                                         {"__name", "sim"},
                                                                                         {"Radar_point_0", "/other"}});
  // Eight go in and six come out: __name and Radar_point_0 are no private parameters and are
  // dropped, while the others lose their underscore.
  ASSERT_EQ(6u, p.size());
  // Returns a copy, so the casts below work on a value of their own and not on the const map. A
  // missing name throws from at() and fails the test.
  auto at = [&](const char* name) { return p.at(name); };
  EXPECT_EQ(XmlRpc::XmlRpcValue::TypeInt, at("radars").getType());
  EXPECT_EQ(3, static_cast<int>(at("radars")));
  EXPECT_EQ(-4, static_cast<int>(at("negative")));
  EXPECT_EQ(XmlRpc::XmlRpcValue::TypeDouble, at("speed").getType());
  EXPECT_DOUBLE_EQ(12.5, static_cast<double>(at("speed")));
  EXPECT_EQ("0,1,2", static_cast<std::string>(at("list")));
  EXPECT_TRUE(static_cast<bool>(at("flag")));
  EXPECT_EQ("/tmp/d.bag", static_cast<std::string>(at("bag")));

  // Read into a configuration: integers serve for numbers, text is no number.
  radar_sim::SimConfig config;
  std::vector<std::string> errors;
  const std::map<std::string, XmlRpc::XmlRpcValue> given = radar_sim::commandLineParameters(
      {{"_radars", "0,4"}, {"_duration", "3"}, {"_speed", "fast"}, {"_clutter", "2.5"}});
  // The lookup returns false for a name that was not given. Such a parameter is no error, as the
  // count of two errors below shows.
  EXPECT_FALSE(radar_sim::readConfig(
      [&](const std::string& name, XmlRpc::XmlRpcValue& value)
      {
        const auto found = given.find(name);
        if (found == given.end())
          return false;
        value = found->second;
        return true;
      },
      config, errors));
  // Good values are stored even though the call as a whole fails, and the whole number 3 is
  // accepted for the duration.
  EXPECT_EQ((std::vector<int>{0, 4}), config.radars);
  EXPECT_DOUBLE_EQ(3.0, config.drive.duration);
  // Reading goes on past the first mistake, so one run reports them all. The order is that in
  // which readConfig reads them, speed before clutter, not the alphabetical order of the map.
  ASSERT_EQ(2u, errors.size());
  EXPECT_NE(std::string::npos, errors[0].find("~speed must be a number"));
  EXPECT_NE(std::string::npos, errors[1].find("~clutter must be an integer"));
}
TEST(Drive, ClutterStandsAwayFromTheObjectAndFramesRepeat)
{
  radar_sim::SimConfig config;
  config.radars = {0, 1, 2, 3, 4, 5};
  std::vector<Mounting> mountings;
  std::string error;
  ASSERT_TRUE(radar_sim::loadMountings(ros::package::getPath("area_gate") + "/config/radars.conf", config.radars,
                                       mountings, error))
      << error;
  const radar_sim::Drive drive = radar_sim::makeDrive(config, mountings);
  ASSERT_GE(drive.clutter_points.size(), static_cast<size_t>(config.sensor.clutter));
  // Clutter points are in the world frame with the object at the origin, so this length is the
  // horizontal distance from the object.
  for (const Vec3& c : drive.clutter_points)
    EXPECT_GE(std::hypot(c.x, c.y), 10.0);
  ASSERT_EQ(1u, drive.movers.size());

  // Clutter and the mover show up, and a frame is the same every time it is
  // computed; another seed gives other targets.
  size_t most = 0;
  // A copy that differs in the seed alone, so that any difference between the two drives' targets
  // comes from the seed.
  radar_sim::SimConfig other = config;
  other.sensor.seed = 2;
  const radar_sim::Drive reseeded = radar_sim::makeDrive(other, mountings);
  for (uint32_t i = 0; i < 240; i += 40)
  {
    const radar_sim::VehicleState v = radar_sim::vehicleAt(config.drive, i / config.radar_rate);
    const radar_sim::RadarFrame a = drive.frame(0, i, v);
    // Same radar, frame index and vehicle state as a. A generator that ran on from call to call
    // would give other noise here, so the comparison below is for exact equality.
    const radar_sim::RadarFrame b = drive.frame(0, i, v);
    ASSERT_EQ(a.targets.size(), b.targets.size());
    for (size_t k = 0; k < a.targets.size(); ++k)
    {
      EXPECT_EQ(a.targets[k].x, b.targets[k].x);
      EXPECT_EQ(a.targets[k].radial_velocity, b.targets[k].radial_velocity);
    }
    most = std::max(most, a.targets.size());
    const radar_sim::RadarFrame c = reseeded.frame(0, i, v);
    EXPECT_TRUE(c.targets.empty() || a.targets.empty() || c.targets[0].x != a.targets[0].x);
  }
  // Only the fullest of the six sampled frames has to reach this count, since what is in view
  // changes along the drive.
  EXPECT_GE(most, 1u + config.sensor.clutter);
}
// The chassis's readings: exactly the vehicle's state without noise (the
// drives of before stay as they were); with an RTK's noise, heading and
// speed scatter by their sigmas around the truth, the velocity keeps its
// direction, and a sample reads the same every time.
TEST(Drive, ChassisNoise)
{
  radar_sim::SimConfig config;
  config.drive.turn_rate = 2;
  const std::vector<Mounting> mountings(6);
  // Built before the noise is set below. The exact equalities in the loop need noise defaults of
  // zero and a drive that keeps the settings it was made with.
  const radar_sim::Drive quiet = radar_sim::makeDrive(config, mountings);
  config.drive.heading_noise = 0.1;
  config.drive.speed_noise = 0.02;
  const radar_sim::Drive noisy = radar_sim::makeDrive(config, mountings);
  const size_t samples = radar_sim::sampleCount(config.drive.duration, config.chassis_rate);
  double heading2 = 0, speed2 = 0, heading_sum = 0;
  for (size_t k = 0; k < samples; ++k)
  {
    const radar_sim::VehicleState v = radar_sim::vehicleAt(config.drive, k / config.chassis_rate);
    const radar_sim::VehicleState q = quiet.chassisReading(k, v);
    EXPECT_EQ(q.heading, v.heading);
    EXPECT_EQ(q.velocity_east, v.velocity_east);
    EXPECT_EQ(q.velocity_north, v.velocity_north);
    const radar_sim::VehicleState n = noisy.chassisReading(k, v);
    const radar_sim::VehicleState again = noisy.chassisReading(k, v);
    EXPECT_EQ(n.heading, again.heading);
    EXPECT_EQ(n.velocity_east, again.velocity_east);
    // Wraps the difference to within 180 degrees: a reading of 0.05 for a true 359.95 counts as
    // 0.1, not -359.9, which would swamp the sums.
    const double dh = std::remainder(n.heading - v.heading, 360.0);
    const double ds = std::hypot(n.velocity_east, n.velocity_north) - config.drive.speed;
    // The heading noise must not turn the velocity. The angles are compared without wrapping, so
    // enu_angle has to stay within atan2's range of -pi to pi over this drive.
    EXPECT_NEAR(std::atan2(n.velocity_north, n.velocity_east), v.enu_angle, 1e-9);
    EXPECT_EQ(n.latitude, v.latitude);
    heading_sum += dh;
    heading2 += dh * dh;
    speed2 += ds * ds;
  }
  // Root mean square error against the sigma set above, with a tolerance of 10 percent. With 1201
  // samples, for instance, its own scatter is about 1 / sqrt(2 * 1201), or 2 percent.
  EXPECT_NEAR(std::sqrt(heading2 / samples), 0.1, 0.01);
  EXPECT_NEAR(std::sqrt(speed2 / samples), 0.02, 0.002);
  // The root mean square alone cannot tell scatter from a constant offset, so the mean must be
  // near zero as well.
  EXPECT_NEAR(heading_sum / samples, 0, 0.01);
}
}  // namespace
