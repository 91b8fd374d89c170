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
constexpr size_t FramePairing::kMaxHeldSamples;
constexpr size_t FramePairing::kMaxHeldFrames;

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

void FramePairing::addRadar(const FrameEvent& frame)
{
  if (admit(StampGuard::kRadar, frame.getConstMessage()->header))
    arrive<StampGuard::kRadar>(frame, held_frames, kMaxHeldFrames);
}

void FramePairing::addChassis(const SampleEvent& sample)
{
  if (admit(StampGuard::kChassis, sample.getConstMessage()->header))
    arrive<StampGuard::kChassis>(sample, held_samples, kMaxHeldSamples);
}

template <int S, typename Event>
void FramePairing::arrive(const Event& event, std::deque<Event>& held, size_t max_held)
{
  const ros::Time& stamp = event.getConstMessage()->header.stamp;
  Pace& own = pace[S];
  Pace& other = pace[1 - S];
  if (!own.has_newest || own.newest < stamp)
  {
    own.has_newest = true;
    own.newest = stamp;
    while (!other.ahead.empty() && other.ahead.front() <= stamp)
      other.ahead.pop_front();
  }
  held.push_back(event);
  if (held.size() > max_held)
    held.pop_front();
  // What of the other stream it lets in goes first: its partner may be among
  // them. Releasing one stream never holds up the other, so one pass does.
  if (S == StampGuard::kRadar)
  {
    release<StampGuard::kChassis>(held_samples);
    release<StampGuard::kRadar>(held_frames);
  }
  else
  {
    release<StampGuard::kRadar>(held_frames);
    release<StampGuard::kChassis>(held_samples);
  }
}

template <int S, typename Event>
void FramePairing::release(std::deque<Event>& held)
{
  Pace& own = pace[S];
  const Pace& other = pace[1 - S];
  while (!held.empty() && own.ahead.size() < kMaxAhead)
  {
    const Event event = held.front();
    held.pop_front();
    const ros::Time& stamp = event.getConstMessage()->header.stamp;
    if (!other.has_newest || other.newest < stamp)
      own.ahead.push_back(stamp);
    sync->template add<S>(event);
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
  // Messages waiting or counted here belong to the time the streams left.
  pace[0] = Pace();
  pace[1] = Pace();
  held_frames.clear();
  held_samples.clear();
  sync.reset(new Sync(SyncPolicy(kSyncQueue)));
  sync->registerCallback(&FramePairing::onPair, this);
}

void FramePairing::onPair(const radar_msgs::RadarTarget::ConstPtr& radar,
                          const radar_msgs::ChassisMsg::ConstPtr& chassis)
{
  handler(radar, chassis);
}
