// The gate's health without a master: what GateHealth reports after given
// radar arrivals and verdicts, at given wall times.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "area_gate/gate_health.h"

namespace
{
// A verdict on radar frame `seq`, its radar stamp `offset_s` after its chassis
// sample's.
radar_check_msgs::Verdict verdict(uint32_t seq, bool passed, double offset_s)
{
  // The counts match the flag, so a verdict is consistent in itself: 3 of 5 frames kept with 3
  // needed is a pass, 1 of 5 a fail.
  radar_check_msgs::Verdict v;
  v.seq = seq;
  v.passed = passed;
  v.kept = passed ? 2 : 0;
  v.area_x = 30.5f;
  v.window_kept = passed ? 3 : 1;
  v.window_length = 5;
  v.window_needed = 3;
  // The radar stamp is built from this one, so the chassis stamp must be set first. A negative
  // offset puts the radar frame before its sample: -0.25 turns 1798000000.5 into 1798000000.25.
  // The stamps are far from the small wall times of the events, so an age taken from a stamp by
  // mistake would show at once.
  v.chassis_stamp = ros::Time(1798000000, 500000000);
  v.header.stamp = v.chassis_stamp + ros::Duration(offset_s);
  return v;
}

// One input to GateHealth at wall time at_s. The verdict member is read only when radar_frame is
// false.
struct Event
{
  double at_s;
  bool radar_frame;  // else a verdict
  radar_check_msgs::Verdict verdict;
};

// A row of the Reports table: the events go in list order into a fresh GateHealth, then one report
// is taken at report_s and compared with the last three members.
struct HealthCase
{
  const char* name;
  std::vector<Event> events;
  double report_s;
  int level;
  std::string message;
  bool starts_unpaired;
};

// The verdict stays default-constructed, as the replay loops never look at it for a radar frame.
Event frame(double t) { return {t, true, {}}; }

// Records the verdict alone. The radar frame it belongs to is a separate event, so a healthy case
// lists frame(t) and then pair(t, ...).
Event pair(double t, uint32_t seq, bool passed, double offset_s = 0)
{
  return {t, false, verdict(seq, passed, offset_s)};
}

// Turns the report's key-value list into a map for lookup by name. Looking up a key the report
// lacks yields an empty string, so a renamed key fails its comparison instead of crashing the
// test.
std::map<std::string, std::string> values(const GateHealth::Report& r)
{
  return std::map<std::string, std::string>(r.values.begin(), r.values.end());
}

TEST(GateHealth, Reports)
{
  const int ok = GateHealth::kOk, warn = GateHealth::kWarn, error = GateHealth::kError;
  const std::string no_chassis = GateHealth::kNoChassis, no_radar = GateHealth::kNoRadar;
  // Frames and verdicts age apart, each counting for one second. At 2.2 a verdict from 0.1 is 2.1
  // s old and gone: with a frame from 2.0 the report blames the chassis, with no frame since 0.1
  // it blames the radar. The offset limit of 0.05 s is inclusive and applies to the magnitude,
  // while the message keeps the sign. Too large an offset turns a pass into a warning but leaves a
  // fail an error.
  const std::vector<HealthCase> cases = {
      {"nothing yet", {}, 1.0, warn, no_radar, false},
      {"a pass", {frame(0.5), pair(0.5, 7, true)}, 1.0, ok, "pass", false},
      {"a fail after a pass",
       {frame(0.2), pair(0.2, 7, true), frame(0.3), pair(0.3, 8, false)},
       1.0,
       error,
       "fail",
       false},
      {"a pass after a fail",
       {frame(0.2), pair(0.2, 7, false), frame(0.3), pair(0.3, 8, true)},
       1.0,
       ok,
       "pass",
       false},
      {"a verdict just 1 s old still counts", {frame(1.0), pair(1.0, 7, true)}, 2.0, ok, "pass", false},
      {"radar frames, no verdict at all", {frame(0.1), frame(0.2), frame(0.9)}, 1.0, warn, no_chassis, true},
      {"radar frames go on, the verdicts stopped",
       {frame(0.1), pair(0.1, 7, true), frame(1.5), frame(2.0)},
       2.2,
       warn,
       no_chassis,
       true},
      {"everything stopped", {frame(0.1), pair(0.1, 7, true)}, 2.2, warn, no_radar, false},
      {"pairing offset just within", {frame(0.5), pair(0.5, 7, true, 0.05)}, 1.0, ok, "pass", false},
      {"pairing offset too large after a pass",
       {frame(0.5), pair(0.5, 7, true, 0.08)},
       1.0,
       warn,
       "pass; pairing offset 0.08 s exceeds 0.05 s",
       false},
      {"chassis stamp ahead too far after a fail",
       {frame(0.5), pair(0.5, 7, false, -0.25)},
       1.0,
       error,
       "fail; pairing offset -0.25 s exceeds 0.05 s",
       false},
  };
  for (const HealthCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new object for each case, because a report remembers whether the unpaired spell was
    // already announced.
    GateHealth health;
    for (const Event& e : c.events)
    {
      if (e.radar_frame)
        health.recordRadarFrame(e.at_s);
      else
        health.recordVerdict(e.verdict, e.at_s);
    }
    // Called once and kept: a second call in the same spell would return starts_unpaired as false.
    const GateHealth::Report r = health.report(c.report_s);
    EXPECT_EQ(c.level, r.level);
    EXPECT_EQ(c.message, r.message);
    EXPECT_EQ(c.starts_unpaired, r.starts_unpaired);
  }
}

TEST(GateHealth, KeyValuesOfTheLastVerdict)
{
  GateHealth health;
  EXPECT_EQ("none", values(health.report(0.0))["last seq"]);
  // Starting at 0.05 keeps the times 0.05, 0.15 to 0.95 well away from the edges of the one-second
  // window, so rounding in the sum cannot change the count. At 1.0 all ten are inside, at 1.5 only
  // the five from 0.55 on.
  for (double t = 0.05; t < 1.0; t += 0.1)
    health.recordRadarFrame(t);  // ten frames within the last second
  // This failed verdict is there to be replaced. Each value checked below has to come from number
  // 42, recorded after it.
  health.recordVerdict(verdict(41, false, 0), 0.8);
  health.recordVerdict(verdict(42, true, 0.02), 0.95);
  std::map<std::string, std::string> v = values(health.report(1.0));
  EXPECT_EQ("42", v["last seq"]);
  EXPECT_EQ("2", v["kept"]);
  EXPECT_EQ("30.5 m", v["area_x"]);
  EXPECT_EQ("3 of 5 frames kept a target, 3 needed", v["window"]);
  EXPECT_EQ("0.02 s", v["pairing offset"]);
  EXPECT_EQ("10", v["frames per second"]);
  // Frames older than a second no longer count.
  EXPECT_EQ("5", values(health.report(1.5))["frames per second"]);
}

TEST(GateHealth, FrameCountsOfThePairing)
{
  GateHealth health;
  // Each reason for a loss gets a number of its own, so two swapped keys would show. They add up
  // to 1 + 2 + 3 + 4 + 5 = 15, which is also received less judged, 100 - 85.
  FrameCounts counts;
  counts.received = 100;
  counts.judged = 85;
  counts.far_stamp = 1;
  counts.out_of_line = 2;
  counts.waiting_room_full = 3;
  counts.no_sample = 4;
  counts.short_arrays = 5;
  // The pairing's counts are handed to the report as an argument; they are not recorded in
  // GateHealth beforehand.
  std::map<std::string, std::string> v = values(health.report(1.0, counts));
  EXPECT_EQ("100", v["frames received"]);
  EXPECT_EQ("85", v["frames judged"]);
  EXPECT_EQ("15", v["frames lost"]);
  EXPECT_EQ("1", v["lost: far stamp"]);
  EXPECT_EQ("2", v["lost: out of line"]);
  EXPECT_EQ("3", v["lost: waiting room full"]);
  EXPECT_EQ("4", v["lost: no sample within max_pair_offset"]);
  EXPECT_EQ("5", v["lost: short arrays"]);
}

TEST(GateHealth, SeqGapsAreFramesLostBeforeThePairing)
{
  // The publisher's name goes with the number because gaps are counted for each publisher apart.
  struct Frame
  {
    const char* publisher;
    uint32_t seq;
  };
  struct Case
  {
    const char* name;
    std::vector<Frame> frames;
    uint64_t lost;
  };
  // A gap is the numbers skipped since the same publisher's previous frame: 1 then 5 skips 2, 3
  // and 4, so 3 are lost. A number equal to or below the previous one starts the count afresh
  // without a loss, as with 501 then 0, and 1 then 4 after it adds 2. In the interleaved case /a
  // loses 1 and /b loses 3; compared across publishers, 0 then 100 would look like a large gap.
  const std::vector<Case> cases = {
      {"no frame", {}, 0},
      {"in order", {{"/radar", 0}, {"/radar", 1}, {"/radar", 2}}, 0},
      {"the first frame late: what came before is not counted", {{"/radar", 40}, {"/radar", 41}}, 0},
      {"one gap", {{"/radar", 0}, {"/radar", 1}, {"/radar", 5}, {"/radar", 6}}, 3},
      {"two gaps", {{"/radar", 10}, {"/radar", 12}, {"/radar", 20}}, 1 + 7},
      {"a restart is no loss, a gap after it is",
       {{"/radar", 500}, {"/radar", 501}, {"/radar", 0}, {"/radar", 1}, {"/radar", 4}},
       2},
      {"the same number again is a restart", {{"/radar", 7}, {"/radar", 7}, {"/radar", 8}}, 0},
      {"publishers numbered apart", {{"/a", 0}, {"/b", 100}, {"/a", 1}, {"/b", 101}, {"/a", 3}, {"/b", 105}}, 1 + 3},
      {"the largest numbers", {{"/radar", 4294967293u}, {"/radar", 4294967295u}, {"/radar", 0}}, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    GateHealth health;
    double t = 0.0;
    // The frames are 10 ms apart and the longest case has six, so they all lie within the second
    // before the report.
    for (const Frame& f : c.frames)
      health.recordRadarFrame(t += 0.01, f.publisher, f.seq);
    std::map<std::string, std::string> v = values(health.report(t));
    EXPECT_EQ(std::to_string(c.lost), v["lost before the gate: seq gaps"]);
    // The pairing never saw them: not among its losses.
    EXPECT_EQ("0", v["frames lost"]);
    // The rate counts arrivals only; a gap in the numbers adds nothing to it.
    EXPECT_EQ(std::to_string(c.frames.size()), v["frames per second"]);
  }
}

TEST(GateHealth, UnpairedFramesAreAnnouncedOncePerSpell)
{
  GateHealth health;
  health.recordRadarFrame(0.5);
  EXPECT_TRUE(health.report(1.0).starts_unpaired);
  health.recordRadarFrame(1.5);
  EXPECT_FALSE(health.report(2.0).starts_unpaired);  // the same spell
  // A frame with its verdict makes the gate healthy again, which ends the spell. By 4.0 this
  // verdict is 1.5 s old and no longer counts, while the frame from 3.9 does, so a second spell
  // begins and is announced.
  health.recordRadarFrame(2.5);
  health.recordVerdict(verdict(1, true, 0), 2.5);
  EXPECT_EQ(GateHealth::kOk, health.report(3.0).level);
  health.recordRadarFrame(3.9);
  EXPECT_TRUE(health.report(4.0).starts_unpaired);  // a new spell
}

// With a problem present the level is an error even after a pass, and the usual message follows
// the prefix, so the running state stays readable. Several problems are joined with "; " in the
// order given.
TEST(GateHealth, SetupProblemsAreAnErrorWhateverTheVerdicts)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> problems;
    std::vector<Event> events;
    int level;
    std::string message;
    std::string value;
  };
  const std::string area = "polygon_method 1 (polygon), but vertex_list holds 0 values";
  const std::string entry = "radar 2: no calibration entry Radar4D_2";
  const std::vector<Case> cases = {
      {"none: the verdict decides", {}, {frame(0.5), pair(0.5, 7, true)}, GateHealth::kOk, "pass", "none"},
      {"a pass", {entry}, {frame(0.5), pair(0.5, 7, true)}, GateHealth::kError, "setup problems; pass", entry},
      {"nothing yet", {entry}, {}, GateHealth::kError, "setup problems; no radar frames", entry},
      {"two, joined",
       {area, entry},
       {frame(0.5), pair(0.5, 7, false)},
       GateHealth::kError,
       "setup problems; fail",
       area + "; " + entry},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    GateHealth health;
    // The problems are a plain member, set before the report is taken.
    health.setup_problems = c.problems;
    for (const Event& e : c.events)
    {
      if (e.radar_frame)
        health.recordRadarFrame(e.at_s);
      else
        health.recordVerdict(e.verdict, e.at_s);
    }
    const GateHealth::Report r = health.report(1.0);
    EXPECT_EQ(c.level, r.level);
    EXPECT_EQ(c.message, r.message);
    EXPECT_EQ(c.value, values(r)["setup problems"]);
  }
}
}  // namespace
