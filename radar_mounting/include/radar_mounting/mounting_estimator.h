// The mounting estimator of one radar, without ROS communication: from the
// radar's frames, each paired with its chassis sample, it estimates how the
// radar is really mounted. The yaw comes from the radial speeds of the
// stationary detections (a standing target at direction u of the radar frame
// shows -v . u, with v the radar's own velocity from the vehicle's speed, its
// heading rate and the mounting's lever arm); the position (x, y), the pitch
// and a second yaw from the surveyed object's detections against where the
// site and the vehicle's pose put it. Moving targets and wrong detections are
// outliers that a Tukey M-estimator weighs out.
#ifndef RADAR_MOUNTING_MOUNTING_ESTIMATOR_H
#define RADAR_MOUNTING_MOUNTING_ESTIMATOR_H

#include <cstdint>
#include <string>
#include <vector>

#include <ros/time.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

#include "area_gate/radar_calib_config.h"

namespace radar_mounting
{
// One radar's estimate beside its calibration. Angles in degrees, positions
// in metres, in the vehicle frame of the calibration file (x ahead, y left).
// A figure the drive does not make observable is NaN, with its reason in
// not_observable ("position: the object was never in view").
struct MountingEstimate
{
  int radar = 0;
  ros::Time newest_stamp;  // of the newest frame added
  std::string frame_id;    // of the radar frames

  double yaw_deg, yaw_se_deg;                  // both yaw estimates combined
  double yaw_doppler_deg, yaw_doppler_se_deg;  // from the stationary detections' radial speeds
  double yaw_object_deg, yaw_object_se_deg;    // from the surveyed object
  double pitch_deg, pitch_se_deg;              // from the object's height against its range
  double x_m, x_se_m, y_m, y_se_m;             // from the surveyed object
  double speed_scale, speed_scale_se;          // radial speed seen / expected: 1 when units and sign agree

  double calib_yaw_deg = 0, calib_pitch_deg = 0, calib_roll_deg = 0;
  double calib_x_m = 0, calib_y_m = 0, calib_z_m = 0;

  uint32_t frames = 0;              // frames added
  uint32_t doppler_detections = 0;  // stationary detections behind yaw_doppler_deg
  uint32_t object_detections = 0;   // object detections behind the position, pitch and yaw_object_deg
  std::vector<std::string> not_observable;

  MountingEstimate();
  // The estimate minus the calibration's value (yaw in (-180, 180]); NaN
  // where the estimate is.
  double yawDifference() const;
  double pitchDifference() const { return pitch_deg - calib_pitch_deg; }
  double xDifference() const { return x_m - calib_x_m; }
  double yDifference() const { return y_m - calib_y_m; }
  // The largest angle difference that is observable (0 when none is), deg.
  double largestAngleDifference() const;
};

// The radial-speed residual of one stationary detection (measured minus
// what a standing target shows), with the calibration's mounting and with
// the estimated one.
struct DopplerResidual
{
  double azimuth_deg;  // in the radar frame, counter-clockwise from its x axis
  double before;       // m/s, with the calibration
  double after;        // m/s, with the estimate
};

class MountingEstimator
{
public:
  // Radar `radar` calibrated as `calib` (the calibration reader's entry:
  // angles in radians); the surveyed object at `target_longitude`,
  // `target_latitude` (degrees), when `has_object`.
  MountingEstimator(int radar, const RadarCalibConfig& calib, bool has_object, double target_longitude,
                    double target_latitude);

  // Adds one radar frame with its paired chassis sample, read as the gate
  // reads them: an even spread of at most kRadialSpeedDetections of its
  // detections for the radial-speed fit, and every detection within reach of
  // where the site and the pose put the object (the calibration's yaw off by
  // up to 10 degrees, its position by up to 3 m) for the object's fit; so
  // the memory a frame takes is bounded. A frame whose arrays are shorter
  // than target_count is left out, as the gate drops it; false then.
  bool addFrame(const radar_msgs::RadarTarget& radar, const radar_msgs::ChassisMsg& chassis);

  // The estimate from every frame added so far; the same frames in the same
  // order give the same estimate, to the bit.
  MountingEstimate estimate() const;

  // The radial-speed residuals of the detections `estimate` took as
  // stationary, before and after the correction (an even spread of at most
  // 3,000 of them).
  std::vector<DopplerResidual> residuals(const MountingEstimate& estimate) const;

  // A detection in the radar frame: position (m), radial speed (m/s).
  struct Detection
  {
    float x, y, z, radial_velocity;
  };
  // One frame: time (s, from the radar stamp), the paired sample's ground
  // speed (m/s, as the gate computes it), compass heading (degrees) and
  // position, its detections [first, end) of `detections` for the radial
  // speeds and [candidates_first, candidates_end) of `candidates` for the
  // object.
  struct Frame
  {
    double t, speed, heading, longitude, latitude;
    size_t first, end;
    size_t candidates_first, candidates_end;
  };
  // Detections a frame gives the radial-speed fit, at most.
  static constexpr uint32_t kRadialSpeedDetections = 32;

  int radar;
  RadarCalibConfig calib;
  bool has_object;
  double target_longitude, target_latitude;
  std::vector<Frame> frames;
  std::vector<Detection> detections;
  std::vector<Detection> candidates;
  ros::Time newest_stamp;
  std::string frame_id;
};

// The reason every estimate gives for its roll.
extern const char kRollNotEstimated[];

// Half-width of the window of chassis samples whose headings give a frame's
// heading rate, s.
constexpr double kHeadingRateWindowS = 0.5;
}  // namespace radar_mounting

#endif  // RADAR_MOUNTING_MOUNTING_ESTIMATOR_H
