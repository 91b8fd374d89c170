// The drive summary table, computed incrementally from verdicts and ground
// truth.
#include "radar_summary/drive_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace radar_summary
{
namespace
{
// Columns after the radar's: header text, which also sets the width.
const char* const kColumns[] = {
    "frames",           "pass",     "fail",        "pass_ratio", "nearest_pass_m",    "farthest_pass_m",
    "longest_fail_run", "seq_gaps", "missed_seqs", "in_view",    "pass_ratio_in_view"};
const size_t kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);

std::string format(const char* fmt, double value)
{
  char text[64];
  std::snprintf(text, sizeof text, fmt, value);
  return text;
}

std::string count(uint64_t n) { return std::to_string(n); }

// Enters a passing verdict into the nearest and farthest passes of a radar's
// row or of one of its passes; `row.passed` still counts the earlier ones.
template <typename Row>
void notePassPlace(Row& row, const radar_check_msgs::Verdict& verdict)
{
  const float distance = std::fabs(verdict.area_x);
  if (row.passed == 0 || distance < std::fabs(row.nearest_pass_x))
    row.nearest_pass_x = verdict.area_x;
  if (row.passed == 0 || distance > std::fabs(row.farthest_pass_x))
    row.farthest_pass_x = verdict.area_x;
  ++row.passed;
}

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
// Enters a verdict joined to its frame's ground truth.
void countJoined(RadarRow& row, const AwaitingTruth& verdict, bool in_view)
{
  if (!in_view)
    return;
  ++row.truth_in_view_verdicts;
  row.truth_passed_in_view += verdict.passed ? 1 : 0;
  if (verdict.pass < 0)
    return;
  PassRow& pass = row.passes[verdict.pass];
  ++pass.truth_in_view;
  pass.truth_passed_in_view += verdict.passed ? 1 : 0;
}

// Takes the entry of `seq` with `stamp` out of `waiting` into `found`;
// false when there is none (one of the same seq and another stamp belongs
// to an earlier run of the radar and is dropped).
template <typename Entry>
bool takeAwaiting(std::map<uint32_t, Entry>& waiting, uint32_t seq, const ros::Time& stamp, Entry& found)
{
  const auto it = waiting.find(seq);
  if (it == waiting.end())
    return false;
  const bool same = it->second.stamp == stamp;
  found = it->second;
  waiting.erase(it);
  return same;
}

template <typename Entry>
void keepAwaiting(std::map<uint32_t, Entry>& waiting, uint32_t seq, const Entry& entry)
{
  waiting[seq] = entry;
  if (waiting.size() > kMaxAwaiting)
    waiting.erase(waiting.begin());
}
}  // namespace

DriveSummary::DriveSummary(const std::vector<std::string>& radar_topics, double pass_distance_m)
  : pass_distance_m(pass_distance_m)
{
  for (const std::string& topic : radar_topics)
    radars[topic].radar_topic = topic;
}

void DriveSummary::add(const radar_check_msgs::Verdict& verdict, const FrameFacts& facts)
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

  // The pass of the object this frame belongs to, if any.
  const double distance = std::isnan(facts.distance_m) ? std::fabs(verdict.area_x) : facts.distance_m;
  row.pass_tracker.pass_distance_m = pass_distance_m;
  const PassTracker::Step step = row.pass_tracker.add(verdict.header.stamp.toSec(), distance);
  if (step == PassTracker::Step::kBegins)
  {
    PassRow pass;
    pass.number = static_cast<uint32_t>(row.passes.size() + 1);
    pass.start_stamp = verdict.header.stamp;
    pass.closest_m = distance;
    row.passes.push_back(pass);
  }
  PassRow* pass = step == PassTracker::Step::kOutside ? nullptr : &row.passes.back();
  if (pass)
  {
    ++pass->frames;
    pass->end_stamp = verdict.header.stamp;
    pass->closest_m = std::min(pass->closest_m, distance);
  }
  if (facts.in_view >= 0)
  {
    ++row.modelled_frames;
    if (facts.in_view)
    {
      ++row.modelled_in_view;
      row.passed_in_view += verdict.passed ? 1 : 0;
      if (pass)
      {
        ++pass->in_view;
        pass->passed_in_view += verdict.passed ? 1 : 0;
      }
    }
  }

  AwaitingTruth joined;
  joined.stamp = verdict.header.stamp;
  joined.passed = verdict.passed;
  joined.pass = pass ? static_cast<int>(row.passes.size() - 1) : -1;
  AwaitingVerdict truth;
  if (takeAwaiting(row.awaiting_verdict, verdict.seq, verdict.header.stamp, truth))
    countJoined(row, joined, truth.in_view);
  else
    keepAwaiting(row.awaiting_truth, verdict.seq, joined);

  if (!verdict.passed)
  {
    ++row.failed;
    // A run is counted once the pass has passed a frame and closes at the
    // next passing frame of the same pass.
    if (pass && pass->passed > 0)
      ++pass->fail_run;
    return;
  }
  notePassPlace(row, verdict);
  if (!pass)
    return;
  notePassPlace(*pass, verdict);
  pass->longest_fail_run = std::max(pass->longest_fail_run, pass->fail_run);
  pass->fail_run = 0;
  row.longest_fail_run = std::max(row.longest_fail_run, pass->longest_fail_run);
}

void DriveSummary::addTruth(const radar_check_msgs::SimTruth& truth)
{
  RadarRow& row = radars[truth.radar_topic];
  row.radar_topic = truth.radar_topic;
  ++row.truth_frames;
  if (truth.in_view)
    ++row.in_view;
  row.last_truth_stamp = std::max(row.last_truth_stamp, truth.header.stamp);

  AwaitingTruth verdict;
  if (takeAwaiting(row.awaiting_truth, truth.seq, truth.header.stamp, verdict))
    countJoined(row, verdict, truth.in_view);
  else
  {
    AwaitingVerdict waiting;
    waiting.stamp = truth.header.stamp;
    waiting.in_view = truth.in_view;
    keepAwaiting(row.awaiting_verdict, truth.seq, waiting);
  }
}

bool DriveSummary::verdictsIn(const ros::Time& end) const
{
  // Once any radar's ground truth came in, a simulator publishes it for
  // every radar, though a truth topic may connect after the verdicts' did.
  const bool with_truth =
      std::any_of(radars.begin(), radars.end(),
                  [](const std::pair<const std::string, RadarRow>& r) { return r.second.truth_frames > 0; });
  for (const auto& entry : radars)
  {
    const RadarRow& row = entry.second;
    if (row.frames == 0 || (with_truth && row.last_truth_stamp < row.last_verdict_stamp))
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

std::string DriveSummary::table(const std::string& title) const
{
  size_t radar_width = std::string("radar").size();
  for (const auto& entry : radars)
  {
    radar_width = std::max(radar_width, entry.first.size());
    if (!entry.second.passes.empty())
      radar_width = std::max(radar_width, ("  pass " + count(entry.second.passes.back().number)).size());
  }

  std::string out = title + "\n";
  appendLine(out, "radar", radar_width, std::vector<std::string>(kColumns, kColumns + kColumnCount));
  for (const auto& entry : radars)
  {
    const RadarRow& row = entry.second;
    const bool passed = row.passed > 0;
    // The in_view and pass_ratio_in_view cells: by FrameFacts when they
    // knew any frame's state, else by the ground truth, else none.
    const bool modelled = row.modelled_frames > 0;
    const bool truth = !modelled && row.truth_frames > 0;
    const auto inView = [modelled, truth](uint64_t model_in_view, double model_ratio, uint64_t truth_shown,
                                          uint64_t truth_in_view, double truth_ratio)
    {
      const auto ratio = [](uint64_t n, double value) { return n ? format("%.3f", value) : std::string("-"); };
      if (modelled)
        return std::make_pair(count(model_in_view), ratio(model_in_view, model_ratio));
      if (truth)
        return std::make_pair(count(truth_shown), ratio(truth_in_view, truth_ratio));
      return std::make_pair(std::string("-"), std::string("-"));
    };
    const auto cells = inView(row.modelled_in_view, row.passRatioInView(), row.in_view, row.truth_in_view_verdicts,
                              row.truthPassRatioInView());
    appendLine(out, row.radar_topic, radar_width,
               {count(row.frames), count(row.passed), count(row.failed), format("%.3f", row.passRatio()),
                passed ? format("%.2f", row.nearest_pass_x) : "-", passed ? format("%.2f", row.farthest_pass_x) : "-",
                count(row.longest_fail_run), count(row.seq_gaps), count(row.missed_seqs), cells.first, cells.second});
    for (const PassRow& pass : row.passes)
    {
      const bool p = pass.passed > 0;
      const auto pass_cells = inView(pass.in_view, pass.passRatioInView(), pass.truth_in_view, pass.truth_in_view,
                                     pass.truthPassRatioInView());
      appendLine(
          out, "  pass " + count(pass.number), radar_width,
          {count(pass.frames), count(pass.passed), count(pass.frames - pass.passed), format("%.3f", pass.passRatio()),
           p ? format("%.2f", pass.nearest_pass_x) : "-", p ? format("%.2f", pass.farthest_pass_x) : "-",
           count(pass.longest_fail_run), "-", "-", pass_cells.first, pass_cells.second});
    }
  }
  return out;
}
}  // namespace radar_summary
