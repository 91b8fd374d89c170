// The estimator on simulated drives whose true mountings differ from the
// calibration: yaw within 0.1 degree of the truth for all six radars (the
// radial speeds alone as well), pitch within 0.2 degree and position within
// 5 cm for the radars that see the object, with the default chassis and with
// an RTK's noise; what is not observable says why. The live monitor's
// bounded form: below its bounds the same estimate to the bit, on a turning
// drive too; beyond them (its stores thinned) the estimate from every frame
// within the standard errors, and the truth within the same targets.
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

namespace
{
// The figures of an estimate with their standard errors.
struct Figure
{
  const char* name;
  double radar_mounting::MountingEstimate::*value;
  double radar_mounting::MountingEstimate::*se;
};
const Figure kFigures[] = {
    {"yaw", &radar_mounting::MountingEstimate::yaw_deg, &radar_mounting::MountingEstimate::yaw_se_deg},
    {"yaw (radial speed)", &radar_mounting::MountingEstimate::yaw_doppler_deg,
     &radar_mounting::MountingEstimate::yaw_doppler_se_deg},
    {"yaw (object)", &radar_mounting::MountingEstimate::yaw_object_deg,
     &radar_mounting::MountingEstimate::yaw_object_se_deg},
    {"pitch", &radar_mounting::MountingEstimate::pitch_deg, &radar_mounting::MountingEstimate::pitch_se_deg},
    {"x", &radar_mounting::MountingEstimate::x_m, &radar_mounting::MountingEstimate::x_se_m},
    {"y", &radar_mounting::MountingEstimate::y_m, &radar_mounting::MountingEstimate::y_se_m},
    {"speed scale", &radar_mounting::MountingEstimate::speed_scale, &radar_mounting::MountingEstimate::speed_scale_se},
};

// Bytes an estimator's store holds (its vectors' capacities).
size_t storeBytes(const radar_mounting::MountingEstimator& e)
{
  return e.frames.capacity() * sizeof(radar_mounting::MountingEstimator::Frame) +
         (e.detections.capacity() + e.candidates.capacity()) * sizeof(radar_mounting::MountingEstimator::Detection);
}
}  // namespace

// Below its bounds the live form keeps every frame that matters and takes
// the heading rates as they come: the same estimate as from every frame,
// to the bit, on the demo drive and on laps of a tight circle with an RTK's
// noise.
TEST(BoundedEstimator, BelowItsBoundsTheSameBits)
{
  struct DriveCase
  {
    const char* name;
    double turn_rate_deg_s, duration_s, start_distance_m, heading_noise;
  };
  for (const DriveCase& c : {DriveCase{"demo drive", 0, 12, 80, 0}, DriveCase{"laps", 20, 40, 20, 0.1}})
  {
    SCOPED_TRACE(c.name);
    radar_sim::SimConfig config = sim_drive::demoDrive(c.heading_noise, 0.02);
    config.drive.turn_rate = c.turn_rate_deg_s;
    config.drive.duration = c.duration_s;
    config.drive.start_distance = c.start_distance_m;
    const RadarCalibConfigSet calib = sim_drive::exampleSet();
    const std::vector<radar_geometry::Mounting> truth = sim_drive::trueMountings(calib, {{1, 3, -2, 0.2, -0.2}});
    std::vector<radar_mounting::MountingEstimator> full = sim_drive::estimators(config, calib),
                                                   live = sim_drive::estimators(
                                                       config, calib, radar_mounting::MountingEstimator::kLiveLimits);
    sim_drive::playPasses(config, truth, 1, 0, [&](const radar_sim::Sample& s) { sim_drive::feed(s, {&full, &live}); });
    for (size_t i = 0; i < full.size(); ++i)
    {
      SCOPED_TRACE("radar " + std::to_string(full[i].radar));
      // The heading rates of the frames the live form keeps.
      const std::vector<double> full_rates = full[i].headingRates(), live_rates = live[i].headingRates();
      ASSERT_EQ(live_rates.size(), live[i].frames.size());
      bool turned = false;
      for (size_t k = 0; k < live_rates.size(); ++k)
      {
        ASSERT_LT(live[i].frames[k].index, full_rates.size());
        EXPECT_EQ(live_rates[k], full_rates[live[i].frames[k].index]) << "frame " << live[i].frames[k].index;
        turned = turned || std::fabs(live_rates[k]) > 0.1;
      }
      EXPECT_EQ(turned, c.turn_rate_deg_s != 0);
      const radar_mounting::MountingEstimate a = full[i].estimate(), b = live[i].estimate();
      for (const Figure& f : kFigures)
      {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(a.*f.value == b.*f.value || (std::isnan(a.*f.value) && std::isnan(b.*f.value)));
        EXPECT_TRUE(a.*f.se == b.*f.se || (std::isnan(a.*f.se) && std::isnan(b.*f.se)));
      }
      EXPECT_EQ(a.frames, b.frames);
      EXPECT_EQ(a.doppler_detections, b.doppler_detections);
      EXPECT_EQ(a.object_detections, b.object_detections);
      EXPECT_EQ(a.not_observable, b.not_observable);
    }
  }
}

// Beyond its bounds the live form keeps an even spread of the drive: its
// estimate lies within 3 standard errors of the estimate from every frame
// (the error of their difference: both fits draw samples of the same frames,
// the radial-speed fit at most 3,000 detections each, mostly not the same
// ones) and within the targets of the truth; its store never grows.
TEST(BoundedEstimator, BeyondItsBoundsWithinTheStandardErrors)
{
  struct BoundCase
  {
    const char* name;
    int passes;
    radar_mounting::StoreLimits limits;
    bool object_thinned;  // the object's frames too, for every radar
  };
  const BoundCase cases[] = {
      {"one pass, a small store", 1, {48, 24, 2000}, true},
      {"twenty passes, the live store", 20, radar_mounting::MountingEstimator::kLiveLimits, false},
  };
  const RadarCalibConfigSet calib = sim_drive::exampleSet();
  const std::vector<Offset> offsets = {{0, -5, -3, -0.3, 0.3}, {1, 5, 3, 0.3, 0.3}, {4, -5, -3, -0.3, 0.3}};
  const std::vector<radar_geometry::Mounting> truth = sim_drive::trueMountings(calib, offsets);
  for (const BoundCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const radar_sim::SimConfig config = sim_drive::demoDrive(0.1, 0.02);
    std::vector<radar_mounting::MountingEstimator> full = sim_drive::estimators(config, calib),
                                                   live = sim_drive::estimators(config, calib, c.limits);
    // The store's size after each pass.
    std::vector<std::vector<size_t>> sizes(live.size());
    sim_drive::playPasses(
        config, truth, c.passes, config.drive.duration + 1,
        [&](const radar_sim::Sample& s) {
          sim_drive::feed(s, {&full, &live});
        },
        [&](int)
        {
          for (size_t i = 0; i < live.size(); ++i)
            sizes[i].push_back(storeBytes(live[i]));
        });
    for (size_t i = 0; i < full.size(); ++i)
    {
      const radar_mounting::MountingEstimator& bounded = live[i];
      SCOPED_TRACE("radar " + std::to_string(bounded.radar));
      for (size_t size : sizes[i])
        EXPECT_EQ(size, sizes[i].front());
      // Thinned.
      size_t radial = 0, object = 0, candidates = 0;
      for (const radar_mounting::MountingEstimator::Frame& f : bounded.frames)
      {
        radial += f.end > f.first ? 1 : 0;
        object += f.candidates_end > f.candidates_first ? 1 : 0;
      }
      for (const radar_mounting::MountingEstimator::Frame& f : full[i].frames)
        candidates += f.candidates_end > f.candidates_first ? 1 : 0;
      EXPECT_LE(radial, c.limits.radial_speed_frames);
      EXPECT_LE(radial, full[i].frames.size() / 2);
      EXPECT_LE(object, c.limits.object_frames);
      if (c.object_thinned)
      {
        EXPECT_LE(object, candidates / 2);
      }

      const radar_mounting::MountingEstimate a = full[i].estimate(), b = bounded.estimate();
      EXPECT_EQ(a.frames, b.frames);
      for (const Figure& f : kFigures)
      {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(std::isfinite(a.*f.value) && std::isfinite(b.*f.value));
        EXPECT_NEAR(b.*f.value, a.*f.value, 3 * std::hypot(a.*f.se, b.*f.se))
            << "standard errors " << a.*f.se << ", " << b.*f.se;
      }
      const radar_geometry::Mounting& t = truth[b.radar];
      EXPECT_NEAR(std::remainder(b.yaw_deg - t.yaw / sim_drive::kDeg, 360.0), 0, kYawToleranceDeg);
      EXPECT_NEAR(std::remainder(b.yaw_doppler_deg - t.yaw / sim_drive::kDeg, 360.0), 0, kYawToleranceDeg);
      EXPECT_NEAR(b.pitch_deg, t.pitch / sim_drive::kDeg, kPitchToleranceDeg);
      EXPECT_NEAR(b.x_m, t.pos_x, kPositionTolerance);
      EXPECT_NEAR(b.y_m, t.pos_y, kPositionTolerance);
    }
  }
}
