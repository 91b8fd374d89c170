// The estimator on simulated drives whose true mountings differ from the
// calibration: yaw within 0.1 degree of the truth for all six radars (the
// radial speeds alone as well), pitch within 0.2 degree and position within
// 5 cm for the radars that see the object, with the default chassis and with
// an RTK's noise; what is not observable says why.
#include <cmath>

#include <gtest/gtest.h>

#include "sim_drive.h"

namespace
{
using sim_drive::Offset;

const double kYawToleranceDeg = 0.1;
const double kPitchToleranceDeg = 0.2;
const double kPositionTolerance = 0.05;

struct Case
{
  const char* name;
  std::vector<Offset> offsets;
};

// Every radar's estimate against its true mounting.
void checkDrive(const Case& c, double heading_noise, double speed_noise)
{
  SCOPED_TRACE(c.name);
  const radar_sim::SimConfig config = sim_drive::demoDrive(heading_noise, speed_noise);
  const RadarCalibConfigSet calib = sim_drive::exampleSet();
  const std::vector<radar_geometry::Mounting> truth = sim_drive::trueMountings(calib, c.offsets);
  std::vector<int> reported;
  const std::vector<radar_mounting::MountingEstimator> estimators =
      sim_drive::runDrive(config, truth, calib, &reported);
  for (const radar_mounting::MountingEstimator& estimator : estimators)
  {
    const radar_mounting::MountingEstimate e = estimator.estimate();
    const radar_geometry::Mounting& t = truth[e.radar];
    SCOPED_TRACE("radar " + std::to_string(e.radar));
    ASSERT_TRUE(std::isfinite(e.yaw_deg));
    EXPECT_NEAR(std::remainder(e.yaw_deg - t.yaw / sim_drive::kDeg, 360.0), 0, kYawToleranceDeg);
    // The radial speeds alone give it too, as for a radar that never sees
    // the object.
    EXPECT_NEAR(std::remainder(e.yaw_doppler_deg - t.yaw / sim_drive::kDeg, 360.0), 0, kYawToleranceDeg);
    EXPECT_NEAR(e.speed_scale, 1, 0.01);
    if (reported[e.radar] >= 10)  // the radars that see the object
    {
      ASSERT_TRUE(std::isfinite(e.pitch_deg) && std::isfinite(e.x_m));
      EXPECT_NEAR(e.pitch_deg, t.pitch / sim_drive::kDeg, kPitchToleranceDeg);
      EXPECT_NEAR(e.x_m, t.pos_x, kPositionTolerance);
      EXPECT_NEAR(e.y_m, t.pos_y, kPositionTolerance);
    }
    else
    {
      ADD_FAILURE() << "every radar of the demo drive sees the object";
    }
  }
}

const std::vector<Case>& cases()
{
  static const std::vector<Case> c = {
      {"nominal", {}},
      {"yaw only", {{1, 5, 0, 0, 0}, {2, -5, 0, 0, 0}}},
      {"pitch only", {{0, 0, 3, 0, 0}, {1, 0, -3, 0, 0}}},
      {"position only", {{0, 0, 0, 0.3, -0.3}, {2, 0, 0, -0.3, 0.3}}},
      {"all at once", {{0, -5, -3, -0.3, 0.3}, {1, 5, 3, 0.3, 0.3}, {2, -3, 2, 0.2, -0.3}}},
      {"a rear radar", {{3, 5, 3, 0.3, 0.3}, {4, -5, -3, -0.3, 0.3}, {5, 3, 0, 0, 0}}},
  };
  return c;
}

TEST(MountingEstimator, DefaultChassis)
{
  for (const Case& c : cases())
    checkDrive(c, 0, 0);
}

TEST(MountingEstimator, RtkNoise)
{
  for (const Case& c : cases())
    checkDrive(c, 0.1, 0.02);
}
}  // namespace

// An estimator given another site never finds the object: yaw still comes
// from the radial speeds, position and pitch are not observable and say why.
TEST(MountingEstimator, ObjectNeverInView)
{
  radar_sim::SimConfig config = sim_drive::demoDrive();
  config.radars = {0, 5};
  const RadarCalibConfigSet calib = sim_drive::exampleSet();
  const std::vector<radar_geometry::Mounting> truth = sim_drive::trueMountings(calib, {{0, 2, 1, 0.1, 0}});
  std::vector<radar_mounting::MountingEstimator> estimators = sim_drive::runDrive(config, truth, calib);
  for (radar_mounting::MountingEstimator& estimator : estimators)
  {
    SCOPED_TRACE("radar " + std::to_string(estimator.radar));
    estimator.target_latitude += 0.01;  // 1.1 km further north
    const radar_mounting::MountingEstimate e = estimator.estimate();
    EXPECT_NEAR(std::remainder(e.yaw_deg - truth[e.radar].yaw / sim_drive::kDeg, 360.0), 0, kYawToleranceDeg);
    EXPECT_EQ(e.yaw_deg, e.yaw_doppler_deg);
    EXPECT_TRUE(std::isnan(e.yaw_object_deg));
    EXPECT_TRUE(std::isnan(e.pitch_deg));
    EXPECT_TRUE(std::isnan(e.x_m));
    EXPECT_TRUE(std::isnan(e.y_m));
    EXPECT_EQ(e.object_detections, 0u);
    const std::vector<std::string> expected = {"position, yaw (object): the object was never in view",
                                               "pitch: the object was never in view",
                                               radar_mounting::kRollNotEstimated};
    EXPECT_EQ(e.not_observable, expected);
  }
}

// A radar whose radial speeds come in km/h, with the opposite sign, or from
// a standing vehicle: the scale says so, or the yaw says why it is missing.
TEST(MountingEstimator, SpeedScaleAndStandstill)
{
  const RadarCalibConfigSet calib = sim_drive::exampleSet();
  const std::vector<radar_geometry::Mounting> truth = sim_drive::trueMountings(calib, {});
  struct ScaleCase
  {
    const char* name;
    double factor;
  };
  for (const ScaleCase& c : {ScaleCase{"km/h", 3.6}, ScaleCase{"sign", -1.0}})
  {
    SCOPED_TRACE(c.name);
    radar_sim::SimConfig config = sim_drive::demoDrive();
    config.radars = {1};
    std::vector<radar_mounting::MountingEstimator> estimators = sim_drive::runDrive(config, truth, calib);
    for (auto* list : {&estimators[0].detections, &estimators[0].candidates})
      for (radar_mounting::MountingEstimator::Detection& d : *list)
        d.radial_velocity *= static_cast<float>(c.factor);
    const radar_mounting::MountingEstimate e = estimators[0].estimate();
    EXPECT_NEAR(e.speed_scale, c.factor, 0.01 * std::fabs(c.factor));
    EXPECT_NEAR(std::remainder(e.yaw_doppler_deg - truth[1].yaw / sim_drive::kDeg, 360.0), 0, kYawToleranceDeg);
  }
  radar_sim::SimConfig config = sim_drive::demoDrive();
  config.radars = {3};
  config.drive.speed = 0;
  const std::vector<radar_mounting::MountingEstimator> estimators = sim_drive::runDrive(config, truth, calib);
  const radar_mounting::MountingEstimate e = estimators[0].estimate();
  EXPECT_TRUE(std::isnan(e.yaw_doppler_deg));
  ASSERT_FALSE(e.not_observable.empty());
  EXPECT_EQ(e.not_observable[0], "yaw (radial speed): no detection while the vehicle moved");
}
