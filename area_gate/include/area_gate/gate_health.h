// The gate's health for /diagnostics: the frame handler records what comes in
// (GateHealth, no ROS connection), a 1 s wall-clock timer on the node's own
// callback queue reports it through diagnostic_updater (GateDiagnostics).
// The rate and pairing offset checks are the gate's own rather than
// diagnostic_updater's FrequencyStatus and TimeStampStatus: both read ROS
// time (a stopped simulated clock would stop the rate and hide the silence),
// FrequencyStatus calls no frames an error where the gate warns, and
// TimeStampStatus measures a stamp against the clock, not a radar stamp
// against its chassis sample's.
#ifndef AREA_GATE_GATE_HEALTH_H
#define AREA_GATE_GATE_HEALTH_H

#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <diagnostic_updater/diagnostic_updater.h>
#include <ros/ros.h>

#include <radar_check_msgs/Verdict.h>

#include "area_gate/frame_pairing.h"

// Radar frames lost before the gate's pairing: roscpp numbers each
// publisher's messages of a topic with header.seq (0, 1, 2, ...), so a gap in
// one publisher's numbers is frames dropped on the way (the publisher's queue
// or the gate's subscription queue full, e.g. after a host stall). A number
// not after the publisher's last one is a publisher that started again (or
// a bag played again): no loss. A publisher's first frame counts nothing
// lost, whatever its number.
class SeqGaps
{
public:
  // A frame numbered `seq` came from `publisher` (its caller id).
  void record(const std::string& publisher, uint32_t seq);

  uint64_t lost = 0;  // frames missing from the publishers' numbering

private:
  std::unordered_map<std::string, uint32_t> last_seq_;  // by publisher
};

class GateHealth
{
public:
  // Levels as diagnostic_msgs/DiagnosticStatus numbers them.
  enum Level
  {
    kOk = 0,
    kWarn = 1,
    kError = 2
  };

  // A verdict older than this, or no radar frame within it, is a warning, s.
  static constexpr double kQuietS = 1.0;
  // Largest radar stamp minus chassis stamp of a sound pairing, s.
  static constexpr double kMaxPairingOffsetS = 0.05;

  static const char* const kNoChassis;
  static const char* const kNoRadar;

  struct Report
  {
    int level = kWarn;
    std::string message;
    std::vector<std::pair<std::string, std::string>> values;  // key, value
    bool starts_unpaired = false;                             // radar frames just began to go unpaired
  };

  // A radar frame arrived at wall time `now_s` (before pairing).
  void recordRadarFrame(double now_s);
  // The same, numbered `seq` by `publisher`: counts gaps in the numbering
  // too (seq_gaps).
  void recordRadarFrame(double now_s, const std::string& publisher, uint32_t seq);
  // The frame handler's verdict on a pair, at wall time `now_s`.
  void recordVerdict(const radar_check_msgs::Verdict& verdict, double now_s);
  // The state at wall time `now_s`: OK after a pass, ERROR after a fail, WARN
  // when no verdict came within kQuietS or its pairing offset is too large;
  // ERROR whatever else while there are setup_problems. The values include
  // the pairing's frame counts `counts` and the frames lost before it
  // (seq_gaps).
  Report report(double now_s, const FrameCounts& counts = FrameCounts());

  // Drops the radar arrivals older than kQuietS before `now_s`.
  void forget(double now_s);
  // Radar stamp minus chassis stamp of a verdict, s.
  static double pairingOffset(const radar_check_msgs::Verdict& verdict);

  bool has_verdict = false;
  radar_check_msgs::Verdict last_verdict;
  double last_verdict_s = 0;
  std::deque<double> radar_frame_s;  // arrivals within kQuietS of the newest
  bool unpaired = false;             // the last report said kNoChassis
  SeqGaps seq_gaps;                  // frames lost before the pairing
  // What makes every verdict meaningless from start-up on (an unusable check
  // area, the identity mounting for want of a calibration entry), one line
  // each; reported under "setup problems".
  std::vector<std::string> setup_problems;
};

// The diagnostics task "Radar_point_<n>" on /diagnostics, published every
// second by a wall-clock timer on the node's own queue (a stopped or
// simulated clock does not stop it).
class GateDiagnostics
{
public:
  // `counts` (the pairing's) is read at every report.
  GateDiagnostics(ros::NodeHandle nh, ros::NodeHandle pnh, const std::string& task_name, GateHealth& health,
                  const FrameCounts& counts);

  diagnostic_updater::Updater updater;
  ros::WallTimer timer;

private:
  void fill(diagnostic_updater::DiagnosticStatusWrapper& status);
  GateHealth& health;
  const FrameCounts& counts;
};

#endif  // AREA_GATE_GATE_HEALTH_H
