// The board tests' feed: one state per radar.
#include "feed_publisher.h"

#include <diagnostic_msgs/DiagnosticArray.h>
#include <radar_check_msgs/Mounting.h>
#include <radar_check_msgs/Verdict.h>

namespace board_test
{
// Publishes messages ten times a second from its own thread so that radars 0 to 5 each settle in
// the state listed at their index. Radar 3 gets a topic but no message, and radar 4 a single
// verdict that has to age before the board calls it STALE; until then it shows PASS. The
// constructor starts the thread and the destructor stops it.
const char* const kExpectedStates[6] = {"PASS", "FAIL", "WAIT", "NO DATA", "STALE", "SETUP"};
const char kSetupProblems[] = "calibration file has no entry Radar4D_5";

namespace
{
// window_needed is fixed at 3, so an unpassed verdict reads as FAIL with a window of 5 and as WAIT
// with one of 1.
radar_check_msgs::Verdict verdict(int radar, uint32_t seq, bool passed, int window_length)
{
  radar_check_msgs::Verdict v;
  v.header.stamp = ros::Time::now();
  v.radar_topic = "Radar_point_" + std::to_string(radar);
  v.seq = seq;
  v.area_x = 40;
  v.window_length = window_length;
  v.window_needed = 3;
  v.window_kept = passed ? 3 : 0;
  v.passed = passed;
  return v;
}

diagnostic_msgs::DiagnosticStatus status(int radar, const std::vector<std::pair<std::string, std::string>>& values)
{
  diagnostic_msgs::DiagnosticStatus s;
  s.name = "show_RadarTargets: Radar_point_" + std::to_string(radar);
  s.hardware_id = "Radar_point_" + std::to_string(radar);
  for (const auto& kv : values)
  {
    diagnostic_msgs::KeyValue k;
    k.key = kv.first;
    k.value = kv.second;
    s.values.push_back(k);
  }
  return s;
}
}  // namespace

FeedPublisher::FeedPublisher(ros::NodeHandle nh)
{
  // Only radar 4's topic is latched: its one verdict still reaches a subscriber that connects
  // later.
  for (int n = 0; n < 6; ++n)
    verdicts_.push_back(nh.advertise<radar_check_msgs::Verdict>("/verdict_" + std::to_string(n), 10, n == 4));
  diagnostics_ = nh.advertise<diagnostic_msgs::DiagnosticArray>("/diagnostics", 10);
  mounting_ = nh.advertise<radar_check_msgs::Mounting>("/mounting_0", 10);
  verdicts_[4].publish(verdict(4, 0, true, 5));
  thread_ = std::thread(
      [this]
      {
        radar_check_msgs::Mounting m;
        m.radar = 0;
        // 1.5 against 1.0 and 0.25 against 0 should show as "yaw +0.50° pitch +0.25°".
        m.yaw_deg = 1.5;
        m.calib_yaw_deg = 1.0;
        m.pitch_deg = 0.25;
        m.calib_pitch_deg = 0.0;
        // Paced by the wall clock, so simulated time does not slow or stop the feed.
        ros::WallRate rate(10.0);
        for (uint32_t seq = 1; running_; ++seq, rate.sleep())
        {
          verdicts_[0].publish(verdict(0, seq, true, 5));
          verdicts_[1].publish(verdict(1, seq, false, 5));
          verdicts_[2].publish(verdict(2, seq, false, 1));
          // A passed verdict on purpose: together with the status below it checks that SETUP
          // outranks PASS.
          verdicts_[5].publish(verdict(5, seq, true, 5));
          diagnostic_msgs::DiagnosticArray a;
          a.status.push_back(status(0, {{"frames per second", "10"},
                                        {"pairing offset", "0.004 s"},
                                        {"frames lost", "7"},
                                        {"setup problems", "none"}}));
          // No "frames lost" here, so that column shows "-" for radar 1.
          a.status.push_back(status(1, {{"frames per second", "10"}, {"pairing offset", "0 s"}}));
          a.status.push_back(status(5, {{"setup problems", kSetupProblems}}));
          diagnostics_.publish(a);
          mounting_.publish(m);
        }
      });
}

FeedPublisher::~FeedPublisher()
{
  // The flag comes first, or join() would wait for ever; the thread sees it after at most about
  // one period. The join is needed because the thread uses this object's members, and destroying a
  // joinable std::thread ends the program.
  running_ = false;
  thread_.join();
}
}  // namespace board_test
