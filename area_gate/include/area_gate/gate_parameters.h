// The gate's private parameters read from XmlRpc values by the table of
// gate_parameter_table.h, and the type rules on those values. The node hands over its
// private namespace as one struct, an offline program a struct loaded from a
// YAML file as `rosparam dump` writes it; both then follow the same type
// rules, those of roscpp's NodeHandle::param.
#ifndef AREA_GATE_GATE_PARAMETERS_H
#define AREA_GATE_GATE_PARAMETERS_H

#include <string>
#include <vector>

#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/gate_parameter_table.h"

// Sets the member of `p` from the member p.name of the struct `params` by
// the type rule of `p` and returns true; returns false, leaving the member
// as it was, when the value is absent or its type does not fit the rule.
bool readGateParameter(const XmlRpc::XmlRpcValue& params, const GateParameter& p, area_gate::GateParameters& gate,
                       std::string& calib_file_path);

// Sets every member of `gate`, and `calib_file_path`, from the struct
// `params` by the table, in its order: absent or wrongly typed means the
// default.
void readGateParameters(const XmlRpc::XmlRpcValue& params, area_gate::GateParameters& gate,
                        std::string& calib_file_path);

// "name: .nan is not a finite number" (or .inf, -.inf) for the first entry
// of the table whose value in the struct `params`, or an element of whose
// list there, is a number that is not finite; else an empty string.
std::string nonFiniteGateParameter(const XmlRpc::XmlRpcValue& params);
// The same for the one entry `p`.
std::string nonFiniteGateParameter(const XmlRpc::XmlRpcValue& params, const GateParameter& p);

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
