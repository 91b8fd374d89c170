// The report's mounting estimate and its files.
#include "radar_report/report_mounting.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "area_gate/area_gate.h"
#include "radar_mounting/mounting_table.h"
#include "radar_report/bag_report.h"
#include "radar_report/on_threads.h"
#include "radar_report/report_files.h"

namespace radar_report
{
const char kResidualCsvHeader[] = "azimuth_deg,before,after";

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

std::string writeMountingFiles(const BagReport& report, const std::string& dir)
{
  const std::string csv_path = dir + "/mounting.csv";
  std::ofstream csv(csv_path);
  radar_mounting::writeMountingCsv(csv, mountingEstimates(report));
  if (!csv.flush())
    return "cannot write " + csv_path;
  // Each radar's residuals on a thread of its own.
  std::vector<std::string> errors(report.radars.size());
  onThreads(report.radars.size(),
            [&](size_t i)
            {
              const RadarRun& run = report.radars[i];
              std::string text = std::string(kResidualCsvHeader) + "\n";
              for (const radar_mounting::DopplerResidual& r : run.mounting_residuals)
              {
                appendNumber(text, r.azimuth_deg);
                text += ',';
                appendNumber(text, r.before);
                text += ',';
                appendNumber(text, r.after);
                text += '\n';
              }
              const std::string path = dir + "/mounting_residuals_" + run.radar_num + ".csv";
              std::ofstream out(path);
              out << text;
              if (!out.flush())
                errors[i] = "cannot write " + path;
            });
  for (const std::string& error : errors)
    if (!error.empty())
      return error;
  return "";
}

std::string writeCorrectedCalibration(const BagReport& report, const std::string& calib_file,
                                      const std::string& out_file)
{
  std::ifstream in(calib_file);
  if (!in)
    return "cannot read the calibration file " + calib_file;
  std::ostringstream text;
  text << in.rdbuf();
  const std::string temp = out_file + ".tmp";
  {
    std::ofstream out(temp);
    out << radar_mounting::correctedCalibration(text.str(), mountingEstimates(report));
    if (!out.flush())
    {
      std::remove(temp.c_str());
      return "cannot write " + temp;
    }
  }
  if (std::rename(temp.c_str(), out_file.c_str()) != 0)
  {
    const std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    return "cannot write " + out_file + ": " + reason;
  }
  return "";
}
}  // namespace radar_report
