// The gate's private parameters: one table (name, type rule, member,
// default, unit, meaning) that the node's reader, the report and the set-up
// checks read, and the type rules on XmlRpc values. The node hands over its
// private namespace as one struct, an offline program a struct loaded from a
// YAML file as `rosparam dump` writes it; both then follow the same type
// rules, those of roscpp's NodeHandle::param.
#ifndef AREA_GATE_GATE_PARAMETERS_H
#define AREA_GATE_GATE_PARAMETERS_H

#include <string>
#include <vector>

#include <xmlrpcpp/XmlRpcValue.h>

class Area_Gate;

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
  // The member of Area_Gate that takes the value: the one of `type`'s member
  // type; none for calib_file_path, which start-up holds only as long as it
  // reads the calibration.
  std::string Area_Gate::*text;
  double Area_Gate::*real;
  float Area_Gate::*single;
  int Area_Gate::*integer;
  std::vector<double> Area_Gate::*list;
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
void setGateParameterDefault(const GateParameter& p, Area_Gate& gate, std::string& calib_file_path);

// Sets the member of `p` from the member p.name of the struct `params` by
// the type rule of `p` and returns true; returns false, leaving the member
// as it was, when the value is absent or its type does not fit the rule.
bool readGateParameter(const XmlRpc::XmlRpcValue& params, const GateParameter& p, Area_Gate& gate,
                       std::string& calib_file_path);

// "name: .nan is not a finite number" (or .inf, -.inf) for the first entry
// of the table whose value in the struct `params`, or an element of whose
// list there, is a number that is not finite; else an empty string.
std::string nonFiniteGateParameter(const XmlRpc::XmlRpcValue& params);
// The same for the one entry `p`.
std::string nonFiniteGateParameter(const XmlRpc::XmlRpcValue& params, const GateParameter& p);

// The default of `p` as the parameter tables of the documentation write it:
// a quoted text ("pcl_" + radar_num for a default that follows another
// parameter), a number with a decimal point for double and float, "empty"
// for a list.
std::string gateParameterDefaultText(const GateParameter& p);

// Each reader sets `value` from the member `name` of the struct `params` and
// returns true when the member is there with a type its rule accepts;
// otherwise `value` keeps what it held (the caller's default) and the result
// is false. A `params` that is not a struct has no members.

// A string.
bool readParameter(const XmlRpc::XmlRpcValue& params, const std::string& name, std::string& value);
// A double, or an int.
bool readParameter(const XmlRpc::XmlRpcValue& params, const std::string& name, double& value);
// As for a double, then narrowed to float.
bool readParameter(const XmlRpc::XmlRpcValue& params, const std::string& name, float& value);
// An int, or a double rounded as roscpp rounds it: down when its fractional
// part (negative for a negative value) is below 0.5, else up; so 2.5 gives 3
// and -2.3 gives -3. A double that then lies outside the range of int, or is
// not finite, is refused.
bool readParameter(const XmlRpc::XmlRpcValue& params, const std::string& name, int& value);
// A list whose every element is a double or an int. A list with any other
// element (a string, a boolean, a list) is refused as a whole.
bool readParameter(const XmlRpc::XmlRpcValue& params, const std::string& name, std::vector<double>& value);
// A string as it is, or an int as its decimal text.
bool readTextOrInteger(const XmlRpc::XmlRpcValue& params, const std::string& name, std::string& value);

#endif  // AREA_GATE_GATE_PARAMETERS_H
