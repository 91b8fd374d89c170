// Gate configuration from a parameter file, and what differs from the defaults.
#include "radar_report/gate_setup.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include <radar_geometry/sensors.h>
#include <ros/console.h>

#include "area_gate/gate_parameters.h"
#include "area_gate/params_yaml.h"
#include "area_gate/setup_check.h"

namespace radar_report
{
namespace
{
// Also serves text: numeric_limits has no specialisation for a string, so digits10 is 0 there, and
// a stream's precision does not affect text. For a float digits10 is 6, so 0.1f is written 0.1 and
// not 0.100000001.
template <typename T>
void noteChange(std::vector<std::string>& changed, const char* name, const T& value, const T& fallback)
{
  if (value == fallback)
    return;
  std::ostringstream s;
  s.precision(std::numeric_limits<T>::digits10);  // a float as typed, a double to its last digit
  s << name << "=" << value;
  changed.push_back(s.str());
}

// "name=value" into `changed` when the member of `p` differs between `g`
// and the defaults `d`; a list by its number of vertices.
void noteChange(std::vector<std::string>& changed, const GateParameter& p, const area_gate::GateParameters& g,
                const area_gate::GateParameters& d)
{
  // Picks the one member pointer that belongs to the type; the overload above then compares and
  // writes the value.
  switch (p.type)
  {
    case GateParameter::kText:
    case GateParameter::kTextOrInteger:
      noteChange(changed, p.name, g.*p.text, d.*p.text);
      return;
    case GateParameter::kDouble:
      noteChange(changed, p.name, g.*p.real, d.*p.real);
      return;
    case GateParameter::kFloat:
      noteChange(changed, p.name, g.*p.single, d.*p.single);
      return;
    case GateParameter::kInt:
      noteChange(changed, p.name, g.*p.integer, d.*p.integer);
      return;
    case GateParameter::kDoubleList:
      // The whole list is compared, so one moved coordinate is noted even when the count stays the
      // same. Two numbers make a vertex: a list of 8 is written as "4 vertices".
      if (g.*p.list != d.*p.list)
        changed.push_back(std::string(p.name) + "=" + std::to_string((g.*p.list).size() / 2) + " vertices");
      return;
  }
}

}  // namespace

// Fills `setup` from scratch and returns an empty string, or the reason for a refusal. On a
// refusal `changed` is empty, but setup.gate and setup.calib_file already hold the new values.
std::string configureGate(const XmlRpc::XmlRpcValue& params, const std::string& calib_file,
                          const std::string& default_calib, GateSetup& setup, std::vector<std::string>& changed,
                          const ParameterSource& source)
{
  setup.gate = area_gate::GateParameters();
  std::string calib_from_params;
  readGateParameters(params, setup.gate, calib_from_params);
  if (!params.hasMember("calib_file_path"))
    calib_from_params = default_calib;
  // `calib_file` wins over the parameter, and the parameter over `default_calib`. With an empty
  // default the result can be empty, which tells main to look up the example calibration.
  setup.calib_file = calib_file.empty() ? calib_from_params : calib_file;
  // The radar number comes from each topic; the rest must suit the node.
  setup.gate.radar_num = "0";
  changed.clear();
  const std::string refusal = setup.gate.refusal();
  if (!refusal.empty())
  {
    ROS_ERROR_STREAM(refusal);  // as the node logs it
    return "the gate would refuse these parameters";
  }
  changed = changedFromDefaults(setup.gate);
  setup.problems = parameterProblems(params, source);
  const std::vector<std::string> settings = settingProblems(setup.gate, source);
  setup.problems.insert(setup.problems.end(), settings.begin(), settings.end());
  return "";
}

// Entries whose report_place is 0 or less are left out; the others are written in the order of
// their places, not of the table. The pointers are used after the loop, so gateParameters() has to
// return a lasting table.
std::vector<std::string> changedFromDefaults(const area_gate::GateParameters& g)
{
  std::vector<std::string> changed;
  const area_gate::GateParameters d;
  std::vector<const GateParameter*> listed;
  for (const GateParameter& p : gateParameters())
    if (p.report_place > 0)
      listed.push_back(&p);
  std::sort(listed.begin(), listed.end(),
            [](const GateParameter* a, const GateParameter* b) { return a->report_place < b->report_place; });
  for (const GateParameter* p : listed)
    noteChange(changed, *p, g, d);
  return changed;
}

std::string setupFromOptions(const ReportOptions& options, const std::string& default_calib, GateSetup& setup,
                             std::vector<std::string>& changed, std::vector<std::string>* problems)
{
  XmlRpc::XmlRpcValue params;
  // begin() turns an unset XmlRpcValue into an empty struct, so without a parameter file the
  // readers below get a struct with no members.
  params.begin();
  ParameterSource source;
  source.file = options.params_file;
  std::vector<std::string> repeated_keys;
  if (!options.params_file.empty())
  {
    std::string error = loadParamsYaml(options.params_file, params, &source.key_lines, &repeated_keys);
    if (!error.empty())
      return error;
    error = nonFiniteGateParameter(params);
    if (!error.empty())
      return options.params_file + ": " + error;
  }
  std::string error = configureGate(params, options.calib_file, default_calib, setup, changed, source);
  if (!error.empty())
    return options.params_file.empty() ? error : options.params_file + ": " + error;
  // Put in front, so repeated keys are listed before the parameter and setting problems that
  // configureGate gathered.
  setup.problems.insert(setup.problems.begin(), repeated_keys.begin(), repeated_keys.end());
  if (problems != nullptr)
    *problems = setup.problems;
  return applyReportOptions(options, setup);
}

// Without a sensors file setup.sensors stays as it was; otherwise loadSensors' text is returned,
// empty on success.
std::string applyReportOptions(const ReportOptions& options, GateSetup& setup)
{
  setup.pass_distance = options.pass_distance;
  return options.sensors_file.empty() ? "" : radar_geometry::loadSensors(options.sensors_file, setup.sensors);
}

}  // namespace radar_report
