// The drive summary computed without a master: each column from named
// verdict sequences, the printed table byte for byte, and when a drive's
// verdicts count as in.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "radar_summary/drive_summary.h"

using radar_summary::DriveSummary;
using radar_summary::RadarRow;

namespace
{
// One verdict of a sequence: seq, pass, area_x (m).
struct Step
{
  uint32_t seq;
  bool passed;
  float area_x;
};

radar_check_msgs::Verdict verdict(const std::string& topic, const Step& step, double stamp_s = 0)
{
  radar_check_msgs::Verdict v;
  v.header.stamp = ros::Time(stamp_s);
  v.radar_topic = topic;
  v.seq = step.seq;
  v.area_x = step.area_x;
  v.passed = step.passed;
  return v;
}

radar_check_msgs::SimTruth truth(const std::string& topic, uint32_t seq, bool in_view, double stamp_s = 0)
{
  radar_check_msgs::SimTruth t;
  t.header.stamp = ros::Time(stamp_s);
  t.radar_topic = topic;
  t.seq = seq;
  t.in_view = in_view;
  return t;
}

RadarRow rowOf(const std::vector<Step>& steps)
{
  DriveSummary summary;
  for (const Step& step : steps)
    summary.add(verdict("Radar_point_0", step));
  return summary.radars.at("Radar_point_0");
}
}  // namespace

TEST(DriveSummary, RowsFromVerdictSequences)
{
  struct Case
  {
    const char* name;
    std::vector<Step> steps;
    uint64_t passed, failed;
    float nearest, farthest;  // checked when passed > 0
    uint64_t longest_fail_run, seq_gaps, missed_seqs;
  };
  const std::vector<Case> cases = {
      {"no pass at all", {{0, false, 80}, {1, false, 79}}, 0, 2, 0, 0, 0, 0, 0},
      // Fails before the first and after the last pass are no run.
      {"fails only around one pass stretch",
       {{0, false, 80}, {1, true, 79}, {2, true, 78}, {3, false, 77}, {4, false, 76}},
       2,
       3,
       78,
       79,
       0,
       0,
       0},
      {"the longest of two runs between passes",
       {{0, true, 50},
        {1, false, 49},
        {2, true, 48},
        {3, false, 47},
        {4, false, 46},
        {5, false, 45},
        {6, true, 44},
        {7, false, 43},
        {8, false, 42},
        {9, false, 41},
        {10, false, 40}},
       3,
       8,
       44,
       50,
       3,
       0,
       0},
      // Rear radars pass with the object behind: nearest by distance.
      {"behind the vehicle", {{0, true, -5}, {1, true, -3.5f}, {2, true, -20}}, 3, 0, -3.5f, -20, 0, 0, 0},
      {"passes on both sides of the vehicle", {{0, true, 6}, {1, true, -2}, {2, true, -30}}, 3, 0, -2, -30, 0, 0, 0},
      {"two gaps in seq",
       {{3, true, 10}, {4, true, 9}, {7, true, 8}, {8, true, 7}, {18, false, 6}},
       4,
       1,
       7,
       10,
       0,
       2,
       11},
      {"a restarted radar starts its seq again",
       {{5, true, 10}, {6, true, 9}, {0, true, 8}, {1, true, 7}},
       4,
       0,
       7,
       10,
       0,
       0,
       0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const RadarRow row = rowOf(c.steps);
    EXPECT_EQ(c.steps.size(), row.frames);
    EXPECT_EQ(c.passed, row.passed);
    EXPECT_EQ(c.failed, row.failed);
    EXPECT_DOUBLE_EQ(static_cast<double>(c.passed) / c.steps.size(), row.passRatio());
    if (c.passed > 0)
    {
      EXPECT_FLOAT_EQ(c.nearest, row.nearest_pass_x);
      EXPECT_FLOAT_EQ(c.farthest, row.farthest_pass_x);
    }
    EXPECT_EQ(c.longest_fail_run, row.longest_fail_run);
    EXPECT_EQ(c.seq_gaps, row.seq_gaps);
    EXPECT_EQ(c.missed_seqs, row.missed_seqs);
  }
}

TEST(DriveSummary, TablePrintsEveryRadarAskedForAndTruth)
{
  // Radar 1 was asked for and sent nothing; radar 3 was not asked for but
  // sent a verdict; radar 0 has ground truth, which puts frame 2 out of view
  // and describes frame 3, whose verdict never came: in view 4 of the
  // truth's frames, 2 passing of the 3 verdicts in view.
  DriveSummary summary({"Radar_point_0", "Radar_point_1"});
  summary.add(verdict("Radar_point_0", {0, false, 80.004f}));
  summary.add(verdict("Radar_point_0", {1, true, 79.5f}));
  summary.add(verdict("Radar_point_0", {2, false, 79}));
  summary.add(verdict("Radar_point_0", {4, true, 6.125f}));
  summary.add(verdict("Radar_point_3", {0, false, 1}));
  for (uint32_t seq = 0; seq < 5; ++seq)
    summary.addTruth(truth("Radar_point_0", seq, seq != 2));

  EXPECT_EQ(
      "Drive summary\n"
      "radar          frames  pass  fail  pass_ratio  nearest_pass_m  farthest_pass_m  longest_fail_run  seq_gaps  "
      "missed_seqs  in_view  pass_ratio_in_view\n"
      "Radar_point_0       4     2     2       0.500            6.12            79.50                 1         1  "
      "          1        4               0.667\n"
      "  pass 1            4     2     2       0.500            6.12            79.50                 1         -  "
      "          -        3               0.667\n"
      "Radar_point_1       0     0     0       0.000               -                -                 0         0  "
      "          0        -                   -\n"
      "Radar_point_3       1     0     1       0.000               -                -                 0         0  "
      "          0        -                   -\n"
      "  pass 1            1     0     1       0.000               -                -                 0         -  "
      "          -        -                   -\n",
      summary.table());
}

// Two passes of the object with the in-view state of every frame known: a
// pass from the first frame ahead within the pass distance to the last one
// before the object is farther again; failing runs only within a pass.
TEST(DriveSummary, PassesOfTheObject)
{
  struct Frame
  {
    float area_x;
    double distance;  // NaN: |area_x|
    int in_view;
    bool passed;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Frame> frames = {
      {120, nan, 0, true},    // 0: too far ahead
      {90, nan, 1, true},     // 1: pass 1 starts
      {40, nan, 1, false},    // 2
      {8, 10.5, 1, true},     // 3: closest of pass 1
      {-30, nan, 0, false},   // 4
      {-90, nan, 0, false},   // 5: last of pass 1
      {-110, nan, 0, false},  // 6: too far behind
      {-150, nan, 0, false},  // 7
      {95, nan, 1, true},     // 8: pass 2 starts
      {50, nan, 1, false},    // 9
      {20, nan, 1, false},    // 10
      {5, 4, 1, true},        // 11
      {-20, nan, 0, true},    // 12: the drive ends within pass 2
  };
  DriveSummary summary({}, 100);
  for (size_t i = 0; i < frames.size(); ++i)
  {
    radar_summary::FrameFacts facts;
    facts.distance_m = frames[i].distance;
    facts.in_view = frames[i].in_view;
    summary.add(verdict("Radar_point_0", {static_cast<uint32_t>(i), frames[i].passed, frames[i].area_x}, 10.0 + i),
                facts);
    // Ground truth that differs from the model: the table keeps the model's.
    summary.addTruth(truth("Radar_point_0", static_cast<uint32_t>(i), true, 10.0 + i));
  }
  const RadarRow& row = summary.radars.at("Radar_point_0");
  ASSERT_EQ(2u, row.passes.size());
  struct Want
  {
    double start, end, closest;
    uint64_t frames, passed, in_view, passed_in_view, longest_fail_run;
    float nearest, farthest;
  };
  const Want want[] = {{11, 15, 10.5, 5, 2, 3, 2, 1, 8, 90}, {18, 22, 4, 5, 3, 4, 2, 2, 5, 95}};
  for (size_t k = 0; k < 2; ++k)
  {
    SCOPED_TRACE("pass " + std::to_string(k + 1));
    const radar_summary::PassRow& p = row.passes[k];
    EXPECT_EQ(k + 1, p.number);
    EXPECT_EQ(ros::Time(want[k].start), p.start_stamp);
    EXPECT_EQ(ros::Time(want[k].end), p.end_stamp);
    EXPECT_DOUBLE_EQ(want[k].closest, p.closest_m);
    EXPECT_EQ(want[k].frames, p.frames);
    EXPECT_EQ(want[k].passed, p.passed);
    EXPECT_EQ(want[k].in_view, p.in_view);
    EXPECT_EQ(want[k].passed_in_view, p.passed_in_view);
    EXPECT_EQ(want[k].longest_fail_run, p.longest_fail_run);
    EXPECT_FLOAT_EQ(want[k].nearest, p.nearest_pass_x);
    EXPECT_FLOAT_EQ(want[k].farthest, p.farthest_pass_x);
  }
  // The four fails between pass 1's last passing frame and pass 2's first
  // cross the gap between the passes: no run.
  EXPECT_EQ(2u, row.longest_fail_run);
  EXPECT_EQ(13u, row.modelled_frames);
  EXPECT_EQ(7u, row.modelled_in_view);
  EXPECT_EQ(4u, row.passed_in_view);
  EXPECT_DOUBLE_EQ(4.0 / 7, row.passRatioInView());
  EXPECT_NE(std::string::npos, summary.table().find("\n  pass 2            5     3     2       0.600            5.00"
                                                    "            95.00                 2         -            -"
                                                    "        4               0.500\n"))
      << summary.table();
}

// Without FrameFacts, the frames in view and their passing share come from
// the ground truth, joined to the verdicts by seq whichever comes first.
TEST(DriveSummary, InViewFromTheTruthJoinedBySeq)
{
  // A verdict ('V': seq, passed, area_x) or a truth ('T': seq, in_view),
  // stamped `stamp` s, or seq s when NaN.
  struct Event
  {
    char kind;
    uint32_t seq;
    bool flag;
    float area_x = 50;
    double stamp = std::numeric_limits<double>::quiet_NaN();
  };
  struct Case
  {
    const char* name;
    std::vector<Event> events;
    uint64_t in_view, passed_in_view;                   // the row's, joined
    std::vector<std::pair<uint64_t, uint64_t>> passes;  // in view and passing per pass, joined
  };
  std::vector<Event> beyond_the_limit;
  for (uint32_t seq = 0; seq <= radar_summary::kMaxAwaiting; ++seq)
    beyond_the_limit.push_back({'V', seq, true});
  beyond_the_limit.push_back({'T', 0, true});  // its verdict was dropped
  beyond_the_limit.push_back({'T', static_cast<uint32_t>(radar_summary::kMaxAwaiting), true});
  const std::vector<Case> cases = {
      {"truth before the verdict", {{'T', 0, true}, {'V', 0, true}}, 1, 1, {{1, 1}}},
      {"truth after the verdict", {{'V', 0, true}, {'T', 0, true}}, 1, 1, {{1, 1}}},
      {"out of view", {{'T', 0, false}, {'V', 0, true}, {'V', 1, false}, {'T', 1, false}}, 0, 0, {{0, 0}}},
      {"a frame without truth", {{'V', 0, true}, {'V', 1, false}, {'T', 1, true}}, 1, 0, {{1, 0}}},
      {"truth without a verdict", {{'T', 0, true}, {'T', 1, true}, {'V', 1, false}}, 1, 0, {{1, 0}}},
      {"truth of an earlier run, then of this one",
       {{'T', 0, true, 50, 7.0}, {'V', 0, true}, {'T', 0, true}},
       1,
       1,
       {{1, 1}}},
      // Frame 1 lies behind, between the passes; the truth of pass 1's frame
      // comes once pass 2 has begun.
      {"truth late across passes",
       {{'V', 0, true, 90}, {'V', 1, false, -120}, {'V', 2, false, 90}, {'T', 2, true}, {'T', 1, true}, {'T', 0, true}},
       3,
       1,
       {{1, 1}, {1, 0}}},
      {"a verdict waiting beyond the limit", beyond_the_limit, 1, 1, {{1, 1}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DriveSummary summary;
    for (const Event& e : c.events)
    {
      const double stamp = std::isnan(e.stamp) ? e.seq : e.stamp;
      if (e.kind == 'V')
        summary.add(verdict("Radar_point_0", {e.seq, e.flag, e.area_x}, stamp));
      else
        summary.addTruth(truth("Radar_point_0", e.seq, e.flag, stamp));
    }
    const RadarRow& row = summary.radars.at("Radar_point_0");
    EXPECT_EQ(c.in_view, row.truth_in_view_verdicts);
    EXPECT_EQ(c.passed_in_view, row.truth_passed_in_view);
    EXPECT_EQ(0u, row.modelled_in_view);
    ASSERT_EQ(c.passes.size(), row.passes.size());
    for (size_t k = 0; k < c.passes.size(); ++k)
    {
      SCOPED_TRACE("pass " + std::to_string(k + 1));
      EXPECT_EQ(c.passes[k].first, row.passes[k].truth_in_view);
      EXPECT_EQ(c.passes[k].second, row.passes[k].truth_passed_in_view);
    }
    EXPECT_LE(row.awaiting_truth.size(), radar_summary::kMaxAwaiting);
  }
}

TEST(DriveSummary, VerdictsInOnceEveryRadarReachedTheEnd)
{
  const ros::Time end(100.0);
  struct Case
  {
    const char* name;
    std::vector<double> stamps_0, stamps_1;  // s, of the verdicts of radars 0 and 1
    bool in;
    std::vector<double> truth_1 = {};  // s, stamps of radar 1's ground truth
    std::vector<double> truth_0 = {};  // s, stamps of radar 0's ground truth
  };
  const std::vector<Case> cases = {
      {"nothing yet", {}, {}, false},
      {"one radar sent nothing", {99.95, 100}, {}, false},
      {"both at the end", {99.95, 100}, {99.95, 100}, true},
      {"a frame period short of the end", {99.95, 100}, {99.9, 99.95}, false},
      // No later frame of that radar fits before the end.
      {"within half a frame period", {99.95, 100}, {99.9, 99.99}, true},
      {"a single verdict short of the end", {99.95, 100}, {99.99}, false},
      {"past the end", {100.05}, {99.95, 100}, true},
      // The truth of a frame is published before its verdict can be.
      {"ground truth still on its way", {99.95, 100}, {99.95, 100}, false, {99.95}},
      {"ground truth in", {99.95, 100}, {99.95, 100}, true, {99.95, 100}, {99.95, 100}},
      // With a simulator's truth on the graph every radar's is on its way,
      // though its topic may connect after the verdicts' did.
      {"no ground truth yet of one radar", {99.95, 100}, {99.95, 100}, false, {}, {99.95, 100}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DriveSummary summary({"Radar_point_0", "Radar_point_1"});
    for (double stamp : c.stamps_0)
      summary.add(verdict("Radar_point_0", {0, true, 0}, stamp));
    for (double stamp : c.stamps_1)
      summary.add(verdict("Radar_point_1", {0, true, 0}, stamp));
    for (double stamp : c.truth_1)
      summary.addTruth(truth("Radar_point_1", 0, true, stamp));
    for (double stamp : c.truth_0)
      summary.addTruth(truth("Radar_point_0", 0, true, stamp));
    EXPECT_EQ(c.in, summary.verdictsIn(end));
  }
}
