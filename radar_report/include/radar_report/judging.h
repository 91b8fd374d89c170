// The judging of a drive's radar frames, without rosbag: what one radar's
// frames and the drive gave (RadarRun, BagReport), the gates a report is
// configured with (GateSetup), and RadarJudge, one radar's gate and the
// node's pairing (stamp guard and approximate-time policy) fed with the
// radar's messages and the chassis samples in recorded order.
#ifndef RADAR_REPORT_JUDGING_H
#define RADAR_REPORT_JUDGING_H

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <radar_check_msgs/SimTruth.h>
#include <radar_check_msgs/Verdict.h>
#include <radar_geometry/mounting.h>
#include <ros/message_event.h>

#include "area_gate/frame_pairing.h"
#include "area_gate/gate_core.h"
#include "radar_mounting/mounting_estimator.h"
#include "radar_report/bounded_series.h"
#include <radar_geometry/sensors.h>
#include "radar_summary/drive_summary.h"
#include "radar_summary/passes.h"

namespace radar_report
{
// Receives each verdict of a radar as its judge gives it, on the judge's
// thread, with what is known of its frame beyond the verdict.
using VerdictSink = std::function<void(const radar_check_msgs::Verdict&, const radar_summary::FrameFacts&)>;

// A kept target's place for the offset chart: its frame's area_x and its
// offset from the check area's centre along x and y of the vehicle frame, m.
struct KeptOffset
{
  float area_x = 0, dx = 0, dy = 0;
};

// Points a chart of a radar keeps at most (bounded_series.h): of a pass or
// of the whole drive, of the kept targets' offsets, and of the track.
const size_t kPassChartPoints = 2048;
const size_t kOffsetChartPoints = 8192;
const size_t kTrackPoints = 8192;

// What one radar's frames gave, in memory that does not grow with the
// drive: every verdict goes to the sink its judge was given, the rest is
// counted, spilled to a temporary file (SpilledValues) or thinned for the
// charts.
struct RadarRun
{
  std::string topic;      // as the bag names it, e.g. "/Radar_point_0"
  std::string radar_num;  // "0"
  uint64_t verdicts = 0;  // verdicts given
  // One per verdict: radar stamp minus the paired chassis stamp, s.
  SpilledValues pairing_offsets;
  // One per kept target: its offset from the check area's centre along x and
  // y of the vehicle frame (m), and its radial speed's magnitude minus the
  // expected one's (m/s).
  SpilledValues kept_dx, kept_dy, kept_dv;
  // The kept targets' offsets for the chart.
  EvenSample<KeptOffset> kept_offsets{kOffsetChartPoints};
  // The pairing's count of this radar's frames: received, judged, lost by
  // cause (frames still waiting at the bag's end lost for want of a sample).
  FrameCounts counts;
  // The verdicts for the charts: of the whole drive, and of each pass of the
  // object (in the order of the summary's passes).
  FrameStrip whole_drive{kPassChartPoints};
  std::vector<FrameStrip> pass_strips;
  // The radar's mounting as the calibration file gives it.
  radar_geometry::Mounting mounting;
  // The start-up problems of the radar's set-up, as the gate would warn
  // about them: its parameters' (GateSetup::problemsOf), then its
  // calibration's (RadarCalibration).
  std::vector<std::string> setup_problems;
  // The set-up leaves the verdicts nothing to say of the radar: no
  // calibration entry (the identity mounting) or an unusable check area.
  bool setup_blocked = false;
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
  // Messages of the simulator's truth about the processed radars' frames
  // ("sim_truth_<n>") in the bag.
  size_t truth = 0;
  // The vehicle's track: the chassis samples' positions.
  EvenSample<PlanePoint> track{kTrackPoints};
  // The check area's outline on the local plane, from the frame whose area
  // lay nearest the vehicle (empty without verdicts).
  std::vector<PlanePoint> area_outline;
  // The drive summary with the passes of the object, every verdict with its
  // frame's facts entered.
  radar_summary::DriveSummary summary;
  // The start-up problems of the set-up the bag was reported with, every
  // radar's in their order, each once.
  std::vector<std::string> setup_problems;
  // Which set-up the report used, and what differs from the one recorded in
  // the bag: one line each, the summary's last lines (none for a bag
  // without a recorded set-up).
  std::vector<std::string> setup_notes;
};

// The gate's parameters as the set-up configured them (radar_num aside),
// and the calibration file every radar's mounting is read from.
struct GateSetup
{
  area_gate::GateParameters gate;
  std::string calib_file;
  radar_geometry::SensorModel sensors;
  double pass_distance = radar_summary::kPassDistanceM;  // m, for the passes of the object
  // Radar number ("0") -> its own parameters, for a set-up recorded per
  // radar; the radars not in it take `gate`.
  std::map<std::string, area_gate::GateParameters> radar_gates;
  // The start-up problems of `gate`'s parameters (setup_check.h), and those
  // of each radar's own in radar_gates.
  std::vector<std::string> problems;
  std::map<std::string, std::vector<std::string>> radar_problems;

  const area_gate::GateParameters& gateOf(const std::string& radar_num) const
  {
    const auto own = radar_gates.find(radar_num);
    return own == radar_gates.end() ? gate : own->second;
  }
  const std::vector<std::string>& problemsOf(const std::string& radar_num) const
  {
    const auto own = radar_problems.find(radar_num);
    return own == radar_problems.end() ? problems : own->second;
  }
};

// The vehicle of a chassis sample on the local plane of the gate's object.
PlanePoint vehicleOnPlane(const area_gate::GateParameters& gate, const radar_msgs::ChassisMsg& chassis);

// Radar `radar`'s mounting from the calibration file at `calib_file` by the
// gate's calibration reader (the identity without an entry for it), and the
// start-up problems the gate warns about for it: its calibrationLineProblems,
// then its missingEntryProblem (setup_check.h).
struct RadarCalibration
{
  radar_geometry::Mounting mounting;
  bool has_entry = false;  // false: the identity mounting
  std::vector<std::string> problems;
};
RadarCalibration readRadarCalibration(const std::string& calib_file, int radar);

// One radar's gate core (the set-up's parameters for the radar, with its
// mounting from the calibration file), the node's pairing and the radar's
// row of the drive summary. Touches only its own run and state, so that the
// judges of a drive may run on threads of their own; what the report
// gathers across radars is entered by gatherJudges afterwards.
class RadarJudge
{
public:
  // Judges the radar `radar_number` (`radar_num` as its topic writes it,
  // "0" or "00") on `topic` into `run`.
  RadarJudge(const GateSetup& setup, int radar_number, const std::string& radar_num, const std::string& topic,
             RadarRun& run);
  RadarJudge(const RadarJudge&) = delete;
  RadarJudge& operator=(const RadarJudge&) = delete;

  // Where the verdicts go, before the first message.
  void setSink(VerdictSink sink) { sink_ = std::move(sink); }

  // The next message in recorded order, `message` its index in that order.
  void addChassis(const ros::MessageEvent<radar_msgs::ChassisMsg const>& chassis, size_t message);
  void addRadar(const ros::MessageEvent<radar_msgs::RadarTarget const>& radar, size_t message);
  // The simulator's truth about one of the radar's frames.
  void addTruth(const radar_check_msgs::SimTruth& truth) { summary_.addTruth(truth); }
  // After the last message: the frames still waiting judged or lost, the
  // counts taken.
  void finish();
  // The mounting estimate of the radar's pairs (after finish).
  void finishMounting();

  const RadarRun& run() const { return *run_; }

private:
  // The check area outline of the judged frame whose area lay nearest the
  // vehicle, the first such in recorded order.
  struct Outline
  {
    size_t message = 0;  // the message (in recorded order) that released the frame
    double distance_m = 0;
    radar_msgs::ChassisMsg::ConstPtr chassis;
    std::vector<pointXY> points;
  };
  friend void gatherJudges(const std::vector<std::unique_ptr<RadarJudge>>& judges, BagReport& report);

  bool onPair(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis);

  area_gate::GateCore core_;
  RadarRun* run_;
  const radar_geometry::SensorModel* sensors_;
  int radar_number_;
  // Index in recorded order of the message being fed; past the last while
  // the pairing finishes.
  size_t message_ = 0;
  std::unique_ptr<radar_mounting::MountingEstimator> mounting_;
  std::unique_ptr<FramePairing> pairing_;
  VerdictSink sink_;
  radar_summary::DriveSummary summary_;
  const radar_summary::RadarRow* row_;  // the radar's own row of summary_
  radar_check_msgs::Verdict verdict_;   // the one being given, reused
  Outline nearest_;
  std::array<std::vector<pointXY>, 3> outlines_;  // reused
};

// The set-up problems as the report shows them: report.setup_problems, then
// a line for each radar whose set-up blocks its verdicts ("Radar_point_0:
// SETUP, ..."); none for a sound set-up.
std::vector<std::string> setupProblemLines(const BagReport& report);

// Enters the judges' rows in the report's summary and picks the outline of
// the area nearest the vehicle: of the judged frames with an outline, the
// nearest; of several as near, the first in the order one thread feeding
// the judges in turn judges them.
void gatherJudges(const std::vector<std::unique_ptr<RadarJudge>>& judges, BagReport& report);
}  // namespace radar_report

#endif  // RADAR_REPORT_JUDGING_H
