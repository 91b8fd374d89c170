// The gate configuration of a report: the gate's private parameters from a
// YAML file on top of its defaults, and the calibration file.
#ifndef RADAR_REPORT_GATE_SETUP_H
#define RADAR_REPORT_GATE_SETUP_H

#include <string>
#include <vector>

#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/setup_check.h"
#include "radar_report/bag_report.h"
#include "radar_report/options.h"

namespace radar_report
{
// Configures `setup` from the parameters in `params` (a struct of the
// gate's private parameters; absent or wrongly typed ones keep the gate's
// defaults) and the calibration file: `calib_file` when given, else the
// parameters' calib_file_path, else `default_calib`. The gate's own reader
// takes the parameters, by the node's type rules. `changed` receives
// "name=value" for every parameter whose value differs from the default,
// setup.problems the parameters' start-up problems (parameterProblems, then
// settingProblems, each led by its place in `source`). Returns an empty
// string, or the reason when the node would refuse the parameters (logged as
// the node logs it).
std::string configureGate(const XmlRpc::XmlRpcValue& params, const std::string& calib_file,
                          const std::string& default_calib, GateSetup& setup, std::vector<std::string>& changed,
                          const ParameterSource& source = ParameterSource());

// "name=value" for every parameter of `gate` whose value differs from the
// gate's default, in the order the report lists them.
std::vector<std::string> changedFromDefaults(const area_gate::GateParameters& gate);

// Takes the sensors file and the pass distance of `options` into `setup`.
// Returns an empty string, or the sensors file's error.
std::string applyReportOptions(const ReportOptions& options, GateSetup& setup);

// configureGate from the files the options name, then applyReportOptions; a
// parameter file that holds a number that is not finite for one of the
// gate's parameters is refused. Returns an empty string on success, else a
// one-line reason. On success `problems`, when given, receives the set-up
// problems of the parameters (setup_check.h), each led by the file and line,
// as setup.problems holds them.
std::string setupFromOptions(const ReportOptions& options, const std::string& default_calib, GateSetup& setup,
                             std::vector<std::string>& changed, std::vector<std::string>* problems = nullptr);
}  // namespace radar_report

#endif  // RADAR_REPORT_GATE_SETUP_H
