// One radar's frames judged by the gate and the node's pairing, and what the
// report gathers across the radars of a drive.
#include "radar_report/judging.h"

#include <algorithm>
#include <cmath>

#include <radar_geometry/geodesy.h>
#include <radar_names/topics.h>

#include <ros/console.h>

#include "area_gate/gate_messages.h"
#include "area_gate/pairing_log.h"
#include "area_gate/radar_calib_config.h"
#include "area_gate/setup_check.h"
#include "area_gate/verdict_line.h"
#include "radar_report/report_mounting.h"

namespace radar_report
{
namespace
{
// A vehicle-frame point of a vehicle at `vehicle` (east and north of the
// object, m) heading `heading_enu` (degrees counter-clockwise from east) on
// the local plane.
PlanePoint onPlane(const PlanePoint& vehicle, double heading_enu, const pointXY& p)
{
  // Turns the point by the heading, then shifts it by the vehicle's place. At heading 90 (north)
  // the point (10, 2) lands 2 m west and 10 m north of the vehicle.
  const double h = heading_enu * radar_geometry::kPi / 180;
  return PlanePoint{static_cast<float>(vehicle.east + p.x * std::cos(h) - p.y * std::sin(h)),
                    static_cast<float>(vehicle.north + p.x * std::sin(h) + p.y * std::cos(h))};
}
}  // namespace

// The object is the first point and the vehicle the second, so the result is the vehicle's place
// seen from the object. Swapping them would mirror the outline drawn from it.
PlanePoint vehicleOnPlane(const area_gate::GateParameters& gate, const radar_msgs::ChassisMsg& chassis)
{
  const pointXY p = area_gate::distanceFromA2BXY(pointLONandLAT{gate.target_longitude, gate.target_latitude},
                                                 pointLONandLAT{chassis.longitude, chassis.latitude}, 0);
  return PlanePoint{static_cast<float>(p.x), static_cast<float>(p.y)};
}

// `radar` indexes the calibration set directly, so it has to be a valid radar number. The set
// starts value-initialised: a radar without an entry still gets a defined mounting, and has_entry
// tells the two cases apart.
RadarCalibration readRadarCalibration(const std::string& calib_file, int radar)
{
  RadarCalibConfigSet calib = {};
  CalibrationFileReport report;
  readRadarCalibrationFile(calib_file.c_str(), &calib, report);
  RadarCalibration out;
  out.problems = calibrationLineProblems(calib_file, report, radar);
  const std::string missing = missingEntryProblem(calib_file, report, radar);
  out.has_entry = missing.empty();
  if (!out.has_entry)
    out.problems.push_back(missing);
  out.mounting = mountingOf(calib[radar]);
  return out;
}

// Keeps pointers to `run` and to the sensors in `setup`, so both must outlive the judge. The
// pairing's callback holds `this` and row_ points into summary_, so the judge must also stay at
// one address.
RadarJudge::RadarJudge(const GateSetup& setup, int radar_number, const std::string& radar_num, const std::string& topic,
                       RadarRun& run)
  : core_(setup.gateOf(radar_num)),
    run_(&run),
    sensors_(&setup.sensors),
    radar_number_(radar_number),
    summary_({radar_names::radarTopic(radar_num)}, setup.pass_distance)
{
  run.topic = topic;
  run.radar_num = radar_num;
  core_.params.radar_num = run.radar_num;
  RadarCalibration calibration = readRadarCalibration(setup.calib_file, radar_number);
  for (const std::string& problem : calibration.problems)
    ROS_WARN_STREAM(problem);  // as the gate warns at start-up
  // Has to be set before mountingEstimator gets core_ below, so that the estimator starts from the
  // calibrated mounting.
  core_.mounting = calibration.mounting;
  row_ = &summary_.radars.at(radar_names::radarTopic(radar_num));
  run.setup_problems = setup.problemsOf(radar_num);
  run.setup_problems.insert(run.setup_problems.end(), calibration.problems.begin(), calibration.problems.end());
  run.setup_blocked = !calibration.has_entry || core_.params.areaKind() == CheckArea::kUnusable;
  mounting_ = mountingEstimator(core_);
  run.mounting = core_.mounting;
  PairingLimits limits;
  limits.max_pair_offset_s = core_.params.max_pair_offset;
  pairing_.reset(new FramePairing(
      [this](const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis)
      { return onPair(radar, chassis); },
      limits, pairingLog(limits, WarningClock::kReceipt)));
}

void RadarJudge::addChassis(const ros::MessageEvent<radar_msgs::ChassisMsg const>& chassis, size_t message)
{
  // Set before the pairing gets the message, because onPair stores message_ with the nearest
  // outline.
  message_ = message;
  pairing_->addChassis(chassis);
}

void RadarJudge::addRadar(const ros::MessageEvent<radar_msgs::RadarTarget const>& radar, size_t message)
{
  message_ = message;
  pairing_->addRadar(radar);
}

void RadarJudge::finish()
{
  // The largest size_t: a pair formed only at the end loses a tie in distance against one from a
  // numbered message. The counts are copied after the pairing has finished, so they include what
  // that settles.
  message_ = static_cast<size_t>(-1);
  pairing_->finish();
  run_->counts = pairing_->counts();
}

void RadarJudge::finishMounting() { radar_report::finishMounting(*mounting_, *run_); }

// Takes one pair through the gate and spreads the result over the run's statistics, charts and
// nearest outline. False means the frame was dropped before any of these changed.
bool RadarJudge::onPair(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis)
{
  // A frame that claims 20 targets while one of its arrays holds 18 is dropped here.
  if (area_gate::shortestTargetArray(*radar) < radar->target_count)
    return false;  // the node drops such a frame with a warning
  RadarRun& run = *run_;
  const area_gate::FrameResult& result =
      core_.processFrame(area_gate::frameView(*radar), area_gate::chassisView(*chassis));
  const CheckArea& area = result.area;
  if (area.kind == CheckArea::kUnusable)
    ROS_ERROR(">>>>> number of vertexes of polygon error!");  // as the node logs it on every frame
  area_gate::fillVerdict(result, row_->radar_topic, radar->header.frame_id, verdict_);
  ++run.verdicts;
  // Signed: positive when the radar frame is stamped later than the chassis message.
  run.pairing_offsets.add((radar->header.stamp - chassis->header.stamp).toSec());
  mounting_->addFrame(*radar, *chassis);
  radar_summary::FrameFacts facts;
  facts.distance_m = std::hypot(area.area_x, area.area_y);
  facts.in_view = sensors_->inView(radar_number_, run.mounting, area.area_x, area.area_y) ? 1 : 0;

  // The verdict in the radar's row, and in the chart of its pass if any.
  const std::vector<radar_summary::PassRow>& passes = row_->passes;
  // `passes` refers to the live vector, so its size and the last pass's frame count are noted
  // before summary_.add can change them. A size going from 2 to 3 means a new pass, and a last
  // count going from 40 to 41 means that the pass went on. If neither changes, the frame goes into
  // the whole drive's strip only.
  const size_t passes_before = passes.size();
  const uint64_t frames_before = passes.empty() ? 0 : passes.back().frames;
  summary_.add(verdict_, facts);
  ChartFrame frame;
  frame.area_x = verdict_.area_x;
  frame.kept = verdict_.kept;
  frame.passed = verdict_.passed;
  frame.out_of_view = facts.in_view == 0;
  run.whole_drive.add(frame);
  // One strip is opened per new pass, which keeps pass_strips in step with passes as long as one
  // add opens at most one pass.
  if (passes.size() != passes_before)
    run.pass_strips.emplace_back(kPassChartPoints);
  if (passes.size() != passes_before || (!passes.empty() && passes.back().frames != frames_before))
    run.pass_strips.back().add(frame);
  if (sink_)
    sink_(verdict_, facts);

  // Speeds are compared by magnitude: a target at -4.8 where -5.0 is expected gives -0.2, a
  // negative value for a slower target whatever the direction.
  const double expected = std::fabs(result.expected_v);
  for (const area_gate::KeptTarget& p : result.kept)
  {
    const double dx = p.x - area.area_x, dy = p.y - area.area_y;
    run.kept_dx.add(dx);
    run.kept_dy.add(dy);
    run.kept_dv.add(std::fabs(p.radial_velocity) - expected);
    run.kept_offsets.add(KeptOffset{area.area_x, static_cast<float>(dx), static_cast<float>(dy)});
  }
  // A null chassis means that no outline is held yet. The strict comparison keeps the earliest of
  // equally near frames, and an unusable area has no outline to offer.
  if (area.kind != CheckArea::kUnusable && (!nearest_.chassis || facts.distance_m < nearest_.distance_m))
  {
    area.outlines(outlines_);
    nearest_.message = message_;
    nearest_.distance_m = facts.distance_m;
    nearest_.chassis = chassis;
    // Only the first outline is kept. The chassis pointer is held with it because gatherJudges
    // places the points on the plane later.
    nearest_.points.assign(outlines_[0].begin(), outlines_[0].end());
  }
  return true;
}

std::vector<std::string> setupProblemLines(const BagReport& report)
{
  std::vector<std::string> lines = report.setup_problems;
  for (const RadarRun& run : report.radars)
    if (run.setup_blocked)
      lines.push_back(radar_names::radarTopic(run.radar_num) +
                      ": SETUP, its verdicts judge the set-up (no calibration entry or an unusable check area), "
                      "not the radar");
  return lines;
}

// Moves the summary rows out of the judges, so it can run only once per set of judges and after
// their last frame.
void gatherJudges(const std::vector<std::unique_ptr<RadarJudge>>& judges, BagReport& report)
{
  const RadarJudge* nearest = nullptr;
  for (const std::unique_ptr<RadarJudge>& j : judges)
  {
    const RadarRun& run = *j->run_;
    // A problem of the shared set-up comes back from several radars; the search keeps its first
    // mention only.
    for (const std::string& problem : run.setup_problems)
      if (std::find(report.setup_problems.begin(), report.setup_problems.end(), problem) == report.setup_problems.end())
        report.setup_problems.push_back(problem);
    for (auto& row : j->summary_.radars)
      report.summary.radars.insert(std::move(row));
    // Within a message the judges were fed in turn, each in its own order.
    const RadarJudge::Outline& o = j->nearest_;
    // Nearest first, then the earlier message: at 4.2 m each, message 95 beats message 120. If
    // both are equal, the judge earlier in the list stays.
    if (o.chassis && (!nearest || o.distance_m < nearest->nearest_.distance_m ||
                      (o.distance_m == nearest->nearest_.distance_m && o.message < nearest->nearest_.message)))
      nearest = j.get();
  }
  // Cleared first, so a drive without a usable frame leaves an empty outline.
  report.area_outline.clear();
  if (!nearest)
    return;
  const RadarJudge::Outline& outline = nearest->nearest_;
  const PlanePoint vehicle = vehicleOnPlane(nearest->core_.params, *outline.chassis);
  // The compass counts clockwise from north and onPlane counter-clockwise from east, so a compass
  // heading of 90 becomes 0.
  const double heading = radar_geometry::compassToEnu(outline.chassis->heading);
  for (const pointXY& p : outline.points)
    report.area_outline.push_back(onPlane(vehicle, heading, p));
}
}  // namespace radar_report
