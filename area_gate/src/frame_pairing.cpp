// The stamp guard and the synchroniser behind it.
#include "area_gate/frame_pairing.h"

#include <utility>

#include <ros/console.h>

namespace
{
const uint32_t kNsecPerSec = 1000000000u;
const char* const kStreamNames[2] = {"radar frame", "chassis sample"};

int64_t distanceNs(int64_t a, int64_t b) { return a > b ? a - b : b - a; }
}  // namespace

constexpr int64_t StampGuard::kMaxGapNs;
constexpr int64_t StampGuard::kMaxPauseNs;
constexpr int StampGuard::kJumpFrames;
constexpr int64_t StampGuard::kMaxSkewNs;
constexpr uint32_t FramePairing::kSyncQueue;
constexpr size_t FramePairing::kMaxAhead;
constexpr size_t FramePairing::kMaxHeld;

StampGuard::Decision StampGuard::check(Stream stream, const ros::Time& stamp)
{
  // A stamp as it came off the wire: ros::Time arithmetic on it could throw.
  if (stamp.nsec >= kNsecPerSec)
    return Decision::kDropNotNormalised;
  const int64_t ns = static_cast<int64_t>(stamp.sec) * kNsecPerSec + stamp.nsec;
  StreamState& own = streams[stream];
  StreamState& other = streams[1 - stream];

  const bool near_own = own.has_last && (distanceNs(ns, own.last_ns) <= kMaxGapNs ||
                                         (ns > own.last_ns && ns - own.last_ns <= kMaxPauseNs));
  const bool near_other = other.has_last && distanceNs(ns, other.last_ns) <= kMaxGapNs;
  const bool skew_ok = !other.has_last || distanceNs(ns, other.last_ns) <= kMaxSkewNs;
  const bool first = !own.has_last && !other.has_last;
  if (first || ((near_own || near_other) && skew_ok))
  {
    own.has_last = true;
    own.last_ns = ns;
    own.run = 0;
    return Decision::kAccept;
  }

  own.run = own.run > 0 && distanceNs(ns, own.run_last_ns) <= kMaxGapNs ? own.run + 1 : 1;
  own.run_last_ns = ns;
  if (own.run < kJumpFrames)
    return Decision::kDropFar;
  own.has_last = true;
  own.last_ns = ns;
  own.run = 0;
  other.has_last = false;
  return Decision::kAcceptJump;
}

const char* StampGuard::describe(Decision decision)
{
  switch (decision)
  {
    case Decision::kAccept:
      return "accepted";
    case Decision::kAcceptJump:
      return "accepted as the stream's new time";
    case Decision::kDropNotNormalised:
      return "its nanoseconds are not below 1e9";
    case Decision::kDropFar:
      return "it lies far from the recent stamps of both streams";
  }
  return "";
}

FramePairing::FramePairing(Handler handler) : handler(std::move(handler)) { startSync(); }

void FramePairing::addRadar(const ros::MessageEvent<radar_msgs::RadarTarget const>& frame)
{
  if (!admit(StampGuard::kRadar, frame.getConstMessage()->header))
    return;
  const ros::Time& stamp = frame.getConstMessage()->header.stamp;
  if (!has_radar || newest_radar < stamp)
  {
    has_radar = true;
    newest_radar = stamp;
    while (!ahead.empty() && ahead.front() <= newest_radar)
      ahead.pop_front();
  }
  // The samples it lets in go first: the frame's partner may be among them.
  releaseChassis();
  sync->add<0>(frame);
}

void FramePairing::addChassis(const ros::MessageEvent<radar_msgs::ChassisMsg const>& sample)
{
  if (!admit(StampGuard::kChassis, sample.getConstMessage()->header))
    return;
  held.push_back(sample);
  if (held.size() > kMaxHeld)
    held.pop_front();
  releaseChassis();
}

void FramePairing::releaseChassis()
{
  while (!held.empty() && ahead.size() < kMaxAhead)
  {
    const ros::MessageEvent<radar_msgs::ChassisMsg const> sample = held.front();
    held.pop_front();
    const ros::Time& stamp = sample.getConstMessage()->header.stamp;
    if (!has_radar || newest_radar < stamp)
      ahead.push_back(stamp);
    sync->add<1>(sample);
  }
}

bool FramePairing::admit(StampGuard::Stream stream, const std_msgs::Header& header)
{
  const StampGuard::Decision decision = guard.check(stream, header.stamp);
  switch (decision)
  {
    case StampGuard::Decision::kAccept:
      return true;
    case StampGuard::Decision::kAcceptJump:
      ROS_WARN_STREAM("the " << kStreamNames[stream] << " stamps jumped: " << StampGuard::kJumpFrames
                             << " in a row lie far from the recent stamps; pairing starts again at " << header.stamp
                             << " s");
      startSync();
      return true;
    default:
      ROS_WARN_STREAM_THROTTLE(1.0, "dropped " << kStreamNames[stream] << " " << header.seq << " stamped "
                                               << header.stamp.sec << " s " << header.stamp.nsec
                                               << " ns: " << StampGuard::describe(decision));
      return false;
  }
}

void FramePairing::startSync()
{
  // Samples waiting or counted here belong to the time the streams left.
  has_radar = false;
  ahead.clear();
  held.clear();
  sync.reset(new Sync(SyncPolicy(kSyncQueue)));
  sync->registerCallback(&FramePairing::onPair, this);
}

void FramePairing::onPair(const radar_msgs::RadarTarget::ConstPtr& radar,
                          const radar_msgs::ChassisMsg::ConstPtr& chassis)
{
  handler(radar, chassis);
}
