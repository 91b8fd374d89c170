// The type rules of the gate's private parameters, on XmlRpc values.
#include "area_gate/gate_parameters.h"

#include <climits>
#include <cmath>

namespace
{
using XmlRpc::XmlRpcValue;

// The member `name` of `params`, or null when there is none.
const XmlRpcValue* member(const XmlRpcValue& params, const std::string& name)
{
  if (params.getType() != XmlRpcValue::TypeStruct || !params.hasMember(name))
    return nullptr;
  return &params[name];
}

bool isNumber(const XmlRpcValue& v)
{
  return v.getType() == XmlRpcValue::TypeDouble || v.getType() == XmlRpcValue::TypeInt;
}

double number(const XmlRpcValue& v)
{
  if (v.getType() == XmlRpcValue::TypeInt)
    return static_cast<const int&>(v);
  return static_cast<const double&>(v);
}
}  // namespace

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
  const double rounded = std::fmod(d, 1.0) < 0.5 ? std::floor(d) : std::ceil(d);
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
