// The gate's private parameters read from XmlRpc values by the table, and
// the type rules on those values.
#include "area_gate/gate_parameters.h"

#include <climits>
#include <cmath>

namespace
{
using XmlRpc::XmlRpcValue;

// The member `name` of `params`, or null when there is none.
const XmlRpcValue* member(const XmlRpcValue& params, const std::string& name)
{
  // Both tests come before the index, so it is reached only for a struct that holds the name. The
  // returned pointer refers into `params` and is good only while that value lives unchanged.
  if (params.getType() != XmlRpcValue::TypeStruct || !params.hasMember(name))
    return nullptr;
  return &params[name];
}

bool isNumber(const XmlRpcValue& v)
{
  // Integers count as numbers, so a parameter written as 1 can fill a double; booleans and strings
  // do not.
  return v.getType() == XmlRpcValue::TypeDouble || v.getType() == XmlRpcValue::TypeInt;
}

double number(const XmlRpcValue& v)
{
  // XmlRpc does not convert an int to a double itself, so the stored type decides which one is
  // read. Call only after isNumber().
  if (v.getType() == XmlRpcValue::TypeInt)
    return static_cast<const int&>(v);
  return static_cast<const double&>(v);
}
}  // namespace

// Like the other overloads, returns false for a missing or wrongly typed value and then leaves
// `value` alone, so a default set beforehand survives.
bool readParameter(const XmlRpcValue& params, const std::string& name, std::string& value)
{
  const XmlRpcValue* v = member(params, name);
  if (v == nullptr || v->getType() != XmlRpcValue::TypeString)
    return false;
  value = static_cast<const std::string&>(*v);
  return true;
}

bool readParameter(const XmlRpcValue& params, const std::string& name, double& value)
{
  const XmlRpcValue* v = member(params, name);
  if (v == nullptr || !isNumber(*v))
    return false;
  value = number(*v);
  return true;
}

bool readParameter(const XmlRpcValue& params, const std::string& name, float& value)
{
  // Reads through a local double, so the same types are accepted as for double and `value` changes
  // only on success.
  double d = value;
  if (!readParameter(params, name, d))
    return false;
  value = static_cast<float>(d);
  return true;
}

bool readParameter(const XmlRpcValue& params, const std::string& name, int& value)
{
  const XmlRpcValue* v = member(params, name);
  if (v == nullptr)
    return false;
  if (v->getType() == XmlRpcValue::TypeInt)
  {
    value = static_cast<const int&>(*v);
    return true;
  }
  if (v->getType() != XmlRpcValue::TypeDouble)
    return false;
  const double d = static_cast<const double&>(*v);
  // For positive values a half goes up: 2.4 gives 2 and 2.5 gives 3. fmod keeps the sign, so
  // negative values take the floor: -2.3 gives -3.
  const double rounded = std::fmod(d, 1.0) < 0.5 ? std::floor(d) : std::ceil(d);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused along
  // with infinities and values too large for int.
  if (!(rounded >= INT_MIN && rounded <= INT_MAX))
    return false;
  value = static_cast<int>(rounded);
  return true;
}

bool readParameter(const XmlRpcValue& params, const std::string& name, std::vector<double>& value)
{
  const XmlRpcValue* v = member(params, name);
  if (v == nullptr || v->getType() != XmlRpcValue::TypeArray)
    return false;
  // Collected apart, so one element that is not a number leaves the caller's list untouched. An
  // empty array is accepted and empties it.
  std::vector<double> list;
  for (int i = 0; i < v->size(); ++i)
  {
    if (!isNumber((*v)[i]))
      return false;
    list.push_back(number((*v)[i]));
  }
  value = list;
  return true;
}

// Lets a number be given with or without quotes: the integer 3 and the string "3" both give "3". A
// double is refused.
bool readTextOrInteger(const XmlRpcValue& params, const std::string& name, std::string& value)
{
  const XmlRpcValue* v = member(params, name);
  if (v != nullptr && v->getType() == XmlRpcValue::TypeInt)
  {
    value = std::to_string(static_cast<const int&>(*v));
    return true;
  }
  return readParameter(params, name, value);
}

bool readGateParameter(const XmlRpcValue& params, const GateParameter& p, area_gate::GateParameters& gate,
                       std::string& calib_file_path)
{
  // The type selects which member pointer is followed, so it must agree with the pointer set in
  // the table entry; the table's helper functions set the two together.
  switch (p.type)
  {
    case GateParameter::kText:
      return readParameter(params, p.name, gateParameterText(p, gate, calib_file_path));
    case GateParameter::kTextOrInteger:
      return readTextOrInteger(params, p.name, gateParameterText(p, gate, calib_file_path));
    case GateParameter::kDouble:
      return readParameter(params, p.name, gate.*p.real);
    case GateParameter::kFloat:
      return readParameter(params, p.name, gate.*p.single);
    case GateParameter::kInt:
      return readParameter(params, p.name, gate.*p.integer);
    case GateParameter::kDoubleList:
      return readParameter(params, p.name, gate.*p.list);
  }
  return false;
}

void readGateParameters(const XmlRpcValue& params, area_gate::GateParameters& gate, std::string& calib_file_path)
{
  // pub_name's default follows the radar_num read before it.
  for (const GateParameter& p : gateParameters())
  {
    // The default goes in first because the read's result is ignored: a missing or wrongly typed
    // parameter ends up with its default, whatever `gate` held before.
    setGateParameterDefault(p, gate, calib_file_path);
    readGateParameter(params, p, gate, calib_file_path);
  }
}

namespace
{
// "" for a finite number or a value that is no number, else .nan, .inf or
// -.inf as YAML writes it.
std::string nonFinite(const XmlRpcValue& v)
{
  if (v.getType() != XmlRpcValue::TypeDouble)
    return "";
  const double d = static_cast<const double&>(v);
  return std::isnan(d) ? ".nan" : std::isinf(d) ? (d > 0 ? ".inf" : "-.inf") : "";
}
}  // namespace

// A separate check, since readParameter() accepts NaN and infinity for doubles. The answer names
// the parameter, as in "max_pair_offset: .nan is not a finite number"; it is empty when the
// parameter is missing or finite.
std::string nonFiniteGateParameter(const XmlRpcValue& params, const GateParameter& p)
{
  const XmlRpcValue* v = member(params, p.name);
  if (v == nullptr)
    return "";
  std::string bad = nonFinite(*v);
  // Looks one level into a list and stops at the first bad element, the only one reported.
  if (v->getType() == XmlRpcValue::TypeArray)
    for (int i = 0; i < v->size() && bad.empty(); ++i)
      bad = nonFinite((*v)[i]);
  return bad.empty() ? "" : std::string(p.name) + ": " + bad + " is not a finite number";
}

// Reports the first bad parameter in table order; names outside the table are not examined.
std::string nonFiniteGateParameter(const XmlRpcValue& params)
{
  for (const GateParameter& p : gateParameters())
  {
    const std::string bad = nonFiniteGateParameter(params, p);
    if (!bad.empty())
      return bad;
  }
  return "";
}
