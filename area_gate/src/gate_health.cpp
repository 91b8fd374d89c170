// The gate's health: what it records and reports, and its diagnostics task.
#include "area_gate/gate_health.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <radar_names/topics.h>

// Keeps a sliding window of radar frame times and the latest verdict, and turns them into a status
// level, a message and a list of values. A wall timer forces the diagnostics task once per kQuietS
// seconds, and the task asks for a report and passes it on. Recorded times must come from the
// clock the report is asked with, which for the task is wall time. Asking for a report changes
// state: it drops old frames and updates the unpaired flag.
constexpr double GateHealth::kQuietS;
// text() takes its argument by reference, so before C++17 this constant needs a definition outside
// the class.
constexpr double GateHealth::kMaxPairingOffsetS;
const char* const GateHealth::kNoChassis = "radar frames but no chassis samples";
const char* const GateHealth::kNoRadar = "no radar frames";

namespace
{
// Streams with default formatting, so floating point values keep six significant digits:
// 0.123456789 becomes 0.123457.
template <typename T>
std::string text(const T& value)
{
  std::ostringstream out;
  out << value;
  return out.str();
}
}  // namespace

void SeqGaps::record(const std::string& publisher, uint32_t seq)
{
  const auto found = last_seq_.find(publisher);
  if (found == last_seq_.end())
  {
    last_seq_.emplace(publisher, seq);
    return;
  }
  // Only a forward jump counts as loss: 7 after 4 adds 2, for 5 and 6. A repeated or smaller
  // number, as after a publisher restart, adds nothing and becomes the new base.
  if (seq > found->second)
    lost += seq - found->second - 1;
  found->second = seq;
}

void GateHealth::recordRadarFrame(double now_s, const std::string& publisher, uint32_t seq)
{
  recordRadarFrame(now_s);
  seq_gaps.record(publisher, seq);
}

void GateHealth::recordRadarFrame(double now_s)
{
  forget(now_s);
  radar_frame_s.push_back(now_s);
}

void GateHealth::forget(double now_s)
{
  // Stops at the first frame young enough, so times must be recorded in rising order. A frame
  // exactly kQuietS old stays.
  while (!radar_frame_s.empty() && radar_frame_s.front() < now_s - kQuietS)
    radar_frame_s.pop_front();
}

void GateHealth::recordVerdict(const radar_check_msgs::Verdict& verdict, double now_s)
{
  has_verdict = true;
  last_verdict = verdict;
  // The age of a verdict is measured from this time, not from the stamps inside the message.
  last_verdict_s = now_s;
}

double GateHealth::pairingOffset(const radar_check_msgs::Verdict& verdict)
{
  // The signed casts let a frame older than its chassis sample give a negative offset: 10.00 s
  // against 10.03 s gives -0.03 s. Subtracting whole nanoseconds first keeps digits that a double
  // of epoch seconds would lose.
  return static_cast<double>(static_cast<int64_t>(verdict.header.stamp.toNSec()) -
                             static_cast<int64_t>(verdict.chassis_stamp.toNSec())) *
         1e-9;
}

GateHealth::Report GateHealth::report(double now_s, const FrameCounts& counts)
{
  forget(now_s);
  Report r;
  const bool recent = has_verdict && now_s - last_verdict_s <= kQuietS;
  const double offset = has_verdict ? pairingOffset(last_verdict) : 0.0;
  if (recent)
  {
    r.level = last_verdict.passed ? kOk : kError;
    r.message = last_verdict.passed ? "pass" : "fail";
    if (std::fabs(offset) > kMaxPairingOffsetS)
    {
      // Raises a pass to a warning but leaves a fail at error.
      r.level = std::max<int>(r.level, kWarn);
      r.message += "; pairing offset " + text(offset) + " s exceeds " + text(kMaxPairingOffsetS) + " s";
    }
  }
  else
    r.message = radar_frame_s.empty() ? kNoRadar : kNoChassis;
  std::string problems;
  for (const std::string& p : setup_problems)
    problems += (problems.empty() ? "" : "; ") + p;
  if (!problems.empty())
  {
    // Setup problems override even a passing verdict; the earlier message stays behind the prefix.
    r.level = kError;
    r.message = "setup problems; " + r.message;
  }
  const bool now_unpaired = !recent && !radar_frame_s.empty();
  // True only in the first report of an unpaired spell, so the warning in fill() is logged once
  // per spell. A recent verdict or an empty frame window ends the spell.
  r.starts_unpaired = now_unpaired && !unpaired;
  unpaired = now_unpaired;

  const radar_check_msgs::Verdict& v = last_verdict;
  const std::string none = "none";
  r.values = {
      {"last seq", has_verdict ? text(v.seq) : none},
      {"kept", has_verdict ? text(v.kept) : none},
      {"area_x", has_verdict ? text(v.area_x) + " m" : none},
      {"window", has_verdict ? text(v.window_kept) + " of " + text(v.window_length) + " frames kept a target, " +
                                   text(v.window_needed) + " needed"
                             : none},
      {"pairing offset", has_verdict ? text(offset) + " s" : none},
      {"frames per second", text(static_cast<double>(radar_frame_s.size()) / kQuietS)},
      {"frames received", text(counts.received)},
      {"frames judged", text(counts.judged)},
      {"frames lost", text(counts.lost())},
      {"lost: far stamp", text(counts.far_stamp)},
      {"lost: out of line", text(counts.out_of_line)},
      {"lost: waiting room full", text(counts.waiting_room_full)},
      {"lost: no sample within max_pair_offset", text(counts.no_sample)},
      {"lost: short arrays", text(counts.short_arrays)},
      {"lost before the gate: seq gaps", text(seq_gaps.lost)},
      {"setup problems", problems.empty() ? none : problems},
  };
  return r;
}

GateDiagnostics::GateDiagnostics(ros::NodeHandle nh, ros::NodeHandle pnh, const std::string& task_name,
                                 GateHealth& health, const FrameCounts& counts)
  : updater(nh, pnh), health(health), counts(counts)
{
  updater.setHardwareID(task_name);
  updater.add(task_name, this, &GateDiagnostics::fill);
  // The timer and the task both hold this object's address, so it must stay in place while they
  // exist. A wall timer also fires when simulated time stands still.
  timer = nh.createWallTimer(ros::WallDuration(GateHealth::kQuietS),
                             [this](const ros::WallTimerEvent&) { updater.force_update(); });
}

void GateDiagnostics::fill(diagnostic_updater::DiagnosticStatusWrapper& status)
{
  const GateHealth::Report r = health.report(ros::WallTime::now().toSec(), counts);
  if (r.starts_unpaired)
    ROS_WARN_STREAM(status.name << ": " << GateHealth::kNoChassis << " on " << radar_names::kChassisTopic
                                << " in the last " << GateHealth::kQuietS << " s");
  status.summary(static_cast<unsigned char>(r.level), r.message);
  for (const auto& kv : r.values)
    status.add(kv.first, kv.second);
}
