// The report's mounting estimate: an estimator per radar fed with the pairs
// of the gate's own pairing, and the files it writes (mounting.csv, the
// radial-speed residuals per radar, the corrected calibration file).
#ifndef RADAR_REPORT_REPORT_MOUNTING_H
#define RADAR_REPORT_REPORT_MOUNTING_H

#include <memory>
#include <string>
#include <vector>

#include "radar_mounting/mounting_estimator.h"

class Area_Gate;

namespace radar_report
{
struct BagReport;
struct RadarRun;

// An estimator for the radar that `gate` is configured for (radar_num, the
// calibration it loaded, its surveyed object).
std::unique_ptr<radar_mounting::MountingEstimator> mountingEstimator(const Area_Gate& gate);

// Fills run.mounting_estimate and run.mounting_residuals from the estimator.
void finishMounting(const radar_mounting::MountingEstimator& estimator, RadarRun& run);

// The estimates of the report's radars, in its order.
std::vector<radar_mounting::MountingEstimate> mountingEstimates(const BagReport& report);

// The header row of mounting_residuals_<n>.csv: azimuth in the radar frame
// (degrees), residual with the calibration and with the estimate (m/s).
extern const char kResidualCsvHeader[];

// Writes mounting.csv and mounting_residuals_<n>.csv into `dir`. Returns an
// empty string, else the reason.
std::string writeMountingFiles(const BagReport& report, const std::string& dir);

// Writes `calib_file` with the report's estimates written in to `out_file`
// (through a temporary file, so `out_file` may be `calib_file`). Returns an
// empty string, else the reason.
std::string writeCorrectedCalibration(const BagReport& report, const std::string& calib_file,
                                      const std::string& out_file);
}  // namespace radar_report

#endif  // RADAR_REPORT_REPORT_MOUNTING_H
