// Runs the gate's frame processing over a recorded drive: every radar topic
// of a bag paired with the chassis topic by the node's own pairing (stamp
// guard and approximate-time policy), fed in recorded order, without a master.
#ifndef RADAR_REPORT_BAG_REPORT_H
#define RADAR_REPORT_BAG_REPORT_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <radar_check_msgs/SimTruth.h>
#include <radar_check_msgs/Verdict.h>

#include "area_gate/area_gate.h"

namespace radar_report
{
// Middle value (the mean of the two middle ones for an even count) and the
// value of largest magnitude, sign kept; both 0 for no values.
struct Spread
{
  size_t count = 0;
  double median = 0;
  double largest = 0;
};
Spread spreadOf(std::vector<double> values);

// What one radar's frames gave.
struct RadarRun
{
  std::string topic;      // as the bag names it, e.g. "/Radar_point_0"
  std::string radar_num;  // "0"
  std::vector<radar_check_msgs::Verdict> verdicts;
  std::vector<std::string> lines;  // the verdict lines, as the gate prints them
  // One per verdict: radar stamp minus the paired chassis stamp, s.
  std::vector<double> pairing_offsets;
  // One per kept target: its offset from the check area's centre along x and
  // y of the vehicle frame (m), and its radial speed's magnitude minus the
  // expected one's (m/s).
  std::vector<double> kept_dx, kept_dy, kept_dv;
};

struct BagReport
{
  std::string bag;
  size_t frames = 0;  // radar frames of the processed topics in the bag
  std::vector<RadarRun> radars;
  // The simulator's truth about the processed radars' frames
  // ("sim_truth_<n>"), when the bag holds it.
  std::vector<radar_check_msgs::SimTruth> truth;
};

// The gate as the parameters configured it (radar_num aside), and the
// calibration file every radar's mounting is read from.
struct GateSetup
{
  Area_Gate gate;
  std::string calib_file;
};

// Called after every radar frame read: frames read so far, frames in all.
using ProgressFn = std::function<void(size_t done, size_t total)>;

// Processes the bag at `path` for `radars` (empty: every topic of the bag
// named "Radar_point_<n>", with or without a leading "/", with n a radar
// number the gate accepts), pairing with "/Chassis_RTK" (or "Chassis_RTK"). Returns an empty string on success, else the reason the bag cannot
// be processed (it cannot be read, lacks the chassis topic or a named radar,
// or holds a message of another type on one of them).
std::string processBag(const std::string& path, const GateSetup& setup, const std::vector<int>& radars,
                       BagReport& report, const ProgressFn& progress = nullptr);
}  // namespace radar_report

#endif  // RADAR_REPORT_BAG_REPORT_H
