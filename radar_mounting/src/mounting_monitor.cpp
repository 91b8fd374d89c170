// The live mounting monitor's wiring, publishing and end of drive.
#include "radar_mounting/mounting_monitor.h"

#include <iostream>

#include <radar_names/radar_list.h>
#include <radar_names/topics.h>
#include <ros/package.h>

#include "area_gate/pairing_log.h"
#include "area_gate/radar_calib_config.h"
#include "radar_mounting/mounting_table.h"

namespace radar_mounting
{
// Setup stops at the first failed step with exit_status set to 1, before anything is subscribed,
// advertised or timed. The object then exists but stays idle with no radars, so its owner has to
// look at exit_status after construction.
Mounting_Monitor::Mounting_Monitor(ros::NodeHandle nh_, ros::NodeHandle pnh) : nh(nh_)
{
  if (!readConfig(pnh))
  {
    exit_status = 1;
    return;
  }
  RadarCalibConfigSet calib = {};
  if (readRadarCalibrationConfig(config.calib_file_path.c_str(), &calib) != 0)
  {
    ROS_FATAL_STREAM("mounting_monitor: cannot read the calibration file " << config.calib_file_path);
    exit_status = 1;
    return;
  }
  std::fflush(stdout);
  updater.reset(new diagnostic_updater::Updater(nh, pnh));
  updater->setHardwareID("mounting_monitor");
  chassis.reset(new message_filters::Subscriber<radar_msgs::ChassisMsg>(nh, radar_names::kChassisTopic, 100));
  for (int n : config.radars)
  {
    // A missing entry only warns, unlike an unreadable file, which ends setup. The radar still
    // gets its estimator, topics and diagnostics.
    if (!calib[n].loaded)
      ROS_WARN_STREAM("mounting_monitor: radar " << n << ": no calibration entry Radar4D_" << n << " in \""
                                                 << config.calib_file_path << "\"; estimating against the identity");
    std::unique_ptr<Radar> r(new Radar);
    r->estimator.reset(new MountingEstimator(n, calib[n], true, config.target_longitude, config.target_latitude,
                                             MountingEstimator::kLiveLimits));
    // The raw pointer stays good when r moves into radars below, because moving a unique_ptr
    // leaves the object it owns where it is.
    MountingEstimator* estimator = r->estimator.get();
    r->pairing.reset(new FramePairing(
        [this, estimator](const radar_msgs::RadarTarget::ConstPtr& frame,
                          const radar_msgs::ChassisMsg::ConstPtr& sample)
        {
          // The frame goes in before the end check, so finishWhenIn() judges the radar with this
          // frame counted.
          estimator->addFrame(*frame, *sample);
          if (ended)
            finishWhenIn();
          return true;
        },
        PairingLimits(), pairingLog(PairingLimits())));
    r->frames.reset(new message_filters::Subscriber<radar_msgs::RadarTarget>(nh, radar_names::radarTopic(n), 100));
    r->frames->registerCallback(&FramePairing::addRadar, r->pairing.get());
    // The one chassis subscriber feeds the pairing of each radar, so a single chassis message
    // reaches all of them.
    chassis->registerCallback(&FramePairing::addChassis, r->pairing.get());
    r->publisher = nh.advertise<radar_check_msgs::Mounting>(radar_names::mountingTopic(n), 10);
    Radar* radar = r.get();
    // The task reads the stored estimate instead of computing one. publish() refreshes it just
    // before forcing the update, so status and message agree.
    updater->add(radar_names::mountingTopic(n),
                 [radar](diagnostic_updater::DiagnosticStatusWrapper& status)
                 {
                   std::string message;
                   const MountingEstimate& e = radar->last;
                   // The level first: it fills the message.
                   const int level = diagnosticLevel(e, message);
                   status.summary(static_cast<unsigned char>(level), message);
                   status.add("frames", e.frames);
                   status.add("yaw estimate deg", e.yaw_deg);
                   status.add("yaw difference deg", e.yawDifference());
                   status.add("pitch estimate deg", e.pitch_deg);
                   status.add("pitch difference deg", e.pitchDifference());
                   status.add("x difference m", e.xDifference());
                   status.add("y difference m", e.yDifference());
                   status.add("speed scale", e.speed_scale);
                 });
    radars.push_back(std::move(r));
  }
  drive_end = nh.subscribe<std_msgs::Time>(radar_names::kDriveEndTopic, 1,
                                           [this](const std_msgs::Time::ConstPtr& msg) { onDriveEnd(*msg); });
  // A wall timer keeps publishing at the set period even when simulated time is paused or runs at
  // another rate.
  publish_timer =
      nh.createWallTimer(ros::WallDuration(config.publish_period), [this](const ros::WallTimerEvent&) { publish(); });
}

bool Mounting_Monitor::readConfig(ros::NodeHandle& pnh)
{
  // The value stays an integer 0 when ~radars is not set, and parseRadars() then decides on that.
  XmlRpc::XmlRpcValue radars_param(0);
  pnh.getParam("radars", radars_param);
  std::string error;
  if (!radar_names::parseRadars(radars_param, config.radars, error))
  {
    ROS_FATAL_STREAM("mounting_monitor: parameter ~radars: " << error);
    return false;
  }
  // Each setting is passed as its own default, so an absent parameter leaves the value config
  // already holds.
  pnh.param("calib_file_path", config.calib_file_path, config.calib_file_path);
  if (config.calib_file_path.empty())
    config.calib_file_path = ros::package::getPath("area_gate") + "/config/radars.conf";
  pnh.param("target_longitude", config.target_longitude, config.target_longitude);
  pnh.param("target_latitude", config.target_latitude, config.target_latitude);
  pnh.param("publish_period", config.publish_period, config.publish_period);
  pnh.param("end_wait", config.end_wait, config.end_wait);
  // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, and a plain <= 0
  // test would let it through.
  if (!(config.publish_period > 0))
  {
    ROS_FATAL_STREAM("mounting_monitor: parameter ~publish_period must be above 0 s, not " << config.publish_period);
    return false;
  }
  // Zero is allowed here: the end timer is then due at once.
  if (!(config.end_wait >= 0))
  {
    ROS_FATAL_STREAM("mounting_monitor: parameter ~end_wait must be 0 or more s, not " << config.end_wait);
    return false;
  }
  return true;
}

void Mounting_Monitor::publish()
{
  for (std::unique_ptr<Radar>& r : radars)
  {
    // Stored in last first, because the diagnostics tasks run by force_update() below read it from
    // there.
    r->last = r->estimator->estimate();
    r->publisher.publish(mountingMessage(r->last));
  }
  updater->force_update();
}

void Mounting_Monitor::print()
{
  // The table goes out at most once, and not at all when setup failed and left no radars.
  if (printed || radars.empty())
    return;
  printed = true;
  std::vector<MountingEstimate> estimates;
  for (const std::unique_ptr<Radar>& r : radars)
    estimates.push_back(r->estimator->estimate());
  std::cout << mountingTable(estimates) << std::flush;
}

void Mounting_Monitor::onDriveEnd(const std_msgs::Time& msg)
{
  // Only the first end message counts; a repeat neither moves the end stamp nor restarts the wait.
  if (ended)
    return;
  // From here on each paired frame also calls finishWhenIn(), so the drive can finish before the
  // timer fires.
  ended = true;
  end = msg.data;
  // The synchroniser may hold a drive's last frame for good.
  end_timer = nh.createWallTimer(
      ros::WallDuration(config.end_wait), [this](const ros::WallTimerEvent&) { finish(); }, true);
  // The frames may all have arrived before the end message, in which case no later frame would
  // trigger the check.
  finishWhenIn();
}

// Finishes once each radar has a frame stamped at or after the end. With an end of 100.0 s, a
// radar whose newest stamp is 99.9 s holds it back, and one at 100.0 s does not. A radar that has
// added no frames also holds it back, leaving the end to the timer.
void Mounting_Monitor::finishWhenIn()
{
  for (const std::unique_ptr<Radar>& r : radars)
    if (r->estimator->added == 0 || r->estimator->newest_stamp < end)
      return;
  finish();
}

void Mounting_Monitor::finish()
{
  // Both the timer and a late frame can lead here; whichever comes second does nothing.
  if (printed)
    return;
  // A last publish brings messages and diagnostics up to the final frames. It has to precede the
  // shutdown, after which nothing more is sent.
  publish();
  print();
  ros::shutdown();
}
}  // namespace radar_mounting
