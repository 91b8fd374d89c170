// The stamp guard, the pacing and the synchroniser behind them.
#include "area_gate/frame_pairing.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace
{
const uint32_t kNsecPerSec = 1000000000u;
const char* const kStreamNames[2] = {"radar frame", "chassis sample"};

int64_t distanceNs(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

// Widened before the multiplication: a product of two 32-bit numbers would wrap from 5 s on.
int64_t toNs(const ros::Time& t) { return static_cast<int64_t>(t.sec) * kNsecPerSec + t.nsec; }
}  // namespace

// Tells whether a stamp continues its stream's line, without changing any state; check() does the
// moving. The skew to the other stream is tested first and binds first and later messages alike.
bool StampGuard::inLine(const StreamState& own, const StreamState& other, int64_t ns, int64_t receipt_ns) const
{
  if (other.has_line && distanceNs(ns, other.newest_ns) > limits_.max_skew_ns)
    return false;
  if (!own.has_line)
  {
    // A stream's first message lies near the other stream's time, which
    // has gone on by the receipt time since its newest message.
    const int64_t since = std::max<int64_t>(0, receipt_ns - other.receipt_ns);
    // With max_gap 1 s, the other stream's newest stamp at 100 s and 0.5 s gone since its receipt,
    // stamps from 99 s to 101.5 s pass.
    return other.has_line && ns >= other.newest_ns - limits_.max_gap_ns &&
           ns - other.newest_ns <= since + limits_.max_gap_ns;
  }
  // A stamp equal to the newest one is still in line.
  if (ns < own.newest_ns)
    return false;
  // How much further the stamp moved than the receipt clock: a stamp 3 s on, received 1 s later,
  // leads by 2 s. A receipt clock that steps back counts as no time gone.
  const int64_t lead = (ns - own.newest_ns) - std::max<int64_t>(0, receipt_ns - own.receipt_ns);
  // A large lead is still in line if the message is merely less delayed than the one before. After
  // a message 0.8 s late, one 0.1 s late leads by 0.7 s, but passes when the stream's least
  // latency is 0.1 s too. The last way in is a stamp that the other stream has already come near
  // to.
  return lead <= limits_.max_lead_ns || own.least_latency_ns - (receipt_ns - ns) <= limits_.max_lead_ns ||
         (other.has_line && ns - other.newest_ns <= limits_.max_lead_ns);
}

// Judges one message and moves the guard's state with it, so call it once per message, in order of
// arrival. An accepted message moves the stream's line; a refused one extends or restarts a run of
// refused messages, from which a jump to a new time is recognised.
StampGuard::Decision StampGuard::check(Stream stream, const ros::Time& stamp, const ros::Time& receipt)
{
  // A stamp as it came off the wire: ros::Time arithmetic on it could throw.
  if (stamp.nsec >= kNsecPerSec)
    return Decision::kDropNotNormalised;
  const int64_t ns = toNs(stamp);
  const int64_t receipt_ns = receipt.nsec < kNsecPerSec ? toNs(receipt) : 0;
  StreamState& own = streams_[stream];
  StreamState& other = streams_[1 - stream];
  // The line moves to the message; its latency (receipt minus stamp) lowers
  // the stream's least one, or starts it afresh at a new time.
  auto takeLine = [](StreamState& s, int64_t line_ns, int64_t line_receipt_ns, bool new_time)
  {
    const int64_t latency = line_receipt_ns - line_ns;
    s.least_latency_ns = s.has_line && !new_time ? std::min(s.least_latency_ns, latency) : latency;
    s.has_line = true;
    s.newest_ns = line_ns;
    s.receipt_ns = line_receipt_ns;
    s.run = 0;
  };

  // The very first message has nothing to be compared with and sets the first line.
  if ((!own.has_line && !other.has_line) || inLine(own, other, ns, receipt_ns))
  {
    takeLine(own, ns, receipt_ns, false);
    return Decision::kAccept;
  }

  // A run holds refused messages of which each lies near the one before. With max_gap 1 s, refused
  // stamps 500.0 and 500.1 make a run of 2, and 900 then starts again at 1. Accepting a message
  // sets the run back to 0.
  if (own.run > 0 && distanceNs(ns, own.run_ns) <= limits_.max_gap_ns)
    ++own.run;
  else
  {
    own.run = 1;
    own.run_receipt_ns = receipt_ns;
  }
  own.run_ns = ns;
  own.run_newest_receipt_ns = receipt_ns;
  // Both streams have refused messages near the same new time, and enough of them together: with
  // jump_messages 4, two and two will do, or three and one.
  const bool both = other.run > 0 && distanceNs(ns, other.run_ns) <= limits_.max_gap_ns &&
                    own.run + other.run >= limits_.jump_messages;
  // One stream may move by itself once its run has lasted longer than max_gap by receipt time, but
  // not to a time beyond max_skew from the other's line, as inLine would then refuse what follows.
  const bool alone = receipt_ns - own.run_receipt_ns > limits_.max_gap_ns &&
                     (!other.has_line || distanceNs(ns, other.newest_ns) <= limits_.max_skew_ns);
  if (both || alone)
  {
    // The other line must move as well, or the skew test would hold the two streams apart. Least
    // latencies start afresh because the old ones compare with stamps of the time that was left.
    if (both)
      takeLine(other, other.run_ns, other.run_newest_receipt_ns, true);
    takeLine(own, ns, receipt_ns, true);
    return Decision::kAcceptJump;
  }
  // Chooses only the reason given; the message is dropped either way.
  const bool near = own.has_line ? distanceNs(ns, own.newest_ns) <= limits_.max_gap_ns
                                 : other.has_line && distanceNs(ns, other.newest_ns) <= limits_.max_gap_ns;
  return near ? Decision::kDropOutOfLine : Decision::kDropFar;
}

// Returns false and leaves `stamp` untouched while the stream has no line.
bool StampGuard::newest(Stream stream, ros::Time& stamp) const
{
  const StreamState& s = streams_[stream];
  if (!s.has_line)
    return false;
  stamp.fromNSec(static_cast<uint64_t>(s.newest_ns));
  return true;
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
      return "it lies far from its stream's newest stamp";
    case Decision::kDropOutOfLine:
      return "it is out of line with its stream (ahead of it or behind its newest)";
  }
  return "";
}

std::string PairingEvent::warning(const PairingLimits& limits) const
{
  std::ostringstream text;
  switch (cause)
  {
    case kFarStamp:
    case kOutOfLine:
      text << "dropped " << kStreamNames[stream] << " " << seq << " stamped " << stamp.sec << " s " << stamp.nsec
           << " ns: " << StampGuard::describe(decision);
      break;
    case kRoomFull:
      if (stream == StampGuard::kRadar)
        text << "dropped the oldest waiting radar frame: " << limits.max_held_frames
             << " frames wait for chassis samples to catch up";
      else
        text << "dropped the oldest waiting chassis sample: " << limits.max_held_samples
             << " samples wait for radar frames to catch up";
      break;
    case kNoSample:
      text << "a radar frame found no chassis sample within max_pair_offset (" << limits.max_pair_offset_s
           << " s) and got no verdict";
      break;
    case kJump:
      text << "the stamps jumped: far " << kStreamNames[stream]
           << "s near each other make the new time; pairing starts again at " << stamp << " s";
      break;
    case kCauses:
      break;
  }
  return text.str();
}

// Limits warnings per stream and cause, so a repeated one does not hide another kind. An empty
// string means print nothing. The warned flag lets the first event through whatever now_s is.
std::string PairingWarnings::warning(const PairingEvent& event, double now_s)
{
  double& last = last_warning_s_[event.stream][event.cause];
  bool& warned = warned_[event.stream][event.cause];
  if (warned && now_s - last < limits_.warn_interval_s)
    return "";
  warned = true;
  last = now_s;
  return event.warning(limits_);
}

FramePairing::FramePairing(Handler handler, const PairingLimits& limits, EventHandler events)
  : limits_(limits), handler_(std::move(handler)), guard_(limits), events_(std::move(events))
{
  // Nothing is held yet, so this builds the synchroniser without reporting lost frames.
  startSync();
}

void FramePairing::addRadar(const FrameEvent& frame)
{
  ++counts_.received;
  // Set before anything can report: report() puts this time on the events that the message causes.
  receipt_ = frame.getReceiptTime();
  // admit() may start a new synchroniser, so it has to run before arrive() hands the message on.
  if (admit(StampGuard::kRadar, frame.getConstMessage()->header, frame.getReceiptTime()))
    arrive<StampGuard::kRadar>(frame, held_frames_, limits_.max_held_frames);
}

void FramePairing::addChassis(const SampleEvent& sample)
{
  receipt_ = sample.getReceiptTime();
  if (admit(StampGuard::kChassis, sample.getConstMessage()->header, sample.getReceiptTime()))
    arrive<StampGuard::kChassis>(sample, held_samples_, limits_.max_held_samples);
}

// Frames still waiting or unpaired at the end are counted as without a sample and reported, so
// that they do not go missing from the counts.
void FramePairing::finish() { startSync(); }

template <int S, typename Event>
void FramePairing::arrive(const Event& event, std::deque<Event>& held, size_t max_held)
{
  // The guard has moved this stream's line to the message's stamp: what of
  // the other stream is no longer ahead of it stops counting.
  const ros::Time& stamp = event.getConstMessage()->header.stamp;
  std::deque<ros::Time>& other_ahead = ahead_[1 - S];
  while (!other_ahead.empty() && other_ahead.front() <= stamp)
    other_ahead.pop_front();
  // Nothing waits and the synchroniser has room: the message goes straight
  // in, as the release below would let it.
  if (max_held > 0 && held_frames_.empty() && held_samples_.empty() && ahead_[S].size() < limits_.max_ahead_messages)
  {
    // Requiring both rooms to be empty keeps a message from overtaking an older one of its own
    // stream.
    toSync<S>(event);
    return;
  }
  held.push_back(event);
  if (held.size() > max_held)
  {
    // The oldest message gives way to the new one. With max_held 0 the message just added is
    // itself the one dropped.
    held.pop_front();
    if (S == StampGuard::kRadar)
      ++counts_.waiting_room_full;
    PairingEvent full;
    full.cause = PairingEvent::kRoomFull;
    full.stream = static_cast<StampGuard::Stream>(S);
    report(full);
  }
  // What of the other stream it lets in goes first: its partner may be among
  // them. Releasing one stream never holds up the other, so one pass does.
  if (S == StampGuard::kRadar)
  {
    release<StampGuard::kChassis>(held_samples_);
    release<StampGuard::kRadar>(held_frames_);
  }
  else
  {
    release<StampGuard::kRadar>(held_frames_);
    release<StampGuard::kChassis>(held_samples_);
  }
}

// Moves messages in from the front, oldest first, until the room is empty or max_ahead_messages of
// this stream are ahead of the other's line.
template <int S, typename Event>
void FramePairing::release(std::deque<Event>& held)
{
  ros::Time other_line;
  const bool other_has_line = guard_.newest(static_cast<StampGuard::Stream>(1 - S), other_line);
  while (!held.empty() && ahead_[S].size() < limits_.max_ahead_messages)
  {
    // The synchroniser takes its own copy; it never touches the rooms.
    toSync<S>(held.front(), other_has_line, other_line);
    held.pop_front();
  }
}

template <int S, typename Event>
void FramePairing::toSync(const Event& event)
{
  ros::Time other_line;
  const bool other_has_line = guard_.newest(static_cast<StampGuard::Stream>(1 - S), other_line);
  toSync<S>(event, other_has_line, other_line);
}

template <int S, typename Event>
void FramePairing::toSync(const Event& event, bool other_has_line, const ros::Time& other_line)
{
  const ros::Time& stamp = event.getConstMessage()->header.stamp;
  // Only messages newer than the other stream's line count against the limit. With that line at
  // 10.0 s, a stamp of 10.1 s counts and one of 9.9 s does not.
  if (!other_has_line || other_line < stamp)
    ahead_[S].push_back(stamp);
  // Must come before add(): that call can complete a pair and run onPair at once, which looks for
  // the frame in in_sync_.
  noteInSync(event);
  sync_->template add<S>(event);
}

void FramePairing::noteInSync(const FrameEvent& frame) { in_sync_.push_back(frame.getConstMessage()); }

// Returns true if the message may go on to arrive(). A dropped one is reported here, and radar
// frames are also counted by reason.
bool FramePairing::admit(StampGuard::Stream stream, const std_msgs::Header& header, const ros::Time& receipt)
{
  PairingEvent event;
  event.stream = stream;
  event.seq = header.seq;
  event.stamp = header.stamp;
  event.decision = guard_.check(stream, header.stamp, receipt);
  switch (event.decision)
  {
    case StampGuard::Decision::kAccept:
      return true;
    case StampGuard::Decision::kAcceptJump:
      event.cause = PairingEvent::kJump;
      // Reported before startSync(), so the jump comes ahead of the loss of the frames it
      // discards. The message that jumped is not among them, as it arrives afterwards.
      report(event);
      startSync();
      return true;
    case StampGuard::Decision::kDropOutOfLine:
      event.cause = PairingEvent::kOutOfLine;
      if (stream == StampGuard::kRadar)
        ++counts_.out_of_line;
      break;
    // Covers far stamps and those whose nanoseconds are not normalised; both count as far_stamp.
    default:
      event.cause = PairingEvent::kFarStamp;
      if (stream == StampGuard::kRadar)
        ++counts_.far_stamp;
      break;
  }
  report(event);
  return false;
}

// Replaces the synchroniser and empties the rooms, but leaves the guard's lines alone, so a new
// time just accepted stays in force.
void FramePairing::startSync()
{
  // Messages waiting or in the synchroniser belong to the time the streams
  // left.
  loseFrames(held_frames_.size() + in_sync_.size());
  in_sync_.clear();
  ahead_[0].clear();
  ahead_[1].clear();
  held_frames_.clear();
  held_samples_.clear();
  SyncPolicy policy(limits_.sync_queue);
  // A bound of 0 leaves the policy without a limit on the offset within a pair.
  if (limits_.max_pair_offset_s > 0)
    policy.setMaxIntervalDuration(ros::Duration(limits_.max_pair_offset_s));
  sync_.reset(new Sync(policy));
  sync_->registerCallback(&FramePairing::onPair, this);
}

// `count` must not exceed the size of in_sync_.
void FramePairing::loseFramesInSync(size_t count)
{
  in_sync_.erase(in_sync_.begin(), in_sync_.begin() + static_cast<std::ptrdiff_t>(count));
  loseFrames(count);
}

// Sends one event for the whole group, with the number in `frames`; a count of zero sends none.
void FramePairing::loseFrames(size_t count)
{
  if (count == 0)
    return;
  counts_.no_sample += count;
  PairingEvent lost;
  lost.cause = PairingEvent::kNoSample;
  lost.frames = count;
  report(lost);
}

void FramePairing::onPair(const radar_msgs::RadarTarget::ConstPtr& radar,
                          const radar_msgs::ChassisMsg::ConstPtr& chassis)
{
  // The synchroniser hands frames on in stamp order: those before this one
  // it has let go.
  const auto it = std::find(in_sync_.begin(), in_sync_.end(), radar);
  // With A, B and C in the synchroniser and a pair for B, A is counted as lost, B is taken out
  // below and C stays. If the frame is not found, the whole list counts as lost, hence the check
  // for empty that follows.
  loseFramesInSync(static_cast<size_t>(it - in_sync_.begin()));
  if (!in_sync_.empty())
    in_sync_.pop_front();
  if (handler_(radar, chassis))
    ++counts_.judged;
  else
    ++counts_.short_arrays;
}

// Takes a copy so that it can add the receipt time. The counts are kept by the callers and do not
// depend on a listener.
void FramePairing::report(PairingEvent event) const
{
  if (!events_)
    return;
  event.receipt = receipt_;
  events_(event);
}
