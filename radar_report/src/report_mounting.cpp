// The report's mounting estimate.
#include "radar_report/report_mounting.h"

#include <cstdlib>

#include "area_gate/area_gate.h"
#include "radar_report/judging.h"

namespace radar_report
{
std::unique_ptr<radar_mounting::MountingEstimator> mountingEstimator(const Area_Gate& gate)
{
  RadarCalibConfig calib{true,
                         gate.core.mounting.pos_x,
                         gate.core.mounting.pos_y,
                         gate.core.mounting.pos_z,
                         gate.core.mounting.yaw,
                         gate.core.mounting.pitch,
                         gate.core.mounting.roll};
  return std::unique_ptr<radar_mounting::MountingEstimator>(
      new radar_mounting::MountingEstimator(std::atoi(gate.core.params.radar_num.c_str()), calib, true,
                                            gate.core.params.target_longitude, gate.core.params.target_latitude));
}

void finishMounting(const radar_mounting::MountingEstimator& estimator, RadarRun& run)
{
  run.mounting_estimate = estimator.estimate();
  run.mounting_residuals = estimator.residuals(run.mounting_estimate);
}

std::vector<radar_mounting::MountingEstimate> mountingEstimates(const BagReport& report)
{
  std::vector<radar_mounting::MountingEstimate> estimates;
  for (const RadarRun& run : report.radars)
    estimates.push_back(run.mounting_estimate);
  return estimates;
}

}  // namespace radar_report
