// Runs the gate's frame processing over a recorded drive: every radar topic
// of a bag paired with the chassis topic by the node's own pairing (stamp
// guard and approximate-time policy), fed in recorded order, without a master.
#ifndef RADAR_REPORT_BAG_REPORT_H
#define RADAR_REPORT_BAG_REPORT_H

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <radar_check_msgs/SimTruth.h>
#include <radar_check_msgs/Verdict.h>
#include <radar_geometry/mounting.h>
#include <radar_geometry/sensors.h>
#include <rosbag/bag.h>

#include "area_gate/area_gate.h"
#include "area_gate/frame_pairing.h"
#include "radar_mounting/mounting_estimator.h"
#include "radar_summary/drive_summary.h"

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
  // The verdict lines, as the gate prints them (made on demand).
  std::vector<std::string> lines() const;
  // One per verdict: radar stamp minus the paired chassis stamp, s.
  std::vector<double> pairing_offsets;
  // One per kept target: its offset from the check area's centre along x and
  // y of the vehicle frame (m), and its radial speed's magnitude minus the
  // expected one's (m/s).
  std::vector<double> kept_dx, kept_dy, kept_dv;
  // The pairing's count of this radar's frames: received, judged, lost by
  // cause (frames still waiting at the bag's end lost for want of a sample).
  FrameCounts counts;
  // One per kept target: its frame's area_x (m), and the index of its
  // frame's verdict.
  std::vector<float> kept_area_x;
  std::vector<uint32_t> kept_verdict;
  // One per verdict: the check area's centre distance and whether the
  // sensor model puts the object in the radar's view.
  std::vector<radar_summary::FrameFacts> facts;
  // The radar's mounting as the calibration file gives it.
  radar_geometry::Mounting mounting;
  // The radar's mounting as estimated from its pairs (report_mounting.h),
  // and the radial-speed residuals of its standing detections before and
  // after the correction.
  radar_mounting::MountingEstimate mounting_estimate;
  std::vector<radar_mounting::DopplerResidual> mounting_residuals;
};

// A point of the local plane: metres east and north of the surveyed object.
struct PlanePoint
{
  float east = 0, north = 0;
};

struct BagReport
{
  std::string bag;
  size_t frames = 0;  // radar frames of the processed topics in the bag
  std::vector<RadarRun> radars;
  // The simulator's truth about the processed radars' frames
  // ("sim_truth_<n>"), when the bag holds it.
  std::vector<radar_check_msgs::SimTruth> truth;
  // The vehicle's track: every chassis sample's position.
  std::vector<PlanePoint> track;
  // The check area's outline on the local plane, from the frame whose area
  // lay nearest the vehicle (empty without verdicts).
  std::vector<PlanePoint> area_outline;
  // The drive summary with the passes of the object, every verdict with its
  // frame's facts entered.
  radar_summary::DriveSummary summary;
  // Which set-up the report used, and what differs from the one recorded in
  // the bag: one line each, the summary's last lines (none for a bag
  // without a recorded set-up).
  std::vector<std::string> setup_notes;
};

// The gate as the parameters configured it (radar_num aside), and the
// calibration file every radar's mounting is read from.
struct GateSetup
{
  Area_Gate gate;
  std::string calib_file;
  radar_geometry::SensorModel sensors;
  double pass_distance = 100;  // m, for the passes of the object
  // Radar number ("0") -> its own gate, for a set-up recorded per radar;
  // the radars not in it take `gate`.
  std::map<std::string, Area_Gate> radar_gates;

  const Area_Gate& gateOf(const std::string& radar_num) const
  {
    const auto own = radar_gates.find(radar_num);
    return own == radar_gates.end() ? gate : own->second;
  }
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

// Opens the bag at `path` for reading; an empty string, else why it cannot
// be read (as processBag says it).
std::string openBag(const std::string& path, rosbag::Bag& bag);

// The same as processBag on a bag openBag opened from `path`. The bag is
// read on a thread of its own, the radars' gates on up to one thread fewer
// than the process may use CPUs (at least one); the result does not depend
// on how many.
std::string processOpenBag(rosbag::Bag& bag, const std::string& path, const GateSetup& setup,
                           const std::vector<int>& radars, BagReport& report, const ProgressFn& progress = nullptr);
}  // namespace radar_report

#endif  // RADAR_REPORT_BAG_REPORT_H
