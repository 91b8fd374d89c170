// The drive summary table, computed incrementally from verdicts and ground
// truth.
#include "radar_summary/drive_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace radar_summary
{
namespace
{
// Columns after the radar's: header text, which also sets the width.
const char* const kColumns[] = {
    "frames",           "pass",     "fail",        "pass_ratio", "nearest_pass_m", "farthest_pass_m",
    "longest_fail_run", "seq_gaps", "missed_seqs", "in_view"};
const size_t kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);

std::string format(const char* fmt, double value)
{
  char text[64];
  std::snprintf(text, sizeof text, fmt, value);
  return text;
}

std::string count(uint64_t n) { return std::to_string(n); }

// Appends `cells` right-aligned under the column headers, after the radar
// column of width `radar_width`.
void appendLine(std::string& out, const std::string& radar, size_t radar_width, const std::vector<std::string>& cells)
{
  out += radar;
  out.append(radar_width - radar.size(), ' ');
  for (size_t i = 0; i < kColumnCount; ++i)
  {
    const size_t width = std::max(std::string(kColumns[i]).size(), cells[i].size());
    out += "  ";
    out.append(width - cells[i].size(), ' ');
    out += cells[i];
  }
  out += '\n';
}
}  // namespace

DriveSummary::DriveSummary(const std::vector<std::string>& radar_topics)
{
  for (const std::string& topic : radar_topics)
    radars[topic].radar_topic = topic;
}

void DriveSummary::add(const radar_check_msgs::Verdict& verdict)
{
  RadarRow& row = radars[verdict.radar_topic];
  row.radar_topic = verdict.radar_topic;
  if (row.frames > 0 && verdict.seq > row.last_seq + 1ull)
  {
    ++row.seq_gaps;
    row.missed_seqs += verdict.seq - row.last_seq - 1ull;
  }
  ++row.frames;
  row.last_seq = verdict.seq;
  row.previous_verdict_stamp = row.last_verdict_stamp;
  row.last_verdict_stamp = verdict.header.stamp;
  if (!verdict.passed)
  {
    ++row.failed;
    // Counted only once the radar has passed: a run closes at the next pass.
    if (row.passed > 0)
      ++row.fail_run;
    return;
  }
  const float distance = std::fabs(verdict.area_x);
  if (row.passed == 0 || distance < std::fabs(row.nearest_pass_x))
    row.nearest_pass_x = verdict.area_x;
  if (row.passed == 0 || distance > std::fabs(row.farthest_pass_x))
    row.farthest_pass_x = verdict.area_x;
  ++row.passed;
  row.longest_fail_run = std::max(row.longest_fail_run, row.fail_run);
  row.fail_run = 0;
}

void DriveSummary::addTruth(const radar_check_msgs::SimTruth& truth)
{
  RadarRow& row = radars[truth.radar_topic];
  row.radar_topic = truth.radar_topic;
  ++row.truth_frames;
  if (truth.in_view)
    ++row.in_view;
  row.last_truth_stamp = std::max(row.last_truth_stamp, truth.header.stamp);
}

bool DriveSummary::verdictsIn(const ros::Time& end) const
{
  for (const auto& entry : radars)
  {
    const RadarRow& row = entry.second;
    if (row.frames == 0 || (row.truth_frames > 0 && row.last_truth_stamp < row.last_verdict_stamp))
      return false;
    if (row.last_verdict_stamp >= end)
      continue;
    if (row.frames < 2 || (end - row.last_verdict_stamp) * 2.0 >= row.last_verdict_stamp - row.previous_verdict_stamp)
      return false;
  }
  return true;
}

std::vector<RadarRow> DriveSummary::rows() const
{
  std::vector<RadarRow> out;
  for (const auto& entry : radars)
    out.push_back(entry.second);
  return out;
}

std::string DriveSummary::table() const
{
  size_t radar_width = std::string("radar").size();
  for (const auto& entry : radars)
    radar_width = std::max(radar_width, entry.first.size());

  std::string out = "Drive summary\n";
  appendLine(out, "radar", radar_width, std::vector<std::string>(kColumns, kColumns + kColumnCount));
  for (const auto& entry : radars)
  {
    const RadarRow& row = entry.second;
    const bool passed = row.passed > 0;
    appendLine(out, row.radar_topic, radar_width,
               {count(row.frames), count(row.passed), count(row.failed), format("%.3f", row.passRatio()),
                passed ? format("%.2f", row.nearest_pass_x) : "-", passed ? format("%.2f", row.farthest_pass_x) : "-",
                count(row.longest_fail_run), count(row.seq_gaps), count(row.missed_seqs),
                row.truth_frames ? count(row.in_view) : "-"});
  }
  return out;
}
}  // namespace radar_summary
