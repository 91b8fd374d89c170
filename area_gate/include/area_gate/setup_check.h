// What is wrong with a gate's set-up before the first frame, one line per
// problem: parameters the gate does not know or cannot read as their type,
// numbers that are not finite, settings that decide the verdict before any
// frame comes or leave the check area empty, calibration
// lines that load nothing and a radar without its calibration entry. The
// node warns with these lines at start-up, drive_report about its parameter
// file, and check_setup (checkSetup below) about a site file and a
// calibration file before anyone drives. Every parameter comes from the table
// of gate_parameters.h.
#ifndef AREA_GATE_SETUP_CHECK_H
#define AREA_GATE_SETUP_CHECK_H

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/gate_core.h"
#include "area_gate/radar_calib_config.h"

// Where a struct of the gate's parameters came from: a YAML file, with the
// line of each key, or the node's private namespace (no file).
struct ParameterSource
{
  std::string file;  // empty for the parameter server
  std::map<std::string, int> key_lines;

  // "file:line: " for a key the file holds, "file: " for one it does not,
  // "" without a file.
  std::string where(const std::string& key) const;
};

// The name of the table nearest to `name` when it lies near enough to be a
// slip (letter case aside, a few letters changed, added or dropped), else "".
std::string nearestGateParameter(const std::string& name);

// One line, led by source.where(name), per member of the struct `params`
// that the table does not know ("tolerantv: not a parameter of this node;
// did you mean tolerantV?", "of the gate" for a file), that is not a finite
// number, or that the table's type rule refuses (its default is used), in
// the order of their lines in the file, else by name. Nothing for a `params`
// that is not a struct.
std::vector<std::string> parameterProblems(const XmlRpc::XmlRpcValue& params, const ParameterSource& source);

// One line per setting of `gate` that decides every verdict before any frame
// comes or leaves the check area empty or nowhere, each led by the place of
// its parameter in `source` and saying what the setting does: polygon mode
// without a usable vertex list or with vertices that coincide or lie on one
// line, a place beyond 180 degrees of longitude or 90 of latitude, rectangle
// extents that leave no length or width or put an edge on the object's other
// side, area_times 0 or negative, enlarge_times 0, tolerantV 0 or less or 2 or
// more, check_frame_count 0 or less or above a positive check_frame_number,
// check_frame_number 0 or negative. The rules are one table
// (setup_check.cpp); nothing for a sound setting.
std::vector<std::string> settingProblems(const area_gate::GateParameters& gate, const ParameterSource& source);

// "path:line: what" for each skipped line of `report` that names radar
// `radar` or names no radar, and for each warning on a line that loads
// `radar`, in the order of their lines; every skipped line and warning for a
// `radar` of -1.
std::vector<std::string> calibrationLineProblems(const std::string& path, const CalibrationFileReport& report,
                                                 int radar);

// "" when `report` holds an entry for `radar`, else "radar <n>: no
// calibration entry Radar4D_<n> loaded from "<path>" (why); using the identity
// mounting (all six values 0)", the why naming the file's fault or the
// skipped lines that name the radar.
std::string missingEntryProblem(const std::string& path, const CalibrationFileReport& report, int radar);

// One line on radar `radar` as `gate` would check it: its mounting (where it
// comes from, the six values) and its check area, speed band and window.
std::string describeRadar(const area_gate::GateParameters& gate, int radar, const std::string& calib_path,
                          const CalibrationFileReport& report, const RadarCalibConfig& entry);

// What check_setup found.
struct SetupCheck
{
  std::vector<std::string> problems;  // one line each, naming the file (and line)
  std::vector<std::string> radars;    // describeRadar for each radar checked
};

// Checks the site file `site` (the gate's parameters as YAML) and the
// calibration file `calib` for the radars `radars` (0 to 5 each): every
// problem the gates would warn about at start-up, for every line of the
// calibration file and every radar given.
SetupCheck checkSetup(const std::string& site, const std::string& calib, const std::vector<int>& radars);

// The command line of check_setup.
struct CheckSetupOptions
{
  std::string site;
  std::string calib;
  std::vector<int> radars = {0, 1, 2, 3, 4, 5};
  bool help = false;
};

extern const char kCheckSetupUsage[];

// Reads check_setup's arguments (without the program name) into `options`,
// --radars by radar_names' reader ("all", or a list such as 0,1,2); returns
// "" or why the command line is refused. --help alone suffices.
std::string parseCheckSetupArguments(const std::vector<std::string>& args, CheckSetupOptions& options);

// Runs checkSetup for `options` and writes to `out` a line per radar, then a
// line per problem, then the closing line; returns the exit status: 0 when
// sound, 1 when a problem was found.
int runCheckSetup(const CheckSetupOptions& options, std::ostream& out);

#endif  // AREA_GATE_SETUP_CHECK_H
