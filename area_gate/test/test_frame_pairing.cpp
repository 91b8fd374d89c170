// The stamp guard in front of the synchroniser, without a master: its
// decision on sequences of stamps, and the pairs it hands on when hostile
// stamps or whole-stream jumps come in, compared with a bare synchroniser fed
// only the sound messages.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <ros/time.h>

#include "area_gate/frame_pairing.h"
#include "radar_test_tools/frames.h"

namespace
{
using Decision = StampGuard::Decision;
const StampGuard::Stream kR = StampGuard::kRadar;
const StampGuard::Stream kC = StampGuard::kChassis;
const uint32_t kToday = 1798000000;  // 2026-12-23, seconds since the epoch

// A stamp exactly as a peer may send it: no normalisation.
ros::Time rawStamp(uint32_t sec, uint32_t nsec)
{
  ros::Time t;
  t.sec = sec;
  t.nsec = nsec;
  return t;
}

struct Step
{
  StampGuard::Stream stream;
  uint32_t sec, nsec;
  Decision want;
};

struct GuardCase
{
  const char* name;
  std::vector<Step> steps;
};

TEST(StampGuard, Decisions)
{
  const Decision ok = Decision::kAccept, far = Decision::kDropFar, jump = Decision::kAcceptJump,
                 bad = Decision::kDropNotNormalised;
  const uint32_t t = kToday;
  const std::vector<GuardCase> cases = {
      {"sound streams", {{kR, t, 0, ok}, {kC, t, 5000000, ok}, {kC, t, 25000000, ok}, {kR, t, 100000000, ok}}},
      {"first stamp of the node is taken as it is", {{kC, 42, 0, ok}, {kR, 42, 500000000, ok}}},
      {"nanoseconds not normalised",
       {{kR, t, 0, ok}, {kR, t, 999999999, ok}, {kR, t, 1000000000, bad}, {kC, t, 2000000000u, bad}, {kC, t, 0, ok}}},
      {"one radar frame far in the future, then sound ones",
       {{kR, t, 0, ok}, {kC, t, 0, ok}, {kR, 3800000000u, 0, far}, {kR, t, 100000000, ok}, {kC, t, 100000000, ok}}},
      {"the radar frame that overflowed the synchroniser",
       {{kR, t, 0, ok}, {kC, t, 0, ok}, {kR, 4294967280u, 0, far}, {kR, t, 100000000, ok}}},
      {"the chassis sample that overflowed the synchroniser",
       {{kR, t, 0, ok}, {kC, t, 0, ok}, {kC, 3948000000u, 0, far}, {kC, t, 20000000, ok}}},
      {"a stamp far in the past", {{kR, t, 0, ok}, {kC, t, 0, ok}, {kR, 0, 0, far}, {kR, t - 2, 0, far}}},
      {"just within and just beyond 1 s back of both streams",
       {{kC, t, 0, ok}, {kR, t + 1, 0, ok}, {kR, t - 2, 999999999, far}, {kR, t - 1, 0, ok}}},
      {"a stream resumes up to 10 s ahead of its own newest stamp",
       {{kR, t, 0, ok},
        {kC, t, 0, ok},
        {kC, t + 3, 0, ok},
        {kR, t, 100000000, ok},
        {kC, t + 13, 0, ok},
        {kC, t + 23, 1, far}}},
      {"after a pause of its own a stream lies near the other one",
       {{kR, t, 0, ok},
        {kC, t, 0, ok},
        {kR, t, 900000000, ok},
        {kR, t + 1, 800000000, ok},
        {kR, t + 2, 700000000, ok},
        {kC, t + 2, 750000000, ok}}},
      {"both streams far after a common pause",
       {{kR, t, 0, ok}, {kC, t, 0, ok}, {kC, t + 30, 0, far}, {kR, t + 30, 50000000, far}}},
      {"three far frames in a row near each other are a jump",
       {{kR, t, 0, ok},
        {kC, t, 0, ok},
        {kC, 100, 0, far},
        {kC, 100, 20000000, far},
        {kC, 100, 40000000, jump},
        {kR, 100, 50000000, ok},
        {kR, t, 150000000, far}}},
      {"far frames interleaved with sound ones never jump",
       {{kR, t, 0, ok},
        {kR, 3800000000u, 0, far},
        {kR, t, 100000000, ok},
        {kR, 3800000000u, 0, far},
        {kR, t, 200000000, ok},
        {kR, 3800000000u, 0, far},
        {kR, t, 300000000, ok}}},
      {"far frames far from each other never jump",
       {{kR, t, 0, ok},
        {kR, 3800000000u, 0, far},
        {kR, 3900000000u, 0, far},
        {kR, 4000000000u, 0, far},
        {kR, 4100000000u, 0, far}}},
      {"a frame not normalised does not break a run",
       {{kR, t, 0, ok},
        {kR, 50, 0, far},
        {kR, 50, 1500000000u, bad},
        {kR, 50, 100000000, far},
        {kR, 50, 200000000, jump}}},
      {"a hostile first frame is left behind once the other stream persists",
       {{kR, 4294967280u, 0, ok},
        {kC, t, 0, far},
        {kC, t, 20000000, far},
        {kC, t, 40000000, jump},
        {kR, t, 50000000, ok}}},
  };
  for (const GuardCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    StampGuard guard;
    for (size_t i = 0; i < c.steps.size(); ++i)
    {
      const Step& s = c.steps[i];
      EXPECT_EQ(static_cast<int>(s.want), static_cast<int>(guard.check(s.stream, rawStamp(s.sec, s.nsec))))
          << "step " << i;
    }
  }
}

TEST(StampGuard, StreamsNeverDriftMoreThanADayApart)
{
  StampGuard guard;
  ASSERT_EQ(Decision::kAccept, guard.check(kC, rawStamp(kToday, 0)));
  // The radar went on alone for a day while the chassis node was silent.
  guard.streams[kR].has_last = true;
  guard.streams[kR].last_ns = (static_cast<int64_t>(kToday) + 86400) * 1000000000LL;
  EXPECT_EQ(Decision::kDropFar, guard.check(kR, rawStamp(kToday + 86400, 100000000)));
  guard.streams[kR].last_ns -= 2000000000LL;
  EXPECT_EQ(Decision::kAccept, guard.check(kR, rawStamp(kToday + 86398, 100000000)));
}

// One message of either stream, in the order of arrival.
struct Arrival
{
  radar_msgs::RadarTarget::ConstPtr radar;
  radar_msgs::ChassisMsg::ConstPtr chassis;
};
using Arrivals = std::vector<Arrival>;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;  // radar seq, chassis seq

size_t radarFrames(const Arrivals& arrivals)
{
  size_t n = 0;
  for (const Arrival& a : arrivals)
    n += a.radar ? 1 : 0;
  return n;
}

Arrival radarAt(uint32_t seq, const ros::Time& stamp)
{
  return {boost::make_shared<radar_msgs::RadarTarget>(radar_test_tools::makeFrame(seq, stamp, {})), nullptr};
}

Arrival chassisAt(uint32_t seq, const ros::Time& stamp)
{
  radar_msgs::ChassisMsg m = radar_test_tools::makeChassis(stamp, 0, 0, 3, 4, 0);
  m.header.seq = seq;
  return {nullptr, boost::make_shared<radar_msgs::ChassisMsg>(m)};
}

// `seconds` of a drive from `start_ns`: radar frames at 10 Hz, chassis
// samples at 50 Hz 5 ms after the radar's grid, in stamp order. Seq numbers
// go on from `seq`, shared by both streams so that every message is known.
Arrivals drive(int64_t start_ns, int seconds, uint32_t& seq)
{
  Arrivals out;
  for (int64_t ms = 0; ms < seconds * 1000; ms += 20)
  {
    const int64_t ns = start_ns + ms * 1000000;
    if (ms % 100 == 0)
      out.push_back(radarAt(seq++, ros::Time().fromNSec(ns)));
    out.push_back(chassisAt(seq++, ros::Time().fromNSec(ns + 5000000)));
  }
  return out;
}

Arrivals join(Arrivals a, const Arrivals& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct PairLog
{
  void onPair(const radar_msgs::RadarTarget::ConstPtr& r, const radar_msgs::ChassisMsg::ConstPtr& c)
  {
    pairs.emplace_back(r->header.seq, c->header.seq);
  }
  Pairs pairs;
};

// What a bare synchroniser with the node's policy pairs.
Pairs bareSync(const Arrivals& arrivals)
{
  PairLog log;
  FramePairing::Sync sync{FramePairing::SyncPolicy(FramePairing::kSyncQueue)};
  sync.registerCallback(&PairLog::onPair, &log);
  for (const Arrival& a : arrivals)
  {
    if (a.radar)
      sync.add<0>(a.radar);
    else
      sync.add<1>(a.chassis);
  }
  return log.pairs;
}

Pairs guarded(const Arrivals& arrivals)
{
  ros::Time::init();  // message events take their receipt time from the clock
  PairLog log;
  FramePairing pairing([&](const radar_msgs::RadarTarget::ConstPtr& r, const radar_msgs::ChassisMsg::ConstPtr& c)
                       { log.onPair(r, c); });
  for (const Arrival& a : arrivals)
  {
    if (a.radar)
      pairing.addRadar(ros::MessageEvent<radar_msgs::RadarTarget const>(a.radar));
    else
      pairing.addChassis(ros::MessageEvent<radar_msgs::ChassisMsg const>(a.chassis));
  }
  return log.pairs;
}

const int64_t kTodayNs = static_cast<int64_t>(kToday) * 1000000000LL;

struct HostileCase
{
  const char* name;
  Arrival hostile;
  bool ends_bare_sync;  // the bare synchroniser throws on it
};

TEST(FramePairing, HostileMessageIsTheOnlyOneLost)
{
  const std::vector<HostileCase> cases = {
      {"radar frame stamped 4294967280 s", radarAt(9000, rawStamp(4294967280u, 0)), true},
      {"chassis sample stamped 3948000000 s", chassisAt(9000, rawStamp(3948000000u, 0)), true},
      {"radar frame stamped 3.8e9 s", radarAt(9000, rawStamp(3800000000u, 0)), false},
      {"radar frame with 2e9 ns", radarAt(9000, rawStamp(kToday + 2, 2000000000u)), false},
      {"chassis sample with 2e9 ns", chassisAt(9000, rawStamp(kToday + 2, 2000000000u)), false},
      {"radar frame stamped 0 s", radarAt(9000, rawStamp(0, 0)), false},
  };
  for (const HostileCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    uint32_t seq = 0;
    const Arrivals before = drive(kTodayNs + 2000000000LL, 2, seq);
    const Arrivals after = drive(kTodayNs + 4000000000LL, 2, seq);
    const Arrivals sound = join(before, after);
    const Arrivals with_hostile = join(join(before, {c.hostile}), after);

    const Pairs want = bareSync(sound);
    ASSERT_EQ(radarFrames(sound), want.size());  // chassis samples follow the last frame
    EXPECT_EQ(want, guarded(with_hostile));
    if (c.ends_bare_sync)
    {
      EXPECT_ANY_THROW(bareSync(with_hostile));
    }
  }
}

TEST(FramePairing, SoundStreamsWithPausesPairAsBefore)
{
  uint32_t seq = 0;
  Arrivals arrivals = drive(kTodayNs, 2, seq);
  // The radar pauses for 3 s while the chassis goes on, then the chassis
  // pauses for 3 s while the radar goes on.
  for (const Arrival& a : drive(kTodayNs + 2000000000LL, 3, seq))
    if (a.chassis)
      arrivals.push_back(a);
  arrivals = join(arrivals, drive(kTodayNs + 5000000000LL, 2, seq));
  for (const Arrival& a : drive(kTodayNs + 7000000000LL, 3, seq))
    if (a.radar)
      arrivals.push_back(a);
  arrivals = join(arrivals, drive(kTodayNs + 10000000000LL, 2, seq));
  EXPECT_EQ(bareSync(arrivals), guarded(arrivals));
}

struct JumpCase
{
  const char* name;
  Arrivals before;
  int64_t new_start_ns;
};

// After a jump of both streams the first radar frame and the first two
// chassis samples of the new time are dropped (the third is taken as the
// jump); from then on pairing is that of a fresh synchroniser.
TEST(FramePairing, WholeStreamJumpIsFollowed)
{
  uint32_t seq = 0;
  const std::vector<JumpCase> cases = {
      {"bag played with --loop starts again", drive(kTodayNs, 5, seq), kTodayNs},
      {"simulator restarted at 100 s", drive(kTodayNs, 3, seq), 100000000000LL},
      {"player resumed after a pause of 30 s", drive(kTodayNs, 3, seq), kTodayNs + 33000000000LL},
      {"the node's first frame was hostile", {radarAt(seq++, rawStamp(4294967280u, 0))}, kTodayNs},
  };
  for (const JumpCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Arrivals after = drive(c.new_start_ns, 3, seq);
    ASSERT_TRUE(after[0].radar && after[1].chassis && after[2].chassis);
    const Arrivals kept_after(after.begin() + 3, after.end());
    Pairs want = bareSync(c.before);
    const Pairs fresh = bareSync(kept_after);
    ASSERT_EQ(radarFrames(kept_after), fresh.size());
    want.insert(want.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(want, guarded(join(c.before, after)));
  }
}

// Radar frames every `radar_every` chassis samples (samples every 1 ms, each
// frame stamped with a sample's instant). With `lag` above 0 each frame
// arrives `lag` samples after the sample of its own stamp; below 0 each
// sample arrives -`lag` samples' time after its own frame.
Arrivals laggingDrive(int samples, int radar_every, int lag)
{
  struct Delivery
  {
    int at;
    bool late_stream;
    Arrival message;
  };
  std::vector<Delivery> deliveries;
  uint32_t seq = 0;
  for (int i = 0; i < samples; ++i)
  {
    const ros::Time stamp = ros::Time().fromNSec(kTodayNs + i * 1000000LL);
    deliveries.push_back({i + std::max(0, -lag), lag < 0, chassisAt(seq++, stamp)});
    if (i % radar_every == 0)
      deliveries.push_back({i + std::max(0, lag), lag >= 0, radarAt(seq++, stamp)});
  }
  // By arrival instant; at one instant the leading stream's message first.
  std::stable_sort(deliveries.begin(), deliveries.end(),
                   [](const Delivery& a, const Delivery& b)
                   { return a.at < b.at || (a.at == b.at && !a.late_stream && b.late_stream); });
  Arrivals out;
  for (const Delivery& d : deliveries)
    out.push_back(d.message);
  return out;
}

// While each message comes within a few of its partner, the pacing lets
// everything through: the pairs are the bare synchroniser's, whatever the
// rates.
TEST(FramePairing, PacingChangesNoPairAtRatesTheNodeTakes)
{
  struct Case
  {
    const char* name;
    int radar_every, lag;
  };
  const std::vector<Case> cases = {
      {"frames with their own sample", 5, 0},
      {"frames 3 samples late", 5, 3},
      {"frames 5 samples late", 5, 5},
      {"one frame per sample", 1, 0},
      {"slow radar: one frame per 40 samples", 40, 2},
      {"frames 7 samples late, one per 2", 2, 7},
      {"samples 3 frames late", 1, -3},
      {"samples 7 frames late", 1, -7},
      {"samples 20 frames' time late, one frame per 5", 5, -20},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Arrivals arrivals = laggingDrive(400, c.radar_every, c.lag);
    EXPECT_EQ(bareSync(arrivals), guarded(arrivals));
  }
}

// A radar stream that lags far behind its samples (large frames queued in the
// transport while the small samples arrive in full): the bare synchroniser's
// 10 places hold only samples far newer than each frame that comes in, and it
// pairs almost none; with the samples paced, every frame finds its own.
TEST(FramePairing, LaggingRadarStreamStillFindsItsSamples)
{
  for (int lag : {30, 200, 1000})
  {
    SCOPED_TRACE("frames " + std::to_string(lag) + " samples late");
    const Arrivals lagging = laggingDrive(3000, 1, lag);
    const Arrivals in_step = laggingDrive(3000, 1, 0);
    const Pairs want = bareSync(in_step);
    ASSERT_EQ(3000u, want.size());
    EXPECT_EQ(want, guarded(lagging));
    EXPECT_LT(bareSync(lagging).size(), want.size() / 10);
  }
}

// Samples that come late behind their frames (roscpp's one network thread
// reading a backlog of frames before it gets to the samples): the bare
// synchroniser's 10 places fill with frames that wait for their samples and
// it drops most of them; with the frames paced, every frame waits here for
// its own, up to kMaxHeldFrames of them.
TEST(FramePairing, LateSamplesStillFindTheirFrames)
{
  for (int lag : {30, 100})
  {
    SCOPED_TRACE("samples " + std::to_string(lag) + " frames late");
    const Arrivals late = laggingDrive(3000, 1, -lag);
    const Pairs want = bareSync(laggingDrive(3000, 1, 0));
    ASSERT_EQ(3000u, want.size());
    EXPECT_EQ(want, guarded(late));
    EXPECT_LT(bareSync(late).size(), want.size() / 2);
  }
}

// Frames waiting beyond kMaxHeldFrames: the oldest are dropped, the rest
// still pair with their own samples.
TEST(FramePairing, FramesBeyondTheWaitingRoomAreDroppedOldestFirst)
{
  const int lag = static_cast<int>(FramePairing::kMaxHeldFrames + 3 * FramePairing::kMaxAhead);
  const Pairs got = guarded(laggingDrive(3000, 1, -lag));
  const Pairs want = bareSync(laggingDrive(3000, 1, 0));
  ASSERT_FALSE(got.empty());
  EXPECT_LT(got.size(), want.size());
  for (const auto& pair : got)
    EXPECT_EQ(pair.first, pair.second + 1) << "a frame paired with another instant's sample";
  EXPECT_EQ(want.back(), got.back());
}
}  // namespace
