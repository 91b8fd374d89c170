// The table of the gate's private parameters (name, type rule, member,
// default, unit, meaning), without ROS: the node's reader, the report, the
// set-up checks, the documentation tests and GateParameters' defaults read it.
#ifndef AREA_GATE_GATE_PARAMETER_TABLE_H
#define AREA_GATE_GATE_PARAMETER_TABLE_H

#include <string>
#include <vector>

#include "area_gate/gate_core.h"

// One private parameter of the gate.
struct GateParameter
{
  // The type rule, and the type of the member that takes the value.
  enum Type
  {
    kText,           // a string; std::string
    kTextOrInteger,  // a string, or an int as its decimal text; std::string
    kDouble,         // a double or an int; double
    kFloat,          // a double or an int, narrowed; float
    kInt,            // an int, or a double rounded; int
    kDoubleList,     // a list of doubles and ints; std::vector<double>
  };

  const char* name;
  Type type;
  // The member of area_gate::GateParameters that takes the value: the one
  // of `type`'s member type; none for calib_file_path, which start-up holds
  // only as long as it reads the calibration.
  std::string area_gate::GateParameters::*text;
  double area_gate::GateParameters::*real;
  float area_gate::GateParameters::*single;
  int area_gate::GateParameters::*integer;
  std::vector<double> area_gate::GateParameters::*list;
  // The default: `number` for the number types; for the text types `text`,
  // followed by the value of the parameter `text_then` (read before this
  // one) when that is set; an empty list.
  double number;
  const char* text_default;
  const char* text_then;
  const char* unit;     // "" for none
  const char* meaning;  // one line
  // Place in the report's list of parameters that differ from the defaults
  // (1 first); 0 for those that do not change a verdict (radar_num, which the
  // report takes from each topic, pub_name, calib_file_path).
  int report_place;
};

// The gate's private parameters in the order the node reads them.
const std::vector<GateParameter>& gateParameters();

// The entry of `name`, or null when the gate has no such parameter.
const GateParameter* findGateParameter(const std::string& name);

// Sets the member of `p` in `gate` (`calib_file_path` for calib_file_path)
// to the default of `p`.
void setGateParameterDefault(const GateParameter& p, area_gate::GateParameters& gate, std::string& calib_file_path);

// The text member of `p` in `gate`, or `calib_file_path` for calib_file_path.
std::string& gateParameterText(const GateParameter& p, area_gate::GateParameters& gate, std::string& calib_file_path);

// The default of `p` as the parameter tables of the documentation write it:
// a quoted text ("pcl_" + radar_num for a default that follows another
// parameter), a number with a decimal point for double and float, "empty"
// for a list.
std::string gateParameterDefaultText(const GateParameter& p);

#endif  // AREA_GATE_GATE_PARAMETER_TABLE_H
