// Simulated drives for the mounting tests: the simulator's demo drive (north
// past the object 3 m to its right, 12 s, its default noise, clutter and one
// mover) with true mountings that differ from the example calibration, each
// radar's frames fed with their chassis samples to an estimator, in this
// process.
#ifndef RADAR_MOUNTING_TEST_SIM_DRIVE_H
#define RADAR_MOUNTING_TEST_SIM_DRIVE_H

#include <cmath>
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
  std::vector<radar_mounting::MountingEstimator> estimators;
  for (int radar : config.radars)
    estimators.emplace_back(radar, calib[radar], true, config.drive.target_longitude, config.drive.target_latitude);
  const radar_sim::Drive drive = radar_sim::makeDrive(config, truth);
  radar_sim::playDrive(config, drive, ros::Time(config.start_stamp),
                       [&](const radar_sim::Sample& s)
                       {
                         for (size_t i = 0; i < s.frames.size(); ++i)
                         {
                           estimators[i].addFrame(s.frames[i], s.chassis);
                           if (reported && s.truths[i].reported)
                             ++(*reported)[config.radars[i]];
                         }
                         return true;
                       });
  return estimators;
}
}  // namespace sim_drive

#endif  // RADAR_MOUNTING_TEST_SIM_DRIVE_H
