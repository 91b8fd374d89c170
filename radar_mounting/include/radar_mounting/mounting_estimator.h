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
#include <deque>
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

// How much of the drive an estimator keeps. With every bound 0 it keeps
// every frame (drive_report: the estimate of the whole drive from all of
// it). With bounds (mounting_monitor) it keeps an even spread of the
// drive: of the frames that give the radial-speed fit detections (the
// vehicle moving) every k-th, and of those that give the object's fit
// candidates every m-th, k and m powers of two that double whenever the
// next frame would overstep a bound (every second frame kept is let go
// then); each frame's heading rate is taken as it comes in, from the
// frames within kHeadingRateWindowS of it. Memory and the cost of an
// estimate are then bounded whatever the drive's length, and every frame
// of the drive, old or new, weighs the same. Until a bound is reached the
// estimate equals the one from every frame, to the bit, when the frames
// come in the order of their stamps.
struct StoreLimits
{
  uint32_t radial_speed_frames = 0;  // frames kept for the radial-speed fit, at most
  uint32_t object_frames = 0;        // frames kept for the object's fit, at most
  uint32_t object_detections = 0;    // detections kept for the object's fit, over all its frames, at most
  bool bounded() const { return radial_speed_frames > 0; }
};

class MountingEstimator
{
public:
  // mounting_monitor's bounds: after about 100 s of a moving drive (20 Hz)
  // the radial-speed frames are thinned, after about 17 passes past the
  // object (120 frames each) the object's. With them an estimator's store of
  // frames and detections takes kLiveStoreBytes from its first frame on,
  // and all it holds between two estimates (the store, the frames of its
  // heading-rate window and a frame's candidates, for frames of up to
  // 10,000 targets) stays within kLiveBudgetBytes.
  static const StoreLimits kLiveLimits;
  static const size_t kLiveStoreBytes;
  static const size_t kLiveBudgetBytes;

  // Radar `radar` calibrated as `calib` (the calibration reader's entry:
  // angles in radians); the surveyed object at `target_longitude`,
  // `target_latitude` (degrees), when `has_object`; bounded by `limits`
  // (every bound 0 or all above 0).
  MountingEstimator(int radar, const RadarCalibConfig& calib, bool has_object, double target_longitude,
                    double target_latitude, const StoreLimits& limits = StoreLimits());

  // Adds one radar frame with its paired chassis sample, read as the gate
  // reads them: an even spread of at most kRadialSpeedDetections of its
  // detections for the radial-speed fit, and every detection within reach of
  // where the site and the pose put the object (the calibration's yaw off by
  // up to 10 degrees, its position by up to 3 m) for the object's fit; so
  // the memory a frame takes is bounded. A frame whose arrays are shorter
  // than target_count is left out, as the gate drops it; false then.
  bool addFrame(const radar_msgs::RadarTarget& radar, const radar_msgs::ChassisMsg& chassis);

  // The estimate from the frames kept (every frame added so far, unless
  // bounded); the same frames in the same order give the same estimate, to
  // the bit.
  MountingEstimate estimate() const;

  // Per frame kept, its heading rate (rad/s, counter-clockwise): the slope
  // of a straight line through the unwrapped headings of the frames within
  // kHeadingRateWindowS of it.
  std::vector<double> headingRates() const;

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
  // object. Bounded: its heading rate (rad/s; NaN until the frames within
  // kHeadingRateWindowS after it are in), its number among the frames
  // added, and among the frames that gave each fit detections.
  struct Frame
  {
    double t, speed, heading, longitude, latitude;
    size_t first, end;
    size_t candidates_first, candidates_end;
    double heading_rate;
    uint64_t index, radial_index, object_index;
  };
  // Detections a frame gives the radial-speed fit, at most.
  static constexpr uint32_t kRadialSpeedDetections = 32;

  int radar;
  RadarCalibConfig calib;
  bool has_object;
  double target_longitude, target_latitude;
  StoreLimits limits;
  std::vector<Frame> frames;  // in the order they were added
  std::vector<Detection> detections;
  std::vector<Detection> candidates;
  ros::Time newest_stamp;
  std::string frame_id;
  uint64_t added = 0;  // frames added

private:
  // A frame's heading (radians counter-clockwise from east, unwrapped
  // against the frame before it in time) at its time (s since the first
  // frame added), for the heading rates of a bounded estimator.
  struct Heading
  {
    double t, angle;
    uint64_t index;
    bool done;  // its heading rate is taken
  };
  void addHeading(double t, double heading, uint64_t index);
  void takeRate(std::deque<Heading>::iterator at);
  double windowRate(std::deque<Heading>::const_iterator at) const;
  void thin(bool radial);

  // In time order, the frames whose heading rate is not yet taken and those
  // around them: a second of frames, at most kMaxHeadingFrames.
  std::deque<Heading> recent;
  static constexpr size_t kMaxHeadingFrames = 4096;
  double first_t = 0;
  uint64_t radial_added = 0, object_added = 0;  // frames that gave each fit detections
  uint64_t radial_stride = 1, object_stride = 1;
  uint32_t radial_kept = 0, object_kept = 0;  // frames kept for each fit
  std::vector<Detection> frame_candidates;    // a frame's, before they are kept
};

// The reason every estimate gives for its roll.
extern const char kRollNotEstimated[];

// Half-width of the window of chassis samples whose headings give a frame's
// heading rate, s.
constexpr double kHeadingRateWindowS = 0.5;
}  // namespace radar_mounting

#endif  // RADAR_MOUNTING_MOUNTING_ESTIMATOR_H
