// Simulated drives for the mounting tests and the live estimator's
// benchmark: the simulator's demo drive (north past the object 3 m to its
// right, 12 s, its default noise, clutter and one mover), once or pass after
// pass as on a test day, with true mountings that differ from the example
// calibration, each radar's frames fed with their chassis samples to
// estimators, in this process.
#ifndef RADAR_MOUNTING_TEST_SIM_DRIVE_H
#define RADAR_MOUNTING_TEST_SIM_DRIVE_H

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <ros/package.h>

#include "area_gate/radar_calib_config.h"
#include "radar_mounting/mounting_estimator.h"
#include "radar_sim/radar_sim.h"

namespace sim_drive
{
const double kDeg = 3.141592653589793 / 180;

inline std::string exampleCalibration() { return ros::package::getPath("area_gate") + "/config/radars.conf"; }

// How one radar's true mounting differs from its calibration.
struct Offset
{
  int radar = 0;
  double yaw_deg = 0, pitch_deg = 0, x = 0, y = 0;
};

// The demo's drive and site with every radar.
inline radar_sim::SimConfig demoDrive(double heading_noise = 0, double speed_noise = 0)
{
  radar_sim::SimConfig config;
  config.drive.target_longitude = 121;
  config.drive.target_latitude = 31;
  config.drive.heading_noise = heading_noise;
  config.drive.speed_noise = speed_noise;
  config.radars = {0, 1, 2, 3, 4, 5};
  return config;
}

// The example calibration (angles in radians, as the reader gives them).
inline RadarCalibConfigSet exampleSet()
{
  RadarCalibConfigSet calib = {};
  if (readRadarCalibrationConfig(exampleCalibration().c_str(), &calib) != 0 || !calib[5].loaded)
    throw std::runtime_error("cannot read the example calibration " + exampleCalibration());
  return calib;
}

// The true mountings: `calib` with the offsets added.
inline std::vector<radar_geometry::Mounting> trueMountings(const RadarCalibConfigSet& calib,
                                                           const std::vector<Offset>& offsets)
{
  std::vector<radar_geometry::Mounting> mountings;
  for (const RadarCalibConfig& c : calib)
    mountings.push_back(mountingOf(c));
  for (const Offset& o : offsets)
  {
    const radar_geometry::Mounting& m = mountings[o.radar];
    mountings[o.radar] = radar_geometry::Mounting(static_cast<float>(m.pos_x + o.x), static_cast<float>(m.pos_y + o.y),
                                                  m.pos_z, static_cast<float>(m.yaw + o.yaw_deg * kDeg),
                                                  static_cast<float>(m.pitch + o.pitch_deg * kDeg), m.roll);
  }
  return mountings;
}

// An estimator per radar of `config`, calibrated as `calib`, bounded by
// `limits`.
inline std::vector<radar_mounting::MountingEstimator> estimators(const radar_sim::SimConfig& config,
                                                                 const RadarCalibConfigSet& calib,
                                                                 const radar_mounting::StoreLimits& limits = {})
{
  std::vector<radar_mounting::MountingEstimator> out;
  for (int radar : config.radars)
    out.emplace_back(radar, calib[radar], true, config.drive.target_longitude, config.drive.target_latitude, limits);
  return out;
}

// Plays `passes` passes of `config`'s drive with `truth`, one after another:
// pass k with the sensor seed config.sensor.seed + k (its own clutter,
// mover and noise), stamped from config.start_stamp + k * period_s. Hands
// every sample to `emit`, and the number of passes played so far to
// `after_pass`, when given.
inline void playPasses(const radar_sim::SimConfig& config, const std::vector<radar_geometry::Mounting>& truth,
                       int passes, double period_s, const std::function<void(const radar_sim::Sample&)>& emit,
                       const std::function<void(int)>& after_pass = nullptr)
{
  for (int k = 0; k < passes; ++k)
  {
    {
      radar_sim::SimConfig pass = config;
      pass.sensor.seed = config.sensor.seed + static_cast<uint32_t>(k);
      const radar_sim::Drive drive = radar_sim::makeDrive(pass, truth);
      radar_sim::playDrive(pass, drive, ros::Time(config.start_stamp + k * period_s),
                           [&](const radar_sim::Sample& s)
                           {
                             emit(s);
                             return true;
                           });
    }  // the pass's drive is gone when `after_pass` looks
    if (after_pass)
      after_pass(k + 1);
  }
}

// Feeds every radar frame of `s` with its chassis sample to the estimators
// of each set (one per radar of the drive, in its order).
inline void feed(const radar_sim::Sample& s, const std::vector<std::vector<radar_mounting::MountingEstimator>*>& sets)
{
  for (std::vector<radar_mounting::MountingEstimator>* set : sets)
    for (size_t i = 0; i < s.frames.size(); ++i)
      (*set)[i].addFrame(s.frames[i], s.chassis);
}

// Plays `config`'s drive with `truth` and feeds every radar's frames with the
// chassis sample of the same instant to an estimator calibrated as `calib`.
// `reported` receives per radar number the frames that reported the object.
inline std::vector<radar_mounting::MountingEstimator> runDrive(const radar_sim::SimConfig& config,
                                                               const std::vector<radar_geometry::Mounting>& truth,
                                                               const RadarCalibConfigSet& calib,
                                                               std::vector<int>* reported = nullptr)
{
  if (reported)
    reported->assign(6, 0);
  std::vector<radar_mounting::MountingEstimator> all = estimators(config, calib);
  playPasses(config, truth, 1, 0,
             [&](const radar_sim::Sample& s)
             {
               feed(s, {&all});
               for (size_t i = 0; reported && i < s.truths.size(); ++i)
                 if (s.truths[i].reported)
                   ++(*reported)[config.radars[i]];
             });
  return all;
}
}  // namespace sim_drive

#endif  // RADAR_MOUNTING_TEST_SIM_DRIVE_H
