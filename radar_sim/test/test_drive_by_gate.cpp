// Whole drives computed in this process and gated by the gate's own frame
// processing, without a master: each radar keeps the object exactly where
// the truth and the speed band say, the turning points agree with the
// mounting geometry, and the drive fails where it must (object outside the
// check area, a 20 degree yaw error in the gate's calibration, no
// detections) and mostly fails with poor detection.
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ros/package.h>

#include <radar_geometry/geodesy.h>

#include "area_gate/area_gate.h"
#include "radar_sim/radar_sim.h"
#include "radar_test_tools/drive_expectation.h"

namespace
{
using radar_test_tools::Expected;

const double kPi = 3.141592653589793;
const double kDeg = kPi / 180;

std::string exampleCalibration() { return ros::package::getPath("area_gate") + "/config/radars.conf"; }

// The demo's drive and site: north past the object 3 m to the right.
radar_sim::SimConfig demoDrive()
{
  radar_sim::SimConfig config;
  config.drive.target_longitude = 121;
  config.drive.target_latitude = 31;
  config.radars = {0, 1, 2, 3, 4, 5};
  return config;
}

// How a gate is set up for one radar.
struct GateSetup
{
  int radar = 0;
  radar_test_tools::GateSite site;
  bool polygon = false;
  double yaw_error = 0;  // radians added to the calibration's yaw
};

struct GateRun
{
  GateSetup setup;
  radar_geometry::Mounting mounting;
  std::vector<radar_check_msgs::SimTruth> truths;
  std::vector<radar_check_msgs::Verdict> verdicts;
};

// The gate as the node sets it up from the site's parameters and the
// calibration file.
void configure(Area_Gate& gate, const GateSetup& s, const radar_sim::SimConfig& config)
{
  gate.core.params.radar_num = std::to_string(s.radar);
  gate.loadCalibration(exampleCalibration());
  const radar_geometry::Mounting& m = gate.core.mounting;
  gate.core.mounting =
      radar_geometry::Mounting(m.pos_x, m.pos_y, m.pos_z, m.yaw + static_cast<float>(s.yaw_error), m.pitch, m.roll);
  gate.core.params.tolerantV = static_cast<float>(s.site.tolerantV);
  gate.core.params.check_frame_count = s.site.check_frame_count;
  gate.core.params.check_frame_number = s.site.check_frame_number;
  // The area centre, shifted in the vehicle frame of a drive heading north
  // (x north, y west).
  const double lat = config.drive.target_latitude + s.site.shift_x / radar_geometry::kMetresPerDegree;
  const double lon = config.drive.target_longitude - s.site.shift_y / (radar_geometry::kMetresPerDegree *
                                                                       std::cos(config.drive.target_latitude * kDeg));
  if (!s.polygon)
  {
    gate.core.params.polygon_method = 0;
    gate.core.params.target_longitude = lon;
    gate.core.params.target_latitude = lat;
    gate.core.params.dis_x_far = static_cast<float>(s.site.dis_x_far);
    gate.core.params.dis_x_close = static_cast<float>(s.site.dis_x_close);
    gate.core.params.dis_y_left = static_cast<float>(s.site.dis_y_left);
    gate.core.params.dis_y_right = static_cast<float>(s.site.dis_y_right);
    return;
  }
  // The same rectangle as surveyed corners.
  gate.core.params.polygon_method = 1;
  const double dn = s.site.dis_x_far / radar_geometry::kMetresPerDegree;
  const double de = s.site.dis_y_right / (radar_geometry::kMetresPerDegree * std::cos(lat * kDeg));
  gate.core.params.vertex_list = {lon - de, lat - dn, lon + de, lat - dn, lon + de, lat + dn, lon - de, lat + dn};
}

// Plays the drive of `config` once and gates every frame of each setup's
// radar with a gate of its own.
std::vector<GateRun> runDrive(const radar_sim::SimConfig& config, const std::vector<GateSetup>& setups)
{
  std::vector<radar_geometry::Mounting> mountings;
  std::string error;
  EXPECT_TRUE(radar_sim::loadMountings(exampleCalibration(), config.radars, mountings, error)) << error;
  const radar_sim::Drive drive = radar_sim::makeDrive(config, mountings);
  std::vector<GateRun> runs;
  std::vector<Area_Gate> gates(setups.size());
  for (size_t i = 0; i < setups.size(); ++i)
  {
    configure(gates[i], setups[i], config);
    runs.push_back(GateRun{setups[i], mountings[setups[i].radar], {}, {}});
  }
  radar_sim::playDrive(config, drive, ros::Time(config.start_stamp),
                       [&](const radar_sim::Sample& s)
                       {
                         for (size_t k = 0; k < s.frames.size(); ++k)
                           for (size_t i = 0; i < setups.size(); ++i)
                             if (config.radars[k] == setups[i].radar)
                             {
                               CheckArea area;
                               runs[i].verdicts.push_back(gates[i].processFrame(s.frames[k], s.chassis, area));
                               runs[i].truths.push_back(s.truths[k]);
                             }
                         return true;
                       });
  return runs;
}

std::vector<Expected> expectedKept(const GateRun& run, const radar_sim::SimConfig& config)
{
  std::vector<Expected> kept;
  for (const radar_check_msgs::SimTruth& t : run.truths)
    kept.push_back(radar_test_tools::expectKept(
        t, config.drive.speed, run.setup.site,
        radar_test_tools::Noise{config.sensor.position_noise, config.sensor.velocity_noise}, run.setup.yaw_error,
        run.mounting.pos_x, run.mounting.pos_y));
  return kept;
}

// Every frame whose outcome is sure must come out so: the gate keeps the
// object exactly when the truth says, keeps nothing else, and its verdicts
// follow.
void expectAsTruthSays(const GateRun& run, const radar_sim::SimConfig& config)
{
  const std::vector<Expected> kept = expectedKept(run, config);
  const std::vector<Expected> verdicts = radar_test_tools::expectVerdicts(kept, run.setup.site);
  ASSERT_EQ(kept.size(), run.verdicts.size());
  for (size_t i = 0; i < kept.size(); ++i)
  {
    SCOPED_TRACE("frame " + std::to_string(i) + " object at " + std::to_string(run.truths[i].vehicle_position.x));
    EXPECT_LE(run.verdicts[i].kept, 1u) << "only the object's target may be kept";
    if (kept[i] != Expected::kEither)
    {
      EXPECT_EQ(kept[i] == Expected::kYes, run.verdicts[i].kept == 1);
    }
    if (verdicts[i] != Expected::kEither)
    {
      EXPECT_EQ(verdicts[i] == Expected::kYes, static_cast<bool>(run.verdicts[i].passed));
    }
  }
}

size_t passes(const GateRun& run)
{
  size_t n = 0;
  for (const radar_check_msgs::Verdict& v : run.verdicts)
    n += v.passed;
  return n;
}

// Distance of the object ahead of the vehicle (area_x) in the last frame in
// which the gate kept it while it was ahead.
double lastKeptAhead(const GateRun& run)
{
  double last = 1e9;
  for (const radar_check_msgs::Verdict& v : run.verdicts)
    if (v.kept == 1 && v.area_x > 0)
      last = std::min(last, static_cast<double>(v.area_x));
  return last;
}

TEST(DriveByGate, EveryRadarKeepsTheObjectWhereTheTruthSays)
{
  const radar_sim::SimConfig config = demoDrive();
  std::vector<GateSetup> setups;
  for (int r = 0; r < 6; ++r)
    setups.push_back(GateSetup{r, {}, false, 0});
  const std::vector<GateRun> runs = runDrive(config, setups);
  for (const GateRun& run : runs)
  {
    SCOPED_TRACE("radar " + std::to_string(run.setup.radar));
    expectAsTruthSays(run, config);
    EXPECT_GT(passes(run), 10u);
    // The rear radars pass only once the object is behind, the front ones
    // only while it is ahead.
    for (size_t i = 0; i < run.verdicts.size(); ++i)
    {
      if (run.verdicts[i].kept == 1)
      {
        EXPECT_EQ(run.setup.radar >= 3, run.truths[i].vehicle_position.x < 0) << "frame " << i;
      }
    }
  }
}

// Where the front radars lose the object, from the mounting geometry alone:
// the distance ahead at which the measured radial speed falls below the
// band, or the object leaves the field of view, whichever comes first.
double lossDistance(const radar_geometry::Mounting& m, const radar_sim::SimConfig& config, double tolerant)
{
  const double lateral = -config.drive.lateral_offset;  // object y in the vehicle frame
  double lost = -1e9;
  for (double x = 80; x > 0; x -= 0.001)
  {
    const double dx = x - m.pos_x, dy = lateral - m.pos_y;
    const double measured = dx / std::hypot(dx, dy);
    const double expected = x / std::hypot(x, lateral);
    const bool in_view =
        std::fabs(std::remainder(std::atan2(dy, dx) - m.yaw, 2 * kPi)) <= config.sensor.field_of_view * kDeg / 2;
    if (!(measured > (1 - tolerant) * expected) || !in_view)
    {
      lost = x;
      break;
    }
  }
  return lost;
}

TEST(DriveByGate, FrontRadarsLoseTheObjectWhereTheGeometrySays)
{
  const radar_sim::SimConfig config = demoDrive();
  const std::vector<GateRun> runs =
      runDrive(config, {GateSetup{0, {}, false, 0}, GateSetup{1, {}, false, 0}, GateSetup{2, {}, false, 0}});
  // One frame is speed / radar_rate of travel; the noise may move the loss
  // by a frame.
  const double frame = config.drive.speed / config.radar_rate;
  for (const GateRun& run : runs)
  {
    SCOPED_TRACE("radar " + std::to_string(run.setup.radar));
    const double geometric = lossDistance(run.mounting, config, run.setup.site.tolerantV);
    const double gated = lastKeptAhead(run);
    std::cout << "radar " << run.setup.radar << " keeps the object down to " << gated << " m ahead (geometry: lost at "
              << geometric << " m)" << std::endl;
    EXPECT_GT(gated, geometric - 1e-3);
    EXPECT_LT(gated, geometric + 2 * frame);
  }
}

TEST(DriveByGate, FailsWhereTheObjectCannotBeKept)
{
  const radar_sim::SimConfig config = demoDrive();
  radar_test_tools::GateSite outside;
  outside.shift_y = -6;  // the check area 6 m further right than the object
  const std::vector<GateRun> runs = runDrive(
      config, {GateSetup{0, outside, false, 0}, GateSetup{0, {}, false, 20 * kDeg}, GateSetup{0, {}, false, -20 * kDeg},
               GateSetup{2, {}, false, 20 * kDeg}, GateSetup{4, {}, false, -20 * kDeg}});
  const std::vector<GateRun> full = runDrive(config, {GateSetup{0, {}, false, 0}});
  for (const GateRun& run : runs)
  {
    SCOPED_TRACE("radar " + std::to_string(run.setup.radar) + ", yaw error " +
                 std::to_string(run.setup.yaw_error / kDeg) + ", area shifted " +
                 std::to_string(run.setup.site.shift_y));
    expectAsTruthSays(run, config);
  }
  EXPECT_EQ(0u, passes(runs[0])) << "object outside the check area";
  // A 20 degree error moves the object out of the area except within a few
  // metres of the mounting, where the turn moves it by less than the area's
  // extents.
  for (size_t i = 1; i < runs.size(); ++i)
    EXPECT_LT(passes(runs[i]), passes(full[0]) / 10);
}

TEST(DriveByGate, DetectionProbability)
{
  radar_sim::SimConfig config = demoDrive();
  config.radars = {0};
  const size_t full = passes(runDrive(config, {GateSetup{0, {}, false, 0}})[0]);
  config.sensor.detection_probability = 0;
  const GateRun none = runDrive(config, {GateSetup{0, {}, false, 0}})[0];
  for (const radar_check_msgs::Verdict& v : none.verdicts)
    EXPECT_FALSE(v.passed) << v.seq;
  config.sensor.detection_probability = 0.3;
  const GateRun poor = runDrive(config, {GateSetup{0, {}, false, 0}})[0];
  expectAsTruthSays(poor, config);
  std::cout << "detection probability 0.3: " << passes(poor) << " of " << full << " passing frames" << std::endl;
  EXPECT_LT(passes(poor), 0.35 * full);
  EXPECT_GT(passes(poor), 0u);
}

TEST(DriveByGate, PolygonModePasses)
{
  const radar_sim::SimConfig config = demoDrive();
  const GateRun run = runDrive(config, {GateSetup{0, {}, true, 0}})[0];
  expectAsTruthSays(run, config);
  EXPECT_GT(passes(run), 100u);
}

TEST(DriveByGate, TurningDriveKeepsTheObjectWhereTheTruthSays)
{
  // A gentle right-hand bend: the object stays ahead to the right longer.
  radar_sim::SimConfig config = demoDrive();
  config.drive.turn_rate = 2;
  config.radars = {0, 2};
  const std::vector<GateRun> runs = runDrive(config, {GateSetup{0, {}, false, 0}, GateSetup{2, {}, false, 0}});
  for (const GateRun& run : runs)
  {
    SCOPED_TRACE("radar " + std::to_string(run.setup.radar));
    expectAsTruthSays(run, config);
    EXPECT_GT(passes(run), 10u);
  }
}
}  // namespace
