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
// Chassis samples are paced by the radar frames: at most kMaxAhead samples
// stamped after the newest radar frame are in the synchroniser; later ones
// wait here (up to kMaxHeld, the oldest dropped first) until a radar frame
// catches up. At rates the node keeps up with, a radar frame arrives within a
// few samples of its own and nothing waits, so the pairs are those of the
// bare synchroniser. When the radar stream lags (its large frames queue up in
// the transport while the small samples arrive in full), the synchroniser's
// 10 places would otherwise hold only samples far newer than every frame that
// comes in, and almost no frame would find its partner.
class FramePairing
{
public:
  using SyncPolicy = message_filters::sync_policies::ApproximateTime<radar_msgs::RadarTarget, radar_msgs::ChassisMsg>;
  using Sync = message_filters::Synchronizer<SyncPolicy>;
  using Handler =
      std::function<void(const radar_msgs::RadarTarget::ConstPtr&, const radar_msgs::ChassisMsg::ConstPtr&)>;

  static constexpr uint32_t kSyncQueue = 10;
  static constexpr size_t kMaxAhead = kSyncQueue - 2;
  static constexpr size_t kMaxHeld = 4096;

  explicit FramePairing(Handler handler);

  void addRadar(const ros::MessageEvent<radar_msgs::RadarTarget const>& frame);
  void addChassis(const ros::MessageEvent<radar_msgs::ChassisMsg const>& sample);

  StampGuard guard;
  Handler handler;
  std::unique_ptr<Sync> sync;
  // Pacing: the newest radar stamp in the synchroniser, the stamps of the
  // samples in it that are newer, and the samples waiting to enter it.
  bool has_radar = false;
  ros::Time newest_radar;
  std::deque<ros::Time> ahead;
  std::deque<ros::MessageEvent<radar_msgs::ChassisMsg const>> held;

private:
  // Whether the message may enter the synchroniser; logs a drop or a jump.
  bool admit(StampGuard::Stream stream, const std_msgs::Header& header);
  void startSync();
  // Moves waiting samples into the synchroniser while fewer than kMaxAhead
  // of those in it are newer than the newest radar frame.
  void releaseChassis();
  void onPair(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis);
};

#endif  // AREA_GATE_FRAME_PAIRING_H
