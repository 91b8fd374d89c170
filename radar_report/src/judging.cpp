// One radar's frames judged by the gate and the node's pairing, and what the
// report gathers across the radars of a drive.
#include "radar_report/judging.h"

#include <algorithm>
#include <cmath>

#include <radar_geometry/geodesy.h>
#include <radar_names/topics.h>

#include "area_gate/pairing_log.h"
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
  const double h = heading_enu * radar_geometry::kPi / 180;
  return PlanePoint{static_cast<float>(vehicle.east + p.x * std::cos(h) - p.y * std::sin(h)),
                    static_cast<float>(vehicle.north + p.x * std::sin(h) + p.y * std::cos(h))};
}
}  // namespace

PlanePoint vehicleOnPlane(const Area_Gate& gate, const radar_msgs::ChassisMsg& chassis)
{
  const pointXY p =
      Area_Gate::DistanceFromA2BXY(pointLONandLAT{gate.core.params.target_longitude, gate.core.params.target_latitude},
                                   pointLONandLAT{chassis.longitude, chassis.latitude}, 0);
  return PlanePoint{static_cast<float>(p.x), static_cast<float>(p.y)};
}

std::vector<std::string> RadarRun::lines() const
{
  std::vector<std::string> out;
  out.reserve(verdicts.size());
  for (const radar_check_msgs::Verdict& v : verdicts)
    out.push_back(verdictLine(v));
  return out;
}

Spread spreadOf(std::vector<double> values)
{
  Spread s;
  s.count = values.size();
  if (values.empty())
    return s;
  for (double v : values)
    if (std::fabs(v) > std::fabs(s.largest))
      s.largest = v;
  const size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + mid, values.end());
  s.median = values[mid];
  if (values.size() % 2 == 0)
    s.median = (s.median + *std::max_element(values.begin(), values.begin() + mid)) / 2;
  return s;
}

RadarJudge::RadarJudge(const GateSetup& setup, int radar_number, const std::string& radar_num, const std::string& topic,
                       RadarRun& run)
  : gate_(setup.gateOf(radar_num)), run_(&run), sensors_(&setup.sensors), radar_number_(radar_number)
{
  run.topic = topic;
  run.radar_num = radar_num;
  gate_.core.params.radar_num = run.radar_num;
  gate_.core.params.pub_name = radar_names::cloudTopic(run.radar_num);
  gate_.loadCalibration(setup.calib_file);
  mounting_ = mountingEstimator(gate_);
  run.mounting = gate_.core.mounting;
  PairingLimits limits;
  limits.max_pair_offset_s = gate_.core.params.max_pair_offset;
  pairing_.reset(new FramePairing(
      [this](const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis)
      { return onPair(radar, chassis); },
      limits, pairingLog(limits, WarningClock::kReceipt)));
}

void RadarJudge::addChassis(const ros::MessageEvent<radar_msgs::ChassisMsg const>& chassis, size_t message)
{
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
  message_ = static_cast<size_t>(-1);
  pairing_->finish();
  run_->counts = pairing_->counts();
}

void RadarJudge::finishMounting() { radar_report::finishMounting(*mounting_, *run_); }

bool RadarJudge::onPair(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis)
{
  if (Area_Gate::shortestTargetArray(*radar) < radar->target_count)
    return false;  // the node drops such a frame with a warning
  RadarRun& run = *run_;
  const area_gate::FrameResult& result = gate_.processFrame(*radar, *chassis);
  const CheckArea& area = result.area;
  run.verdicts.push_back(gate_.verdictOf(result, *radar));
  run.pairing_offsets.push_back((radar->header.stamp - chassis->header.stamp).toSec());
  mounting_->addFrame(*radar, *chassis);
  radar_summary::FrameFacts facts;
  facts.distance_m = std::hypot(area.area_x, area.area_y);
  facts.in_view = sensors_->inView(radar_number_, run.mounting, area.area_x, area.area_y) ? 1 : 0;
  run.facts.push_back(facts);
  const double expected = std::fabs(result.expected_v);
  const uint32_t index = static_cast<uint32_t>(run.verdicts.size() - 1);
  for (const area_gate::KeptTarget& p : result.kept)
  {
    run.kept_dx.push_back(p.x - area.area_x);
    run.kept_dy.push_back(p.y - area.area_y);
    run.kept_dv.push_back(std::fabs(p.radial_velocity) - expected);
    run.kept_area_x.push_back(area.area_x);
    run.kept_verdict.push_back(index);
  }
  std::array<std::vector<pointXY>, 3> area_outlines = area.outlines();
  outlines_.push_back(Outline{message_, facts.distance_m, chassis, std::move(area_outlines[0])});
  return true;
}

void gatherJudges(const std::vector<std::unique_ptr<RadarJudge>>& judges, BagReport& report)
{
  using Judged = std::pair<const RadarJudge*, const RadarJudge::Outline*>;
  std::vector<Judged> order;
  for (const std::unique_ptr<RadarJudge>& j : judges)
  {
    const RadarRun& run = *j->run_;
    report.summary.radars[radar_names::radarTopic(run.radar_num)].radar_topic = radar_names::radarTopic(run.radar_num);
    for (size_t i = 0; i < run.verdicts.size(); ++i)
      report.summary.add(run.verdicts[i], run.facts[i]);
    for (const RadarJudge::Outline& o : j->outlines_)
      order.emplace_back(j.get(), &o);
  }
  // Within a message the judges were fed in turn, each in its own order.
  std::stable_sort(order.begin(), order.end(),
                   [](const Judged& a, const Judged& b) { return a.second->message < b.second->message; });
  const Judged* nearest = nullptr;
  for (const Judged& o : order)
    if (!nearest || nearest->second->points.empty() || o.second->distance_m < nearest->second->distance_m)
      nearest = &o;
  report.area_outline.clear();
  if (!nearest)
    return;
  const Area_Gate& gate = nearest->first->gate_;
  const RadarJudge::Outline& outline = *nearest->second;
  const PlanePoint vehicle = vehicleOnPlane(gate, *outline.chassis);
  const double heading = Area_Gate::heading2enu(outline.chassis->heading);
  for (const pointXY& p : outline.points)
    report.area_outline.push_back(onPlane(vehicle, heading, p));
}
}  // namespace radar_report
