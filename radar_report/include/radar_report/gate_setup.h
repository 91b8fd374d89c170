// The gate configuration of a report: the gate's private parameters from a
// YAML file on top of its defaults, and the calibration file.
#ifndef RADAR_REPORT_GATE_SETUP_H
#define RADAR_REPORT_GATE_SETUP_H

#include <string>
#include <vector>

#include <xmlrpcpp/XmlRpcValue.h>

#include "radar_report/bag_report.h"
#include "radar_report/options.h"

namespace radar_report
{
// Configures `setup` from the parameters in `params` (a struct of the
// gate's private parameters; absent or wrongly typed ones keep the gate's
// defaults) and the calibration file: `calib_file` when given, else the
// parameters' calib_file_path, else `default_calib`. The gate's own reader
// takes the parameters, by the node's type rules. `changed` receives
// "name=value" for every parameter whose value differs from the default.
// Returns an empty string, or the reason when the node would refuse the
// parameters (logged as the node logs it).
std::string configureGate(const XmlRpc::XmlRpcValue& params, const std::string& calib_file,
                          const std::string& default_calib, GateSetup& setup, std::vector<std::string>& changed);

// configureGate from the files the options name. Returns an empty string on
// success, else a one-line reason.
std::string setupFromOptions(const ReportOptions& options, const std::string& default_calib, GateSetup& setup,
                             std::vector<std::string>& changed);

// The plot title of a bag: its file name, then the changed parameters, or
// "gate defaults" when there are none.
std::string reportTitle(const std::string& bag, const std::vector<std::string>& changed);
}  // namespace radar_report

#endif  // RADAR_REPORT_GATE_SETUP_H
