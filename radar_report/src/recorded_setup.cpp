// Reports of bags that hold their set-up: the recorded gates rebuilt, and the
// differences between a given set-up and the recorded one.
#include "radar_report/recorded_setup.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <radar_geometry/geodesy.h>

#include "area_gate/drive_setup.h"
#include "area_gate/params_yaml.h"
#include "area_gate/radar_calib_config.h"
#include "radar_report/gate_setup.h"

namespace radar_report
{
// Written into the report's output folder by setupFromRecording, which overwrites a file already
// there.
const char kRecordedCalibration[] = "recorded_calibration.conf";

namespace
{
// "name=value" entries as a map of name to value.
std::map<std::string, std::string> byName(const std::vector<std::string>& changed)
{
  std::map<std::string, std::string> m;
  for (const std::string& c : changed)
  {
    // Only the first '=' splits, so "a=b=c" gives the name a and the value "b=c". An entry without
    // one gets an empty value, and of two entries with the same name the later stays.
    const size_t eq = c.find('=');
    m[c.substr(0, eq)] = eq == std::string::npos ? "" : c.substr(eq + 1);
  }
  return m;
}

// The recorded parameters of radar `radar_num`, as a struct; an empty struct
// when the set-up holds none for it.
std::string recordedParameters(const radar_check_msgs::DriveSetup& recorded, const std::string& radar_num,
                               XmlRpc::XmlRpcValue& params)
{
  params = XmlRpc::XmlRpcValue();
  params.begin();  // an empty struct
  // radars and gate_parameters are parallel arrays. A radar beyond the end of the shorter one is
  // treated as having no recorded parameters, which gives the empty struct and no error.
  for (size_t i = 0; i < recorded.radars.size() && i < recorded.gate_parameters.size(); ++i)
    if (std::to_string(recorded.radars[i]) == radar_num)
      return yamlToXmlRpc(recorded.gate_parameters[i], params);
  return "";
}

// The parameters and the calibration file's contents are the gate's to
// judge; the radar number and the file's name are not differences.
XmlRpc::XmlRpcValue withoutFileName(XmlRpc::XmlRpcValue params)
{
  // The path in the recorded parameters is left out because the callers hand configureGate the
  // path of the rewritten calibration file as an argument. Parameters that are not a struct give
  // an empty struct.
  XmlRpc::XmlRpcValue kept;
  kept.begin();  // an empty struct
  if (params.getType() == XmlRpc::XmlRpcValue::TypeStruct)
    for (auto& member : params)
      if (member.first != "calib_file_path")
        kept[member.first] = member.second;
  return kept;
}

// The result is compared as well as shown, so two mountings that agree in the six significant
// digits of %g count as the same. Angles are held in radians and printed in degrees. Six %g values
// take at most 13 characters each, so the line fits the buffer.
std::string mountingText(const RadarCalibConfig& c)
{
  char text[160];
  std::snprintf(text, sizeof text, "%g,%g,%g m, yaw %g, pitch %g, roll %g deg", c.pos_x, c.pos_y, c.pos_z,
                c.yaw * radar_geometry::kRadToDeg, c.pitch * radar_geometry::kRadToDeg,
                c.roll * radar_geometry::kRadToDeg);
  return c.loaded ? text : "no entry";
}
}  // namespace

// Writes the recorded calibration text to calib_path and builds the gates from it: one set-up
// without parameters as the base, then one for each recorded radar, of which the gate and the
// problems are kept under the radar's number. On an error the text is returned, and setup and
// changed may be partly filled.
std::string setupFromRecording(const radar_check_msgs::DriveSetup& recorded, const std::string& calib_path,
                               GateSetup& setup, std::vector<std::string>& changed)
{
  // Binary mode keeps the recorded bytes as they are. The flush must come before configureGate
  // gets the path, since the stream is still open then, and it also brings a full disk to light.
  std::ofstream calib(calib_path, std::ios::binary);
  if (!(calib << recorded.calib_file_text) || !calib.flush())
    return "cannot write " + calib_path;
  XmlRpc::XmlRpcValue none;
  none.begin();
  std::string error = configureGate(none, calib_path, calib_path, setup, changed);
  if (!error.empty())
    return error;
  std::map<std::string, std::string> all_changed;
  for (uint8_t radar : recorded.radars)
  {
    const std::string num = std::to_string(radar);
    XmlRpc::XmlRpcValue params;
    error = recordedParameters(recorded, num, params);
    GateSetup own;
    std::vector<std::string> own_changed;
    if (error.empty())
      error = configureGate(withoutFileName(params), calib_path, calib_path, own, own_changed);
    if (!error.empty())
      return "the recorded set-up of radar " + num + ": " + error;
    setup.radar_gates[num] = own.gate;
    setup.radar_problems[num] = own.problems;
    // insert does not replace an existing name, so when several radars changed the same parameter
    // the value of the first one in recorded.radars is listed. The map also sorts the names.
    for (const std::string& c : own_changed)
      all_changed.insert(*byName({c}).begin());
  }
  // Drops what the base set-up without parameters put in, so that only the radars' own changes are
  // listed.
  changed.clear();
  for (const auto& c : all_changed)
    changed.push_back(c.first + "=" + c.second);
  return "";
}

// Rebuilds the recorded set-up, which writes recorded_calib_path again, and compares gates and
// mountings for the radars asked for. An empty result means no difference was found. If the
// rebuild fails, its error is the only line.
std::vector<std::string> differencesFromRecording(const GateSetup& given, const radar_check_msgs::DriveSetup& recorded,
                                                  const std::string& recorded_calib_path,
                                                  const std::vector<std::string>& radars)
{
  std::vector<std::string> lines;
  GateSetup was;
  std::vector<std::string> ignored;
  const std::string error = setupFromRecording(recorded, recorded_calib_path, was, ignored);
  if (!error.empty())
    return {error};
  // Only the mountings are compared here: the given file's problems are
  // reported with the rest of the set-up.
  RadarCalibConfigSet given_calib = {}, recorded_calib = {};
  CalibrationFileReport given_report, recorded_report;
  readRadarCalibrationFile(given.calib_file.c_str(), &given_calib, given_report);
  readRadarCalibrationFile(recorded_calib_path.c_str(), &recorded_calib, recorded_report);
  for (const std::string& num : radars)
  {
    // Both sides as what differs from the defaults, compared by name.
    const std::map<std::string, std::string> mine = byName(changedFromDefaults(given.gateOf(num)));
    const std::map<std::string, std::string> theirs = byName(changedFromDefaults(was.gateOf(num)));
    // Joins both sides by name, with the given value first and the recorded one second. A name
    // found on one side only leaves the other empty, which is printed as "default": limit=5
    // against nothing gives "limit=5 given, default recorded".
    std::map<std::string, std::pair<std::string, std::string>> both;
    for (const auto& m : mine)
      both[m.first].first = m.second;
    for (const auto& t : theirs)
      both[t.first].second = t.second;
    for (const auto& b : both)
      if (b.second.first != b.second.second)
        lines.push_back("radar " + num + ": " + b.first + "=" + (b.second.first.empty() ? "default" : b.second.first) +
                        " given, " + (b.second.second.empty() ? "default" : b.second.second) + " recorded");
    // Two polygons of as many vertices read alike above.
    if (given.gateOf(num).vertex_list != was.gateOf(num).vertex_list && mine.count("vertex_list") &&
        theirs.count("vertex_list") && mine.at("vertex_list") == theirs.at("vertex_list"))
      lines.push_back("radar " + num + ": vertex_list differs from the recorded polygon");
    // The number is used directly as the index into both calibration sets, so num must be a
    // decimal radar number within their range.
    const int i = std::stoi(num);
    const std::string mounted = mountingText(given_calib[i]), was_mounted = mountingText(recorded_calib[i]);
    if (mounted != was_mounted)
      lines.push_back("radar " + num + ": mounting " + mounted + " given, " + was_mounted + " recorded");
  }
  return lines;
}

std::string recordedSetupName(const radar_check_msgs::DriveSetup& recorded)
{
  const std::time_t t = static_cast<std::time_t>(recorded.stamp.sec);
  std::tm utc = {};
  // Stays empty if the stamp cannot be converted. The formatted time takes 23 characters, well
  // within the buffer.
  char when[40] = "";
  if (gmtime_r(&t, &utc))
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return "the set-up recorded in the bag by " + recorded.recorded_by + " at " + when + " (version " + recorded.version +
         ")";
}

// Recorded files are used only when neither a parameter file nor a calibration file was given; one
// of the two is enough to turn to the given files. Returns an empty string on success.
std::string chooseSetup(const ReportOptions& options, const std::string& default_calib,
                        const radar_check_msgs::DriveSetup* recorded, ReportSetup& chosen)
{
  chosen = ReportSetup();
  chosen.has_recorded = recorded != nullptr;
  if (recorded)
    chosen.recorded = *recorded;
  chosen.use_recorded = chosen.has_recorded && options.params_file.empty() && options.calib_file.empty();
  chosen.recorded_calib = options.out_dir + "/" + kRecordedCalibration;
  std::error_code error_code;
  // create_directories also returns false when the folder already exists, so error_code decides
  // whether it failed. The folder is needed even with given files, because setupNotes later writes
  // the recorded calibration there for the comparison.
  if (chosen.has_recorded && !std::filesystem::create_directories(options.out_dir, error_code) && error_code)
    return "cannot create the folder " + options.out_dir;
  if (!chosen.use_recorded)
    return setupFromOptions(options, default_calib, chosen.gate, chosen.changed);
  const std::string error = setupFromRecording(chosen.recorded, chosen.recorded_calib, chosen.gate, chosen.changed);
  return error.empty() ? applyReportOptions(options, chosen.gate) : error;
}

// Expects a set-up filled by chooseSetup. Without a recorded set-up there are no notes, with the
// recorded one in use there is one that names it, and with given files the comparison follows,
// limited to the radars that the report covers.
std::vector<std::string> setupNotes(const ReportSetup& chosen, const BagReport& report)
{
  if (!chosen.has_recorded)
    return {};
  const std::string name = recordedSetupName(chosen.recorded);
  if (chosen.use_recorded)
    return {name + " (no --params or --calib given)"};
  std::vector<std::string> radars;
  for (const RadarRun& run : report.radars)
    radars.push_back(run.radar_num);
  std::vector<std::string> notes = {"given files; " + name};
  const std::vector<std::string> differences =
      differencesFromRecording(chosen.gate, chosen.recorded, chosen.recorded_calib, radars);
  if (differences.empty())
    notes.push_back("the given files agree with the recorded set-up");
  for (const std::string& d : differences)
    notes.push_back("differs from the recorded set-up: " + d);
  return notes;
}
}  // namespace radar_report
