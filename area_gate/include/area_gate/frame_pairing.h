// Pairing of radar frames with chassis samples: a guard that screens every
// stamp before it reaches the approximate-time synchroniser, so that one frame
// stamped far away (by accident or by any peer on the graph) neither ends the
// node nor holds up the frames behind it.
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

// The decision on each stamp of the two input streams; no ROS connection.
//
// A stamp is sound when its nanoseconds are normalised (below 1e9) and it lies
// within kMaxGapNs of the newest accepted stamp of its own stream or of the
// other stream. Frames of both streams come at 1 Hz or faster and are stamped
// within a fraction of a second of each other, so a sound frame is always that
// close to one of them (also when one stream pauses, the other keeps the
// reference). A stream that itself pauses and resumes (a link that was down,
// a driver that stalled, samples its publisher's queue could not keep) also
// lies up to kMaxPauseNs ahead of its own newest stamp: that is sound too.
// A frame stamped further away would wait in the synchroniser for
// a partner for as long as it is ahead and push the sound frames behind it out
// of the queue; one stamped 2^31 s or more from another in the queue makes the
// synchroniser's duration arithmetic throw and end the node.
//
// A whole stream may still jump legitimately (a bag played with --loop starts
// again, a simulator restarts, a paused player resumes): kJumpFrames
// consecutive far frames of one stream that lie within kMaxGapNs of each
// other are taken as the stream's new time. That frame is accepted with
// kAcceptJump, and the other stream's reference is forgotten, so that its
// next frame must lie near the new time (or jump too).
//
// A stamp further than kMaxSkewNs from the other stream's newest accepted
// stamp is far even when it lies near its own stream: so the two streams
// never drift apart to where the synchroniser's arithmetic overflows.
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
    kAcceptJump,         // accepted as the stream's new time: restart the pairing
    kDropNotNormalised,  // nanoseconds of 1e9 or more
    kDropFar,            // far from both streams' recent stamps
  };

  static constexpr int64_t kMaxGapNs = 1000000000LL;          // 1 s
  static constexpr int64_t kMaxPauseNs = 10 * kMaxGapNs;      // a stream's own pause: 10 s
  static constexpr int kJumpFrames = 3;                       // far frames in a row that make a jump
  static constexpr int64_t kMaxSkewNs = 86400LL * kMaxGapNs;  // one day

  Decision check(Stream stream, const ros::Time& stamp);

  static const char* describe(Decision decision);

  struct StreamState
  {
    bool has_last = false;
    int64_t last_ns = 0;  // newest accepted stamp, ns since the epoch
    int run = 0;          // consecutive far frames near each other
    int64_t run_last_ns = 0;
  };
  StreamState streams[2];
};

// The guard in front of the synchroniser (ApproximateTime over radar frame
// and chassis sample, queue kSyncQueue): message_filters subscribers deliver
// to addRadar and addChassis, every matched pair goes to `handler`. A dropped
// frame is logged as a throttled warning; an accepted jump is logged and
// starts a fresh synchroniser, since what the old one holds is of the old
// time.
//
// Each stream is paced by the other: at most kMaxAhead of its messages
// stamped after the newest message that has come of the other stream are in
// the synchroniser; later ones wait here, oldest first out (up to
// kMaxHeldSamples samples or kMaxHeldFrames frames, the oldest dropped
// beyond), until the other stream catches up. At rates the node keeps up
// with, each message comes within a few of its partner and nothing waits, so
// the pairs are those of the bare synchroniser. When one stream lags (large radar frames queued
// in the transport while the small samples arrive in full, or samples that
// roscpp's one network thread reads late while it works through a backlog of
// frames), the synchroniser's 10 places would otherwise hold only messages
// of the leading stream far newer than each lagging one that comes in, and
// drop them before their partners arrive.
class FramePairing
{
public:
  using SyncPolicy = message_filters::sync_policies::ApproximateTime<radar_msgs::RadarTarget, radar_msgs::ChassisMsg>;
  using Sync = message_filters::Synchronizer<SyncPolicy>;
  using Handler =
      std::function<void(const radar_msgs::RadarTarget::ConstPtr&, const radar_msgs::ChassisMsg::ConstPtr&)>;
  using FrameEvent = ros::MessageEvent<radar_msgs::RadarTarget const>;
  using SampleEvent = ros::MessageEvent<radar_msgs::ChassisMsg const>;

  static constexpr uint32_t kSyncQueue = 10;
  static constexpr size_t kMaxAhead = kSyncQueue - 2;
  static constexpr size_t kMaxHeldSamples = 4096;
  // Frames are large (40 kB at 1,000 targets): as many wait here as the
  // frame subscription's own queue holds.
  static constexpr size_t kMaxHeldFrames = 100;

  explicit FramePairing(Handler handler);

  void addRadar(const FrameEvent& frame);
  void addChassis(const SampleEvent& sample);

  // The pacing of one stream: the stamp of its newest message that has come
  // (admitted, in the synchroniser or waiting), and the stamps of those of
  // its messages in the synchroniser that are newer than the other stream's
  // newest.
  struct Pace
  {
    bool has_newest = false;
    ros::Time newest;
    std::deque<ros::Time> ahead;
  };

  StampGuard guard;
  Handler handler;
  std::unique_ptr<Sync> sync;
  Pace pace[2];  // by StampGuard::Stream
  std::deque<FrameEvent> held_frames;
  std::deque<SampleEvent> held_samples;

private:
  // Whether the message may enter the synchroniser; logs a drop or a jump.
  bool admit(StampGuard::Stream stream, const std_msgs::Header& header);
  void startSync();
  // Notes the arrival of a message of stream S, which waits in `held`
  // (at most `max_held`) until release() lets it in.
  template <int S, typename Event>
  void arrive(const Event& event, std::deque<Event>& held, size_t max_held);
  // Moves waiting messages of stream S into the synchroniser, oldest first,
  // while fewer than kMaxAhead of those in it are ahead of the other stream.
  template <int S, typename Event>
  void release(std::deque<Event>& held);
  void onPair(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis);
};

#endif  // AREA_GATE_FRAME_PAIRING_H
