// The live mounting monitor: for each radar given, the gate's own pairing of
// Radar_point_<n> with /Chassis_RTK feeds a mounting estimator bounded by
// MountingEstimator::kLiveLimits (an even spread of the drive in fixed
// memory, however long the drive); every publish_period the estimates go out
// on mounting_<n> (radar_check_msgs/Mounting) and on /diagnostics (task
// "mounting_<n>"), and when the drive ends (/radar_sim/drive_end) the table
// is printed and the node shuts ROS down.
#ifndef RADAR_MOUNTING_MOUNTING_MONITOR_H
#define RADAR_MOUNTING_MOUNTING_MONITOR_H

#include <memory>
#include <string>
#include <vector>

#include <diagnostic_updater/diagnostic_updater.h>
#include <message_filters/subscriber.h>
#include <ros/ros.h>
#include <std_msgs/Time.h>

#include "area_gate/frame_pairing.h"
#include "radar_mounting/mounting_estimator.h"

namespace radar_mounting
{
// The monitor's private parameters, at their defaults.
struct MonitorConfig
{
  std::vector<int> radars{0};
  std::string calib_file_path;                       // empty: area_gate's example calibration
  double target_longitude = 0, target_latitude = 0;  // the surveyed object, degrees
  double publish_period = 1.0;                       // wall s between estimates
  double end_wait = 2.0;                             // wall s after the drive's end to wait for its last frames
};

class Mounting_Monitor
{
public:
  // Reads the parameters through `pnh` and wires the topics through `nh`;
  // `exit_status` is 1 when a parameter or the calibration is unusable (then
  // nothing is wired).
  Mounting_Monitor(ros::NodeHandle nh, ros::NodeHandle pnh);

  // Publishes every radar's estimate and updates /diagnostics.
  void publish();
  // Prints the table of the estimates from every frame so far, once.
  void print();

  int exit_status = 0;
  MonitorConfig config;

private:
  struct Radar
  {
    std::unique_ptr<MountingEstimator> estimator;
    std::unique_ptr<FramePairing> pairing;
    std::unique_ptr<message_filters::Subscriber<radar_msgs::RadarTarget>> frames;
    ros::Publisher publisher;
    MountingEstimate last;
  };
  bool readConfig(ros::NodeHandle& pnh);
  void onDriveEnd(const std_msgs::Time& end);
  void finishWhenIn();
  void finish();

  ros::NodeHandle nh;
  std::vector<std::unique_ptr<Radar>> radars;
  std::unique_ptr<message_filters::Subscriber<radar_msgs::ChassisMsg>> chassis;
  ros::Subscriber drive_end;
  std::unique_ptr<diagnostic_updater::Updater> updater;
  ros::WallTimer publish_timer, end_timer;
  bool ended = false, printed = false;
  ros::Time end;
};
}  // namespace radar_mounting

#endif  // RADAR_MOUNTING_MOUNTING_MONITOR_H
