// The summary of one drive: per radar, how many frames the gate judged, how
// many passed, where the radar passed, its longest failing stretch, the frames
// whose verdict never arrived and, with the simulator's ground truth, the
// frames in which the object was in view. Fed one verdict at a time, in the
// order they were published (live from the verdict topics, offline from a
// bag), so a day of drives costs no more memory than one row per radar.
#ifndef RADAR_SUMMARY_DRIVE_SUMMARY_H
#define RADAR_SUMMARY_DRIVE_SUMMARY_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <ros/time.h>

#include <radar_check_msgs/SimTruth.h>
#include <radar_check_msgs/Verdict.h>

namespace radar_summary
{
// One radar's row of the table.
struct RadarRow
{
  std::string radar_topic;  // "Radar_point_<n>"
  uint64_t frames = 0;      // verdicts received
  uint64_t passed = 0;
  uint64_t failed = 0;
  // area_x (m) of the passing verdicts closest to and farthest from the
  // vehicle, by distance (behind the vehicle area_x is negative); meaningful
  // only when passed > 0.
  float nearest_pass_x = 0;
  float farthest_pass_x = 0;
  // Longest run of failing frames between the first and the last pass.
  uint64_t longest_fail_run = 0;
  // Places where a verdict's seq is more than one above the one before, and
  // the seqs missing there. A seq below the one before (a restarted radar)
  // starts a new count without a gap.
  uint64_t seq_gaps = 0;
  uint64_t missed_seqs = 0;
  // Ground truth: frames described, and those with the object in view.
  uint64_t truth_frames = 0;
  uint64_t in_view = 0;

  // Stamps of the last two verdicts and of the last ground truth (radar
  // frame stamps), for knowing when a drive is in.
  ros::Time last_verdict_stamp;
  ros::Time previous_verdict_stamp;
  ros::Time last_truth_stamp;
  // Bookkeeping of the incremental counts.
  uint32_t last_seq = 0;
  uint64_t fail_run = 0;  // failing frames since the last pass

  double passRatio() const { return frames ? static_cast<double>(passed) / frames : 0.0; }
};

class DriveSummary
{
public:
  // `radar_topics`: the rows the table always holds, even when no verdict
  // arrived for them (a radar that delivered nothing is a finding). Verdicts
  // and truth of other radars add rows of their own.
  explicit DriveSummary(const std::vector<std::string>& radar_topics = {});

  void add(const radar_check_msgs::Verdict& verdict);
  void addTruth(const radar_check_msgs::SimTruth& truth);

  // Whether every row holds the verdicts of a drive that ended at `end` (the
  // stamp of its last sample): its last verdict is not before `end`, or lies
  // within half a frame period (the spacing of its last two verdicts) of it,
  // so that no later frame fits in the drive; and a row with ground truth has
  // the truth of its last verdict's frame.
  bool verdictsIn(const ros::Time& end) const;

  // The rows, ordered by radar topic.
  std::vector<RadarRow> rows() const;

  // The table as printed: a title line, a header line and one line per row,
  // each ended by a line end. Ratios with three decimals, distances in metres
  // with two; "-" where a row has no pass or no ground truth.
  std::string table() const;

  std::map<std::string, RadarRow> radars;
};
}  // namespace radar_summary

#endif  // RADAR_SUMMARY_DRIVE_SUMMARY_H
