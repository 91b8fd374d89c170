// The pairing without a master (ros::Time::init only): the guard's decision
// on sequences of stamps, and the pairs the whole pairing hands on when
// hostile stamps, pauses, jumps or lagging streams come in, compared with a
// bare synchroniser fed only the honest messages.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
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
using radar_test_tools::rawStamp;
const StampGuard::Stream kR = StampGuard::kRadar;
const StampGuard::Stream kC = StampGuard::kChassis;
const uint32_t kToday = 1798000000;  // 2026-12-23, seconds since the epoch
const int64_t kTodayNs = static_cast<int64_t>(kToday) * 1000000000LL;
const int64_t kMs = 1000000;

ros::Time fromNs(int64_t ns) { return ros::Time().fromNSec(static_cast<uint64_t>(ns)); }

struct Step
{
  StampGuard::Stream stream;
  uint32_t sec, nsec;
  int64_t receipt_ms;  // after kToday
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
                 bad = Decision::kDropNotNormalised, off = Decision::kDropOutOfLine;
  const uint32_t t = kToday;
  const std::vector<GuardCase> cases = {
      {"sound streams",
       {{kR, t, 0, 0, ok}, {kC, t, 5000000, 5, ok}, {kC, t, 25000000, 25, ok}, {kR, t, 100000000, 100, ok}}},
      {"first stamp of the node is taken as it is; the other stream starts near it",
       {{kC, 42, 0, 0, ok}, {kR, 42, 500000000, 0, ok}}},
      {"a stream that starts far from the other one",
       {{kC, t, 0, 0, ok}, {kR, t - 5, 0, 0, far}, {kR, t, 20000000, 20, ok}}},
      {"nanoseconds not normalised",
       {{kR, t, 0, 0, ok},
        {kR, t, 999999999, 1000, ok},
        {kR, t, 1000000000, 1000, bad},
        {kC, t, 2000000000u, 1000, bad},
        {kC, t, 990000000, 1000, ok}}},
      {"one radar frame far in the future, then sound ones",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, 3800000000u, 0, 1, far},
        {kR, t, 100000000, 100, ok},
        {kC, t, 100000000, 100, ok}}},
      {"the radar frame that overflowed the synchroniser",
       {{kR, t, 0, 0, ok}, {kC, t, 0, 0, ok}, {kR, 4294967280u, 0, 1, far}, {kR, t, 100000000, 100, ok}}},
      {"the chassis sample that overflowed the synchroniser",
       {{kR, t, 0, 0, ok}, {kC, t, 0, 0, ok}, {kC, 3948000000u, 0, 1, far}, {kC, t, 20000000, 20, ok}}},
      {"a stamp far in the past", {{kR, t, 0, 0, ok}, {kC, t, 0, 0, ok}, {kR, 0, 0, 1, far}, {kR, t - 2, 0, 2, far}}},
      {"behind its stream's newest stamp",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, t, 100000000, 100, ok},
        {kR, t, 50000000, 150, off},
        {kR, t - 1, 600000000, 200, off},
        {kR, t, 100000000, 200, ok},
        {kR, t, 200000000, 300, ok}}},
      {"ahead of its stream and of the other one",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, t, 900000000, 50, off},
        {kR, t, 50000000, 50, ok},
        {kR, t + 9, 900000000, 60, far},
        {kC, t, 60000000, 60, ok},
        {kR, t, 100000000, 100, ok}}},
      {"a lead of just max_lead_ns beyond the receipt times, and just more",
       {{kR, t, 0, 0, ok}, {kC, t, 0, 0, ok}, {kR, t, 300000000, 50, ok}, {kR, t, 600000001, 100, off}}},
      {"ahead of its own stream but not of the other one: frames its publisher could not keep",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kC, t + 2, 0, 2000, ok},
        {kR, t, 100000000, 2000, ok},
        {kR, t + 1, 950000000, 2001, ok}}},
      {"a backlog drains, then the messages its publisher kept: latency no shorter than the stream's least",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, t, 100000000, 3000, ok},
        {kR, t + 2, 0, 3001, ok},
        {kR, t + 9, 900000000, 3002, far},
        {kR, t + 2, 50000000, 3051, ok}}},
      {"both streams resume after a pause of 30 s: at once",
       {{kR, t, 0, 0, ok}, {kC, t, 0, 0, ok}, {kR, t + 30, 0, 30000, ok}, {kC, t + 30, 10000000, 30010, ok}}},
      {"one stream resumes after a pause of 3 s, the other went on",
       {{kR, t, 0, 0, ok}, {kC, t, 0, 0, ok}, {kC, t + 3, 0, 3000, ok}, {kR, t + 3, 20000000, 3020, ok}}},
      {"far messages of both streams near each other are a jump",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, 100, 0, 10, far},
        {kC, 100, 5000000, 15, far},
        {kC, 100, 20000000, 20, jump},
        {kR, 100, 100000000, 100, ok},
        {kC, 100, 120000000, 120, ok},
        {kR, t, 150000000, 150, far}}},
      {"far frames of one stream alone never jump within 1 s",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, 100, 0, 10, far},
        {kR, 100, 20000000, 20, far},
        {kR, 100, 40000000, 30, far},
        {kR, 100, 60000000, 40, far},
        {kC, t, 50000000, 50, ok}}},
      {"a run of one stream alone is its new time after more than 1 s",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, t + 5, 0, 10, far},
        {kR, t + 5, 500000000, 510, far},
        {kR, t + 6, 0, 1010, far},
        {kC, t + 1, 0, 1010, ok},
        {kR, t + 6, 100000000, 1110, jump},
        {kR, t + 6, 200000000, 1210, ok}}},
      {"but not a day from the other stream",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, 100, 0, 10, far},
        {kR, 100, 500000000, 510, far},
        {kR, 101, 100000000, 1110, far}}},
      {"far frames interleaved with sound ones never jump",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, 3800000000u, 0, 0, far},
        {kR, t, 100000000, 100, ok},
        {kR, 3800000000u, 0, 600, far},
        {kR, t, 200000000, 200, ok},
        {kR, 3800000000u, 0, 1200, far},
        {kR, t, 300000000, 300, ok}}},
      {"a frame not normalised does not break a run",
       {{kR, t, 0, 0, ok},
        {kC, t, 0, 0, ok},
        {kR, 50, 0, 10, far},
        {kR, 50, 1500000000u, 15, bad},
        {kC, 50, 100000000, 20, far},
        {kC, 50, 200000000, 30, jump}}},
      {"a hostile first frame is left behind once both streams go on",
       {{kR, 4294967280u, 0, 0, ok},
        {kC, t, 0, 0, far},
        {kC, t, 20000000, 20, far},
        {kR, t, 50000000, 50, jump},
        {kC, t, 40000000, 40, ok},
        {kR, t, 100000000, 100, ok}}},
  };
  for (const GuardCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    StampGuard guard;
    for (size_t i = 0; i < c.steps.size(); ++i)
    {
      const Step& s = c.steps[i];
      EXPECT_EQ(static_cast<int>(s.want),
                static_cast<int>(guard.check(s.stream, rawStamp(s.sec, s.nsec), fromNs(kTodayNs + s.receipt_ms * kMs))))
          << "step " << i;
    }
  }
}

TEST(StampGuard, StreamsNeverDriftMoreThanADayApart)
{
  // The radar goes on alone for a day while the chassis node is silent: its
  // stamps keep in line with its receipt times, but a day from the samples'.
  const int64_t day_ms = 86400LL * 1000;
  StampGuard guard;
  ASSERT_EQ(Decision::kAccept, guard.check(kC, rawStamp(kToday, 0), fromNs(kTodayNs)));
  ASSERT_EQ(Decision::kAccept, guard.check(kR, rawStamp(kToday, 0), fromNs(kTodayNs)));
  EXPECT_EQ(Decision::kAccept,
            guard.check(kR, rawStamp(kToday + 86398, 100000000), fromNs(kTodayNs + (day_ms - 1900) * kMs)));
  EXPECT_EQ(Decision::kDropFar,
            guard.check(kR, rawStamp(kToday + 86400, 100000000), fromNs(kTodayNs + (day_ms + 100) * kMs)));
  ros::Time newest;
  ASSERT_TRUE(guard.newest(kR, newest));
  EXPECT_EQ(rawStamp(kToday + 86398, 100000000), newest);
}

// One message of either stream, with its receipt time, in the order of
// arrival.
struct Arrival
{
  radar_msgs::RadarTarget::ConstPtr radar;
  radar_msgs::ChassisMsg::ConstPtr chassis;
  ros::Time receipt;
};
using Arrivals = std::vector<Arrival>;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;  // radar seq, chassis seq

size_t radarFrames(const Arrivals& arrivals)
{
  return static_cast<size_t>(
      std::count_if(arrivals.begin(), arrivals.end(), [](const Arrival& a) { return a.radar != nullptr; }));
}

Arrival radarAt(uint32_t seq, const ros::Time& stamp, const ros::Time& receipt)
{
  return {boost::make_shared<radar_msgs::RadarTarget>(radar_test_tools::makeFrame(seq, stamp, {})), nullptr, receipt};
}

Arrival chassisAt(uint32_t seq, const ros::Time& stamp, const ros::Time& receipt)
{
  radar_msgs::ChassisMsg m = radar_test_tools::makeChassis(stamp, 0, 0, 3, 4, 0);
  m.header.seq = seq;
  return {nullptr, boost::make_shared<radar_msgs::ChassisMsg>(m), receipt};
}

// `seconds` of a drive from `start_ns`: radar frames at 10 Hz, chassis
// samples at 50 Hz 5 ms after the radar's grid, in stamp order, each received
// 1 ms after its stamp. Seq numbers go on from `seq`, shared by both streams
// so that every message is known.
Arrivals drive(int64_t start_ns, int seconds, uint32_t& seq)
{
  Arrivals out;
  for (int64_t ms = 0; ms < seconds * 1000; ms += 20)
  {
    const int64_t ns = start_ns + ms * kMs;
    if (ms % 100 == 0)
      out.push_back(radarAt(seq++, fromNs(ns), fromNs(ns + kMs)));
    out.push_back(chassisAt(seq++, fromNs(ns + 5 * kMs), fromNs(ns + 6 * kMs)));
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
    offsets_s.push_back(std::fabs((r->header.stamp - c->header.stamp).toSec()));
  }
  Pairs pairs;
  std::vector<double> offsets_s;
};

// What a bare synchroniser with the node's policy (no bound) pairs.
PairLog bareSyncLog(const Arrivals& arrivals)
{
  PairLog log;
  FramePairing::Sync sync{FramePairing::SyncPolicy(PairingLimits().sync_queue)};
  sync.registerCallback(&PairLog::onPair, &log);
  for (const Arrival& a : arrivals)
  {
    if (a.radar)
      sync.add<0>(FramePairing::FrameEvent(a.radar, a.receipt));
    else
      sync.add<1>(FramePairing::SampleEvent(a.chassis, a.receipt));
  }
  return log;
}

Pairs bareSync(const Arrivals& arrivals) { return bareSyncLog(arrivals).pairs; }

struct Paired
{
  PairLog log;
  FrameCounts counts;  // before finish()
  FrameCounts finished;
  std::vector<PairingEvent> events;  // to the end of finish()
  std::string logged;                // on standard error and standard output
};

// The node's pairing over `arrivals`; also checks that, once finished, every
// frame given is judged or counted lost.
Paired paired(const Arrivals& arrivals, const PairingLimits& limits = PairingLimits())
{
  ros::Time::init();
  Paired out;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  FramePairing pairing(
      [&](const radar_msgs::RadarTarget::ConstPtr& r, const radar_msgs::ChassisMsg::ConstPtr& c)
      {
        out.log.onPair(r, c);
        return true;
      },
      limits, [&](const PairingEvent& e) { out.events.push_back(e); });
  for (const Arrival& a : arrivals)
  {
    if (a.radar)
      pairing.addRadar(FramePairing::FrameEvent(a.radar, a.receipt));
    else
      pairing.addChassis(FramePairing::SampleEvent(a.chassis, a.receipt));
  }
  out.counts = pairing.counts();
  pairing.finish();
  out.logged = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
  const FrameCounts& done = pairing.counts();
  out.finished = done;
  EXPECT_EQ(radarFrames(arrivals), done.received);
  EXPECT_EQ(done.received, done.judged + done.lost());
  EXPECT_EQ(out.log.pairs.size(), done.judged);
  return out;
}

Pairs guarded(const Arrivals& arrivals) { return paired(arrivals).log.pairs; }

struct HostileCase
{
  const char* name;
  Arrival hostile;
  bool ends_bare_sync;  // the bare synchroniser throws on it
};

TEST(FramePairing, HostileMessageIsTheOnlyOneLost)
{
  const ros::Time now = fromNs(kTodayNs + 4000000000LL);
  const std::vector<HostileCase> cases = {
      {"radar frame stamped 4294967280 s", radarAt(9000, rawStamp(4294967280u, 0), now), true},
      {"chassis sample stamped 3948000000 s", chassisAt(9000, rawStamp(3948000000u, 0), now), true},
      {"radar frame stamped 3.8e9 s", radarAt(9000, rawStamp(3800000000u, 0), now), false},
      {"radar frame with 2e9 ns", radarAt(9000, rawStamp(kToday + 2, 2000000000u), now), false},
      {"chassis sample with 2e9 ns", chassisAt(9000, rawStamp(kToday + 2, 2000000000u), now), false},
      {"radar frame stamped 0 s", radarAt(9000, rawStamp(0, 0), now), false},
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
    const Paired got = paired(with_hostile);
    EXPECT_EQ(want, got.log.pairs);
    EXPECT_EQ(c.hostile.radar ? 1u : 0u, got.counts.far_stamp);
    EXPECT_EQ(got.counts.far_stamp, got.counts.lost());
    if (c.ends_bare_sync)
    {
      EXPECT_ANY_THROW(bareSync(with_hostile));
    }
  }
}

// The probes of a drive at the demo's rates (radar at 20 Hz, chassis at
// 100 Hz, 400 frames): honest messages with hostile ones put in after some
// of them. Every honest frame must get the pair it gets in the clean drive,
// and the hostile frames must be the only ones lost.
struct Probe
{
  const char* name;
  bool radar;          // hostile radar frames, else chassis samples
  int after_every;     // after every n-th honest frame of the drive (0: after frame 100 only)
  int count;           // hostile messages each time
  int64_t offset_ms;   // from the honest frame's stamp, the first of them
  int64_t spacing_ms;  // between them
  FrameCounts lost;    // what the hostile frames are counted as
};

FrameCounts farStamps(uint64_t n)
{
  FrameCounts c;
  c.far_stamp = n;
  return c;
}

FrameCounts outOfLine(uint64_t n)
{
  FrameCounts c;
  c.out_of_line = n;
  return c;
}

const int kProbeFrames = 400;

Arrivals probeDrive(const Probe* probe)
{
  Arrivals out;
  uint32_t seq = 0;
  uint32_t hostile_seq = 100000;
  const int64_t start = kTodayNs;
  for (int k = 0; k < kProbeFrames * 5 + 10; ++k)  // a sample every 10 ms, a frame every 50 ms
  {
    const int64_t ns = start + k * 10 * kMs;
    out.push_back(chassisAt(seq++, fromNs(ns + 2 * kMs), fromNs(ns + 3 * kMs)));
    if (k % 5 != 0 || k / 5 >= kProbeFrames)
      continue;
    const int frame = k / 5;
    out.push_back(radarAt(seq++, fromNs(ns), fromNs(ns + 4 * kMs)));
    if (!probe || !(probe->after_every == 0 ? frame == 100 : frame % probe->after_every == probe->after_every - 1))
      continue;
    for (int i = 0; i < probe->count; ++i)
    {
      const ros::Time stamp = fromNs(ns + (probe->offset_ms + i * probe->spacing_ms) * kMs);
      const ros::Time receipt = fromNs(ns + 4 * kMs + (i + 1) * 100000);
      out.push_back(probe->radar ? radarAt(hostile_seq++, stamp, receipt) : chassisAt(hostile_seq++, stamp, receipt));
    }
  }
  return out;
}

TEST(FramePairing, AStampOutOfLineCostsOnlyItself)
{
  const std::vector<Probe> probes = {
      {"8 radar frames stamped 9.9 s ahead, once", true, 0, 8, 9900, 50, farStamps(8)},
      {"8 chassis samples stamped 9.9 s ahead, once", false, 0, 8, 9900, 10, FrameCounts()},
      {"8 radar frames stamped 0.9 s ahead, once", true, 0, 8, 900, 10, outOfLine(8)},
      {"after every honest frame, one stamped 9.9 s ahead", true, 1, 1, 9900, 0, farStamps(kProbeFrames)},
      {"after every other frame, one stamped 0.5 s back", true, 2, 1, -500, 0, outOfLine(kProbeFrames / 2)},
      {"after every third frame, three far frames near each other", true, 3, 3, 100000, 20,
       farStamps(kProbeFrames / 3 * 3)},
      {"after every frame, one chassis sample 0.5 s back", false, 1, 1, -500, 0, FrameCounts()},
      {"after every tenth frame, one stamped 0.3 s ahead", true, 10, 1, 300, 0, outOfLine(kProbeFrames / 10)},
      {"8 radar frames stamped 9.9 s back, once", true, 0, 8, -9900, 50, farStamps(8)},
      {"after every frame, chassis samples 9.9 s ahead and back", false, 1, 2, 9900, -19800, FrameCounts()},
  };
  const Paired clean = paired(probeDrive(nullptr));
  ASSERT_EQ(static_cast<uint64_t>(kProbeFrames), clean.counts.judged);
  for (double offset : clean.log.offsets_s)
    ASSERT_LE(offset, 0.010);  // within one chassis period
  for (const Probe& p : probes)
  {
    SCOPED_TRACE(p.name);
    const Paired got = paired(probeDrive(&p));
    EXPECT_EQ(clean.log.pairs, got.log.pairs);
    EXPECT_EQ(clean.counts.judged, got.counts.judged);
    EXPECT_EQ(p.lost.far_stamp, got.counts.far_stamp);
    EXPECT_EQ(p.lost.out_of_line, got.counts.out_of_line);
    EXPECT_EQ(p.lost.lost(), got.counts.lost());
  }
}

TEST(FramePairing, SoundStreamsWithPausesPairAsBefore)
{
  uint32_t seq = 0;
  Arrivals arrivals = drive(kTodayNs, 2, seq);
  // The radar pauses for 3 s while the chassis goes on, then the chassis
  // pauses for 3 s while the radar goes on, then both pause for 30 s (a
  // partition of the link).
  for (const Arrival& a : drive(kTodayNs + 2000000000LL, 3, seq))
    if (a.chassis)
      arrivals.push_back(a);
  arrivals = join(arrivals, drive(kTodayNs + 5000000000LL, 2, seq));
  for (const Arrival& a : drive(kTodayNs + 7000000000LL, 3, seq))
    if (a.radar)
      arrivals.push_back(a);
  arrivals = join(arrivals, drive(kTodayNs + 10000000000LL, 2, seq));
  arrivals = join(arrivals, drive(kTodayNs + 42000000000LL, 2, seq));
  // Unbounded: the frames of the chassis pause pair with the samples around
  // it, as the bare synchroniser pairs them.
  PairingLimits unbounded;
  unbounded.max_pair_offset_s = 0;
  const Paired got = paired(arrivals, unbounded);
  EXPECT_EQ(bareSync(arrivals), got.log.pairs);
  EXPECT_EQ(0u, got.counts.far_stamp + got.counts.out_of_line + got.counts.waiting_room_full);
}

struct JumpCase
{
  const char* name;
  Arrivals before;
  int64_t new_start_ns;
};

// The first radar frame and the first chassis sample of the new time are
// lost (the second sample makes the jump); from then on pairing is that of a
// fresh synchroniser. Receipt times go on as the clock does.
TEST(FramePairing, WholeStreamJumpIsFollowed)
{
  uint32_t seq = 0;
  const std::vector<JumpCase> cases = {
      {"bag played with --loop starts again", drive(kTodayNs, 5, seq), kTodayNs},
      {"simulator restarted at 100 s", drive(kTodayNs, 3, seq), 100000000000LL},
      {"the node's first frame was hostile", {radarAt(seq++, rawStamp(4294967280u, 0), fromNs(kTodayNs))}, kTodayNs},
  };
  for (const JumpCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    Arrivals after = drive(c.new_start_ns, 3, seq);
    const int64_t receipt_shift = c.before.back().receipt.toNSec() + 10 * kMs - after.front().receipt.toNSec();
    for (Arrival& a : after)
      a.receipt = fromNs(a.receipt.toNSec() + receipt_shift);
    ASSERT_TRUE(after[0].radar && after[1].chassis && after[2].chassis);
    const Arrivals kept_after(after.begin() + 2, after.end());
    Pairs want = bareSync(c.before);
    const Pairs fresh = bareSync(kept_after);
    ASSERT_EQ(radarFrames(kept_after), fresh.size());
    want.insert(want.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(want, guarded(join(c.before, after)));
  }
}

// A bound on the pair's offset: both streams pause for 1 s but for one radar
// frame in the middle, which the bare synchroniser pairs with a sample about
// 0.4 s away; max_pair_offset_s gives it no pair, and 0 pairs as the bare
// one.
TEST(FramePairing, NoPairFurtherThanMaxPairOffset)
{
  uint32_t seq = 0;
  Arrivals arrivals = drive(kTodayNs, 2, seq);
  arrivals.push_back(radarAt(seq++, fromNs(kTodayNs + 2500 * kMs), fromNs(kTodayNs + 2501 * kMs)));
  arrivals = join(arrivals, drive(kTodayNs + 3000000000LL, 2, seq));
  const Pairs bare = bareSync(arrivals);

  PairingLimits unbounded;
  unbounded.max_pair_offset_s = 0;
  EXPECT_EQ(bare, paired(arrivals, unbounded).log.pairs);

  for (double bound : {0.1, 0.3})
  {
    SCOPED_TRACE("max_pair_offset_s " + std::to_string(bound));
    PairingLimits limits;
    limits.max_pair_offset_s = bound;
    const Paired got = paired(arrivals, limits);
    // The bare pairs within the bound stay; no other pair is formed.
    const PairLog all = bareSyncLog(arrivals);
    Pairs want;
    for (size_t i = 0; i < all.pairs.size(); ++i)
      if (all.offsets_s[i] <= bound)
        want.push_back(all.pairs[i]);
    ASSERT_LT(want.size(), bare.size());
    EXPECT_EQ(want, got.log.pairs);
    EXPECT_EQ(radarFrames(arrivals) - want.size(), got.counts.no_sample);
    for (double offset : got.log.offsets_s)
      EXPECT_LE(offset, bound);
  }
}

// Radar frames every `radar_every` chassis samples (samples every 1 ms, each
// frame stamped with a sample's instant). With `lag` above 0 each frame
// arrives `lag` samples after the sample of its own stamp; below 0 each
// sample arrives -`lag` samples' time after its own frame. The receipt time
// is the arrival.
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
    const ros::Time stamp = fromNs(kTodayNs + i * kMs);
    const int chassis_at = i + std::max(0, -lag), radar_at = i + std::max(0, lag);
    deliveries.push_back({chassis_at, lag < 0, chassisAt(seq++, stamp, fromNs(kTodayNs + chassis_at * kMs))});
    if (i % radar_every == 0)
      deliveries.push_back({radar_at, lag >= 0, radarAt(seq++, stamp, fromNs(kTodayNs + radar_at * kMs))});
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
// it drops most of them; with the frames paced, every frame waits for its
// own, up to max_held_frames of them.
TEST(FramePairing, LateSamplesStillFindTheirFrames)
{
  // At the drive's 1,000 frames a second, 900 frames wait 0.9 s: most of the
  // waiting room, within the guard's 1 s of the frames' time.
  for (int lag : {30, 100, 900})
  {
    SCOPED_TRACE("samples " + std::to_string(lag) + " frames late");
    const Arrivals late = laggingDrive(3000, 1, -lag);
    const Pairs want = bareSync(laggingDrive(3000, 1, 0));
    ASSERT_EQ(3000u, want.size());
    EXPECT_EQ(want, guarded(late));
    EXPECT_LT(bareSync(late).size(), want.size() / 2);
  }
}

// Frames waiting beyond max_held_frames: the oldest are lost and counted,
// the rest still pair with their own samples.
TEST(FramePairing, FramesBeyondTheWaitingRoomAreDroppedOldestFirst)
{
  const PairingLimits limits;
  const int lag = static_cast<int>(limits.max_held_frames + 3 * limits.max_ahead_messages);
  const Paired got = paired(laggingDrive(3000, 1, -lag));
  const Pairs want = bareSync(laggingDrive(3000, 1, 0));
  ASSERT_FALSE(got.log.pairs.empty());
  EXPECT_LT(got.log.pairs.size(), want.size());
  for (const auto& pair : got.log.pairs)
    EXPECT_EQ(pair.first, pair.second + 1) << "a frame paired with another instant's sample";
  EXPECT_EQ(want.back(), got.log.pairs.back());
  EXPECT_LT(0u, got.counts.waiting_room_full);
}

// The radar frames an event names, by cause.
std::map<PairingEvent::Cause, uint64_t> radarFramesByCause(const std::vector<PairingEvent>& events)
{
  std::map<PairingEvent::Cause, uint64_t> frames;
  for (const PairingEvent& e : events)
    if (e.stream == kR)
      frames[e.cause] += e.cause == PairingEvent::kNoSample ? e.frames : 1;
  return frames;
}

// Every frame the pairing counts as lost comes with an event of its cause,
// and the pairing itself writes nothing, whatever it drops.
TEST(FramePairing, LossesAreReportedByCauseAndNothingIsLogged)
{
  const PairingLimits limits;
  const int lag = static_cast<int>(limits.max_held_frames + 3 * limits.max_ahead_messages);
  uint32_t seq = 0;
  Arrivals hostile = drive(kTodayNs, 2, seq);
  hostile.insert(hostile.begin() + 30, radarAt(9000, rawStamp(4294967280u, 0), hostile[30].receipt));
  const ros::Time behind = fromNs(static_cast<int64_t>(hostile[40].receipt.toNSec()) - 300 * kMs);
  hostile.insert(hostile.begin() + 40, radarAt(9001, behind, hostile[40].receipt));
  hostile.insert(hostile.begin() + 50, chassisAt(9002, rawStamp(0, 0), hostile[50].receipt));
  Arrivals unpaired = drive(kTodayNs, 1, seq);
  unpaired.push_back(radarAt(seq++, fromNs(kTodayNs + 1100 * kMs), fromNs(kTodayNs + 1101 * kMs)));
  struct Case
  {
    const char* name;
    Arrivals arrivals;
    std::vector<PairingEvent::Cause> causes;  // that must come up
  };
  const std::vector<Case> cases = {
      {"hostile stamps", hostile, {PairingEvent::kFarStamp, PairingEvent::kOutOfLine}},
      {"a lagging chassis stream", laggingDrive(3000, 1, -lag), {PairingEvent::kRoomFull}},
      {"a frame without its sample at the end", unpaired, {PairingEvent::kNoSample}},
      {"a jump of both streams", join(drive(kTodayNs, 2, seq), drive(100000000000LL, 2, seq)), {PairingEvent::kJump}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Paired got = paired(c.arrivals, limits);
    EXPECT_EQ("", got.logged);
    std::map<PairingEvent::Cause, uint64_t> frames = radarFramesByCause(got.events);
    EXPECT_EQ(got.finished.far_stamp, frames[PairingEvent::kFarStamp]);
    EXPECT_EQ(got.finished.out_of_line, frames[PairingEvent::kOutOfLine]);
    EXPECT_EQ(got.finished.waiting_room_full, frames[PairingEvent::kRoomFull]);
    EXPECT_EQ(got.finished.no_sample, frames[PairingEvent::kNoSample]);
    for (PairingEvent::Cause cause : c.causes)
      EXPECT_TRUE(std::any_of(got.events.begin(), got.events.end(),
                              [cause](const PairingEvent& e) { return e.cause == cause; }))
          << "cause " << cause;
    for (const PairingEvent& e : got.events)
      EXPECT_FALSE(e.warning(limits).empty());
  }
}

// The warnings a log gives: the drops as doc/pairing.md shows them, and the
// other causes in their words.
TEST(PairingEvent, Warnings)
{
  PairingLimits limits;
  limits.max_pair_offset_s = 0.25;
  auto event = [](PairingEvent::Cause cause, StampGuard::Stream stream)
  {
    PairingEvent e;
    e.cause = cause;
    e.stream = stream;
    return e;
  };
  PairingEvent far = event(PairingEvent::kFarStamp, kR);
  far.seq = 42;
  far.stamp = rawStamp(1798000009, 900000000);
  far.decision = Decision::kDropFar;
  PairingEvent behind = event(PairingEvent::kOutOfLine, kR);
  behind.seq = 43;
  behind.stamp = rawStamp(1797999999, 500000000);
  behind.decision = Decision::kDropOutOfLine;
  PairingEvent sample = far;
  sample.stream = kC;
  PairingEvent lost = event(PairingEvent::kNoSample, kR);
  lost.frames = 3;
  PairingEvent jump = event(PairingEvent::kJump, kC);
  jump.stamp = rawStamp(100, 500000000);
  const std::vector<std::pair<PairingEvent, std::string>> cases = {
      {far, "dropped radar frame 42 stamped 1798000009 s 900000000 ns: it lies far from its stream's newest stamp"},
      {behind,
       "dropped radar frame 43 stamped 1797999999 s 500000000 ns: it is out of line with its stream (ahead of it or "
       "behind its newest)"},
      {sample,
       "dropped chassis sample 42 stamped 1798000009 s 900000000 ns: it lies far from its stream's newest stamp"},
      {event(PairingEvent::kRoomFull, kR),
       "dropped the oldest waiting radar frame: 1000 frames wait for chassis samples to catch up"},
      {event(PairingEvent::kRoomFull, kC),
       "dropped the oldest waiting chassis sample: 4096 samples wait for radar frames to catch up"},
      {lost, "a radar frame found no chassis sample within max_pair_offset (0.25 s) and got no verdict"},
      {jump,
       "the stamps jumped: far chassis samples near each other make the new time; pairing starts again at "
       "100.500000000 s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.second, c.first.warning(limits));
}

// At most one warning per cause and stream within warn_interval_s on the
// clock given; the streams and causes are thinned apart.
TEST(PairingWarnings, OnePerCauseAndStreamAnInterval)
{
  PairingEvent radar_far;
  radar_far.cause = PairingEvent::kFarStamp;
  radar_far.stream = kR;
  PairingEvent chassis_far = radar_far;
  chassis_far.stream = kC;
  PairingEvent radar_behind = radar_far;
  radar_behind.cause = PairingEvent::kOutOfLine;
  struct Step
  {
    const PairingEvent* event;
    double now_s;
    bool warns;
  };
  const std::vector<Step> steps = {
      {&radar_far, 100.0, true},    {&radar_far, 100.5, false},   {&chassis_far, 100.5, true},
      {&radar_behind, 100.6, true}, {&radar_far, 100.999, false}, {&radar_far, 101.0, true},
      {&chassis_far, 101.2, false}, {&chassis_far, 101.5, true},  {&radar_behind, 101.7, true},
  };
  PairingWarnings warnings;
  for (size_t i = 0; i < steps.size(); ++i)
  {
    SCOPED_TRACE("step " + std::to_string(i));
    EXPECT_EQ(steps[i].warns, !warnings.warning(*steps[i].event, steps[i].now_s).empty());
  }
}
}  // namespace
