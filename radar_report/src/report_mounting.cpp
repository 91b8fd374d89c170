// The report's mounting estimate.
#include "radar_report/report_mounting.h"

#include <cstdlib>

#include "radar_report/judging.h"

namespace radar_report
{
// Links a bag's radars to the mounting estimator: one is built from a gate's settings, and its
// result is stored in the RadarRun, from where mountingEstimates collects it for the report's
// writers. The limits here let it store twice as much as the live estimator.
const radar_mounting::StoreLimits kReportLimits = {
    2 * radar_mounting::MountingEstimator::kLiveLimits.radial_speed_frames,
    2 * radar_mounting::MountingEstimator::kLiveLimits.object_frames,
    2 * radar_mounting::MountingEstimator::kLiveLimits.object_detections};

std::unique_ptr<radar_mounting::MountingEstimator> mountingEstimator(const area_gate::GateCore& gate)
{
  RadarCalibConfig calib{true,
                         gate.mounting.pos_x,
                         gate.mounting.pos_y,
                         gate.mounting.pos_z,
                         gate.mounting.yaw,
                         gate.mounting.pitch,
                         gate.mounting.roll};
  return std::unique_ptr<radar_mounting::MountingEstimator>(
      new radar_mounting::MountingEstimator(std::atoi(gate.params.radar_num.c_str()), calib, true,
                                            gate.params.target_longitude, gate.params.target_latitude, kReportLimits));
}

// The residuals are computed against the estimate just stored, so the two lines cannot be swapped.
void finishMounting(const radar_mounting::MountingEstimator& estimator, RadarRun& run)
{
  run.mounting_estimate = estimator.estimate();
  run.mounting_residuals = estimator.residuals(run.mounting_estimate);
}

// Keeps the order of report.radars; finishMounting must have run for each radar whose estimate is
// to mean anything.
std::vector<radar_mounting::MountingEstimate> mountingEstimates(const BagReport& report)
{
  std::vector<radar_mounting::MountingEstimate> estimates;
  for (const RadarRun& run : report.radars)
    estimates.push_back(run.mounting_estimate);
  return estimates;
}

}  // namespace radar_report
