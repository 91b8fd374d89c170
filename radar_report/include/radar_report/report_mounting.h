// The report's mounting estimate: an estimator per radar fed with the pairs
// of the gate's own pairing (its files are written by report_files.h).
#ifndef RADAR_REPORT_REPORT_MOUNTING_H
#define RADAR_REPORT_REPORT_MOUNTING_H

#include <memory>
#include <string>
#include <vector>

#include "area_gate/gate_core.h"
#include "radar_mounting/mounting_estimator.h"

namespace radar_report
{
struct BagReport;
struct RadarRun;

// How much of a bag the report's estimators keep: mounting_monitor's even
// spread of the drive with stores twice as large, so that every frame of a
// bag of up to about 3 minutes of moving drive counts (the estimate from
// every frame, to the bit), an even spread of a longer bag's, in memory that
// does not grow with the bag.
extern const radar_mounting::StoreLimits kReportLimits;

// An estimator for the radar that `gate` is configured for (radar_num, its
// mounting, its surveyed object), bounded by kReportLimits.
std::unique_ptr<radar_mounting::MountingEstimator> mountingEstimator(const area_gate::GateCore& gate);

// Fills run.mounting_estimate and run.mounting_residuals from the estimator.
void finishMounting(const radar_mounting::MountingEstimator& estimator, RadarRun& run);

// The estimates of the report's radars, in its order.
std::vector<radar_mounting::MountingEstimate> mountingEstimates(const BagReport& report);

}  // namespace radar_report

#endif  // RADAR_REPORT_REPORT_MOUNTING_H
