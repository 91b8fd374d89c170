// The drive summary computed without a master: each column from named
// verdict sequences, the printed table byte for byte, and when a drive's
// verdicts count as in.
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
  // sent a verdict; radar 0 has ground truth.
  DriveSummary summary({"Radar_point_0", "Radar_point_1"});
  summary.add(verdict("Radar_point_0", {0, false, 80.004f}));
  summary.add(verdict("Radar_point_0", {1, true, 79.5f}));
  summary.add(verdict("Radar_point_0", {2, false, 79}));
  summary.add(verdict("Radar_point_0", {4, true, 6.125f}));
  summary.add(verdict("Radar_point_3", {0, false, 1}));
  for (uint32_t seq = 0; seq < 5; ++seq)
    summary.addTruth(truth("Radar_point_0", seq, seq != 3));

  EXPECT_EQ(
      "Drive summary\n"
      "radar          frames  pass  fail  pass_ratio  nearest_pass_m  farthest_pass_m  longest_fail_run  seq_gaps  "
      "missed_seqs  in_view\n"
      "Radar_point_0       4     2     2       0.500            6.12            79.50                 1         1  "
      "          1        4\n"
      "Radar_point_1       0     0     0       0.000               -                -                 0         0  "
      "          0        -\n"
      "Radar_point_3       1     0     1       0.000               -                -                 0         0  "
      "          0        -\n",
      summary.table());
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
      {"ground truth in", {99.95, 100}, {99.95, 100}, true, {99.95, 100}},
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
    EXPECT_EQ(c.in, summary.verdictsIn(end));
  }
}
