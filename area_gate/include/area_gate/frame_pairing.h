// Pairing of radar frames with chassis samples, in three stages with one job
// each, fed message by message (live by message_filters subscribers, offline
// from a bag):
//
//   guard   (StampGuard)   a message whose stamp does not fit its own stream
//                          is dropped: it costs only itself;
//   pacing  (FramePairing) neither stream runs more than PairingLimits::
//                          max_ahead_messages ahead of the other into the
//                          synchroniser; later ones wait in a bounded room;
//   pairing (FramePairing) message_filters' ApproximateTime policy over
//                          (frame, sample) with queue size sync_queue and its
//                          default settings, except that a pair whose two
//                          stamps lie more than max_pair_offset_s apart is
//                          never formed (setMaxIntervalDuration).
//
// Guard and pacing read one state per stream: its line (the stamp and
// receipt time of its newest accepted message), which the guard moves and
// the pacing compares against. Every limit is in PairingLimits.
//
// Contract. While both streams are in step (every message in line with its
// stream) the pairs are exactly those of the bare synchroniser fed the same
// messages, whatever the rates, up to max_pair_offset_s. A stamp out of line
// (ahead of its stream, behind its newest message, or not normalised) is
// dropped and changes no other pair. A stream that pauses and resumes (the
// stamps advance by about the time that passed between receipts) pairs at
// once. A jump of both streams to a new time (a bag played with --loop, a
// restarted driver or simulator) restarts the pairing after jump_messages
// far messages of the two streams near each other; a jump of one stream
// alone, once it has lasted max_gap_ns. Each radar frame given is either
// handed to the handler once or counted once as lost, by cause (FrameCounts).
#ifndef AREA_GATE_FRAME_PAIRING_H
#define AREA_GATE_FRAME_PAIRING_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <message_filters/sync_policies/approximate_time.h>
#include <message_filters/synchronizer.h>
#include <ros/message_event.h>
#include <ros/time.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

// Every limit of the pairing.
struct PairingLimits
{
  // A stamp lies in line with its stream when it is not older than the
  // stream's newest accepted stamp and either leads it by no more than the
  // receipt time that passed since, plus this; or arrives with a latency
  // (receipt time minus stamp) short of the stream's least by no more than
  // this (a backlog drained, messages its publisher could not keep); or
  // leads the other stream's newest stamp by no more than this.
  int64_t max_lead_ns = 250000000LL;  // 0.25 s
  // A stamp out of line by no more than this from its stream's line is
  // counted "out of line", further "far stamp"; far messages of one stream
  // within this of each other form a run.
  int64_t max_gap_ns = 1000000000LL;  // 1 s
  // Far messages of both streams, in runs within max_gap_ns of each other,
  // that together make a jump to their time. A run of one stream alone
  // becomes its new time once its receipt times span more than max_gap_ns
  // with no message of the stream in line meanwhile.
  int jump_messages = 3;
  // A stamp further than this from the other stream's newest stamp is far
  // even when it lies in line with its own stream: the synchroniser's
  // duration arithmetic overflows at 2^31 s.
  int64_t max_skew_ns = 86400LL * 1000000000LL;  // one day
  // The synchroniser's queue size.
  uint32_t sync_queue = 10;
  // Messages of one stream newer than the other stream's newest that the
  // synchroniser may hold; further ones wait in the room.
  size_t max_ahead_messages = 8;
  // The waiting rooms; beyond them the oldest waiting message is lost.
  // Frames wait while their samples lag: roscpp reads all of a node's
  // connections from one network thread and goes on reading the frames'
  // while it has data, so at thousands of frames a second the samples come
  // tens of milliseconds late. 1,000 frames are 40 MB at 1,000 targets,
  // 50 s at a radar's 20 Hz.
  size_t max_held_frames = 1000;
  size_t max_held_samples = 4096;
  // Largest distance of a frame's stamp from its sample's, s; 0: no bound.
  double max_pair_offset_s = 0.1;
  // Warnings about lost messages (PairingWarnings): at most one per cause
  // and stream within this, s.
  double warn_interval_s = 1.0;
};

// Radar frames given to the pairing and what became of them. A frame the
// pairing still holds is in neither judged nor lost.
struct FrameCounts
{
  uint64_t received = 0;  // radar frames given
  uint64_t judged = 0;    // handed to the handler, which judged them
  uint64_t far_stamp = 0;
  uint64_t out_of_line = 0;
  uint64_t waiting_room_full = 0;
  // No sample within max_pair_offset_s (also: waiting when the pairing
  // restarted at a jump, or at finish()).
  uint64_t no_sample = 0;
  uint64_t short_arrays = 0;  // handed on, refused by the handler

  uint64_t lost() const { return far_stamp + out_of_line + waiting_room_full + no_sample + short_arrays; }
};

// The guard's decision on each stamp of the two streams; no ROS connection.
class StampGuard
{
public:
  enum Stream
  {
    kRadar = 0,
    kChassis = 1
  };
  enum class Decision
  {
    kAccept,
    kAcceptJump,         // accepted as both streams' new time: restart the pairing
    kDropNotNormalised,  // nanoseconds of 1e9 or more (a far stamp)
    kDropFar,            // further than max_gap_ns from its stream's line
    kDropOutOfLine,      // ahead of its stream or behind its newest, within max_gap_ns
  };

  explicit StampGuard(const PairingLimits& limits = PairingLimits()) : limits_(limits) {}

  // Judges the message of `stream` stamped `stamp`, received at `receipt`
  // (any clock common to both streams that does not run slow: ROS time
  // live, the recording time offline), and moves the stream's line when it
  // is accepted. The first message of all is accepted as it is; the first
  // one of a stream when it lies within max_gap_ns of the other's line.
  Decision check(Stream stream, const ros::Time& stamp, const ros::Time& receipt);

  // The stamp of the stream's newest accepted message; false when none
  // since the start or the last jump of the other stream.
  bool newest(Stream stream, ros::Time& stamp) const;

  static const char* describe(Decision decision);

private:
  struct StreamState
  {
    bool has_line = false;
    int64_t newest_ns = 0;   // newest accepted stamp, ns since the epoch
    int64_t receipt_ns = 0;  // its receipt time
    // The least latency (receipt time minus stamp) of the accepted messages
    // since the stream's time began.
    int64_t least_latency_ns = 0;
    int run = 0;                 // far messages in a row, each near the one before
    int64_t run_ns = 0;          // stamp of the run's newest
    int64_t run_receipt_ns = 0;  // receipt time of the run's first
    int64_t run_newest_receipt_ns = 0;
  };
  bool inLine(const StreamState& own, const StreamState& other, int64_t ns, int64_t receipt_ns) const;

  PairingLimits limits_;
  StreamState streams_[2];
};

// Something the pairing did to a message other than pairing it: dropped it,
// dropped the oldest waiting one, lost frames for want of a sample, or
// restarted at a jump of the stamps. The pairing reports each one as it
// happens, and logs nothing.
struct PairingEvent
{
  enum Cause
  {
    kFarStamp,   // dropped by the guard: far from its stream (or not normalised)
    kOutOfLine,  // dropped by the guard: out of line within max_gap_ns
    kRoomFull,   // the oldest waiting message of the stream dropped
    kNoSample,   // `frames` radar frames lost without a sample, also those
                 // waiting when the pairing restarts or finishes
    kJump,       // accepted as the streams' new time: the pairing restarts
    kCauses
  };
  Cause cause = kFarStamp;
  StampGuard::Stream stream = StampGuard::kRadar;
  // The receipt time of the message being taken in when it happened (the
  // last one at finish()).
  ros::Time receipt;
  // The message the guard judged (kFarStamp, kOutOfLine, kJump): its seq
  // and stamp, and the guard's decision.
  uint32_t seq = 0;
  ros::Time stamp;
  StampGuard::Decision decision = StampGuard::Decision::kAccept;
  size_t frames = 0;  // kNoSample: frames lost at once

  // The warning a log gives for the event under `limits`, one line.
  std::string warning(const PairingLimits& limits) const;
};

// The pairing's warnings thinned for a log: at most one per cause and stream
// within PairingLimits::warn_interval_s, on a clock the caller reads (the
// wall clock live, the recording time offline).
class PairingWarnings
{
public:
  explicit PairingWarnings(const PairingLimits& limits = PairingLimits()) : limits_(limits) {}
  // The event's warning, or "" when one of its cause and stream went out
  // within warn_interval_s before `now_s`.
  std::string warning(const PairingEvent& event, double now_s);

private:
  PairingLimits limits_;
  double last_warning_s_[2][PairingEvent::kCauses] = {};
  bool warned_[2][PairingEvent::kCauses] = {};
};

// The three stages behind one interface: message_filters subscribers (or a
// bag reader) deliver to addRadar and addChassis; every pair goes to the
// handler, which returns false when it refuses the frame for arrays shorter
// than its target_count (and warns about it itself). What else becomes of a
// message goes to the event handler, when one is set, and into the counts;
// the pairing logs nothing.
class FramePairing
{
public:
  using SyncPolicy = message_filters::sync_policies::ApproximateTime<radar_msgs::RadarTarget, radar_msgs::ChassisMsg>;
  using Sync = message_filters::Synchronizer<SyncPolicy>;
  using Handler =
      std::function<bool(const radar_msgs::RadarTarget::ConstPtr&, const radar_msgs::ChassisMsg::ConstPtr&)>;
  using FrameEvent = ros::MessageEvent<radar_msgs::RadarTarget const>;
  using SampleEvent = ros::MessageEvent<radar_msgs::ChassisMsg const>;
  using EventHandler = std::function<void(const PairingEvent&)>;

  explicit FramePairing(Handler handler, const PairingLimits& limits = PairingLimits(), EventHandler events = nullptr);
  FramePairing(const FramePairing&) = delete;
  FramePairing& operator=(const FramePairing&) = delete;

  // The event's receipt time is the message's arrival (see StampGuard).
  void addRadar(const FrameEvent& frame);
  void addChassis(const SampleEvent& sample);
  // The input has ended: frames still held count as lost for want of a
  // sample (one kNoSample event).
  void finish();

  const FrameCounts& counts() const { return counts_; }
  const PairingLimits& limits() const { return limits_; }

private:
  bool admit(StampGuard::Stream stream, const std_msgs::Header& header, const ros::Time& receipt);
  void startSync();
  // The oldest `count` frames handed to the synchroniser, which it will
  // never pair.
  void loseFramesInSync(size_t count);
  // `count` frames lost for want of a sample: counted and reported.
  void loseFrames(size_t count);
  template <int S, typename Event>
  void arrive(const Event& event, std::deque<Event>& held, size_t max_held);
  // Moves waiting messages of stream S into the synchroniser, oldest first,
  // while fewer than max_ahead_messages of those in it are ahead of the
  // other stream's line.
  template <int S, typename Event>
  void release(std::deque<Event>& held);
  // Hands one message of stream S to the synchroniser, counting it ahead
  // when it is newer than the other stream's line.
  template <int S, typename Event>
  void toSync(const Event& event);
  template <int S, typename Event>
  void toSync(const Event& event, bool other_has_line, const ros::Time& other_line);
  void onPair(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis);
  // Keeps track of the frames in the synchroniser.
  void noteInSync(const FrameEvent& frame);
  void noteInSync(const SampleEvent&) {}
  // Hands `event`, with the receipt time of the message being taken in, to
  // the event handler.
  void report(PairingEvent event) const;

  PairingLimits limits_;
  Handler handler_;
  StampGuard guard_;
  std::unique_ptr<Sync> sync_;
  // Pacing: per stream, the stamps of its messages in the synchroniser that
  // are newer than the other stream's line.
  std::deque<ros::Time> ahead_[2];
  std::deque<FrameEvent> held_frames_;
  std::deque<SampleEvent> held_samples_;
  // Frames in the synchroniser, oldest first.
  std::deque<radar_msgs::RadarTarget::ConstPtr> in_sync_;
  FrameCounts counts_;
  EventHandler events_;
  ros::Time receipt_;  // of the message being taken in
};

#endif  // AREA_GATE_FRAME_PAIRING_H
