// The summary of one drive: per radar, how many frames the gate judged, how
// many passed, where the radar passed, its longest failing stretch within a
// pass of the object, the frames whose verdict never arrived, the frames in
// which the object was in view (from a field-of-view model or the
// simulator's ground truth), and the same per pass of the object. Fed one
// verdict at a time, in the order they were published (live from the verdict
// topics, offline from a bag), so a day of drives costs no more memory than
// one row per radar and pass and a bounded number of frames waiting for
// their ground truth.
#ifndef RADAR_SUMMARY_DRIVE_SUMMARY_H
#define RADAR_SUMMARY_DRIVE_SUMMARY_H

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <ros/time.h>

#include <radar_check_msgs/SimTruth.h>
#include <radar_check_msgs/Verdict.h>

#include "radar_summary/passes.h"

namespace radar_summary
{
// What is known of a verdict's frame beyond the verdict itself.
struct FrameFacts
{
  // Horizontal distance (m) from the vehicle to the check area's centre;
  // NaN: taken as |area_x|.
  double distance_m = std::numeric_limits<double>::quiet_NaN();
  // Whether the radar should see the object in this frame: 1, 0, or -1 when
  // unknown.
  int in_view = -1;
};

// A verdict waiting for its frame's ground truth, or the other way round;
// the two are joined by the frame's seq and must share its stamp.
struct AwaitingVerdict  // a truth whose verdict has not come
{
  ros::Time stamp;
  bool in_view = false;
};
struct AwaitingTruth  // a verdict whose truth has not come
{
  ros::Time stamp;
  bool passed = false;
  int pass = -1;  // index into RadarRow::passes, -1: outside every pass
};

// Frames of one side kept per radar while they wait for the other side; the
// lowest seqs go first beyond it (a frame whose partner is that many frames
// late is taken to have none).
const size_t kMaxAwaiting = 1024;

// One pass of the object, as PassTracker (passes.h) divides a radar's
// frames: one approach and the drive away, while the object is within the
// pass distance; or up to the drive's end.
struct PassRow
{
  uint32_t number = 0;    // 1, 2, ... per radar
  ros::Time start_stamp;  // first and last frame of the pass (radar stamps)
  ros::Time end_stamp;
  double closest_m = 0;  // smallest distance to the check area's centre, m
  uint64_t frames = 0;
  uint64_t passed = 0;
  uint64_t in_view = 0;               // frames with the object in view (known by FrameFacts)
  uint64_t passed_in_view = 0;        // of those, the passing ones
  uint64_t truth_in_view = 0;         // frames the ground truth joined to them put in view
  uint64_t truth_passed_in_view = 0;  // of those, the passing ones
  float nearest_pass_x = 0;           // as in RadarRow; meaningful when passed > 0
  float farthest_pass_x = 0;
  uint64_t longest_fail_run = 0;  // between two passing frames of this pass
  uint64_t fail_run = 0;          // failing frames since this pass's last pass

  double passRatio() const { return frames ? static_cast<double>(passed) / frames : 0.0; }
  // Passing frames among those with the object in view; 0 without any.
  double passRatioInView() const { return in_view ? static_cast<double>(passed_in_view) / in_view : 0.0; }
  // The same among the frames the ground truth put in view; 0 without any.
  double truthPassRatioInView() const
  {
    return truth_in_view ? static_cast<double>(truth_passed_in_view) / truth_in_view : 0.0;
  }
};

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
  // Longest run of failing frames between two passing frames of one pass of
  // the object (frames outside every pass are in no run).
  uint64_t longest_fail_run = 0;
  // Places where a verdict's seq is more than one above the one before, and
  // the seqs missing there. A seq below the one before (a restarted radar)
  // starts a new count without a gap.
  uint64_t seq_gaps = 0;
  uint64_t missed_seqs = 0;
  // Ground truth: frames described, and those with the object in view.
  uint64_t truth_frames = 0;
  uint64_t in_view = 0;
  // Ground truth joined with the verdicts by seq (either may come first):
  // the verdicts whose frame the truth put in view, and the passing ones
  // among them. A verdict without truth, or truth without a verdict, is in
  // neither.
  uint64_t truth_in_view_verdicts = 0;
  uint64_t truth_passed_in_view = 0;
  std::map<uint32_t, AwaitingTruth> awaiting_truth;      // by seq, at most kMaxAwaiting
  std::map<uint32_t, AwaitingVerdict> awaiting_verdict;  // by seq, at most kMaxAwaiting
  // FrameFacts: frames whose in-view state was known, those in view, and
  // the passing ones among them.
  uint64_t modelled_frames = 0;
  uint64_t modelled_in_view = 0;
  uint64_t passed_in_view = 0;
  // The passes of the object, in order; the last one is open while
  // pass_tracker.inPass().
  std::vector<PassRow> passes;
  PassTracker pass_tracker;

  // Stamps of the last two verdicts and of the last ground truth (radar
  // frame stamps), for knowing when a drive is in.
  ros::Time last_verdict_stamp;
  ros::Time previous_verdict_stamp;
  ros::Time last_truth_stamp;
  // Bookkeeping of the incremental counts.
  uint32_t last_seq = 0;

  double passRatio() const { return frames ? static_cast<double>(passed) / frames : 0.0; }
  // Passing frames among those the model put in view; 0 without any.
  double passRatioInView() const
  {
    return modelled_in_view ? static_cast<double>(passed_in_view) / modelled_in_view : 0.0;
  }
  // Passing frames among those the ground truth put in view; 0 without any.
  double truthPassRatioInView() const
  {
    return truth_in_view_verdicts ? static_cast<double>(truth_passed_in_view) / truth_in_view_verdicts : 0.0;
  }
};

class DriveSummary
{
public:
  // `radar_topics`: the rows the table always holds, even when no verdict
  // arrived for them (a radar that delivered nothing is a finding). Verdicts
  // and truth of other radars add rows of their own. `pass_distance_m`: how
  // near (m) the check area's centre comes for a pass of the object.
  explicit DriveSummary(const std::vector<std::string>& radar_topics = {}, double pass_distance_m = kPassDistanceM);

  // Enters a verdict, with what is known of its frame beyond the verdict;
  // its stamp and distance decide its pass.
  void add(const radar_check_msgs::Verdict& verdict, const FrameFacts& facts = FrameFacts());
  void addTruth(const radar_check_msgs::SimTruth& truth);

  // Whether every row holds the verdicts of a drive that ended at `end` (the
  // stamp of its last sample): its last verdict is not before `end`, or lies
  // within half a frame period (the spacing of its last two verdicts) of it,
  // so that no later frame fits in the drive; and, once any row has ground
  // truth, every row has the truth of its last verdict's frame (a simulator
  // publishes it for every radar, but a truth topic may connect after the
  // verdicts' did).
  bool verdictsIn(const ros::Time& end) const;

  // The rows, ordered by radar topic.
  std::vector<RadarRow> rows() const;

  // The table as printed: `title` on a line, a header line and one line per
  // radar, each followed by a line per pass of the object ("  pass <k>"),
  // each ended by a line end. Ratios with three decimals, distances in
  // metres with two; "-" where a row has no pass, no in-view state or (pass
  // lines) no seq count. When any frame's FrameFacts knew its in-view state,
  // in_view and pass_ratio_in_view are those of FrameFacts; else, with
  // ground truth, in_view counts the frames the truth put in view (radar
  // lines: all of them; pass lines: those joined to a verdict of the pass)
  // and pass_ratio_in_view is the passing share of the verdicts joined to
  // truth that put them in view.
  std::string table(const std::string& title = "Drive summary") const;

  double pass_distance_m;
  std::map<std::string, RadarRow> radars;
};
}  // namespace radar_summary

#endif  // RADAR_SUMMARY_DRIVE_SUMMARY_H
