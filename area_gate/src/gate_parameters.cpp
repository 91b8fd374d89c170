// The table of the gate's private parameters and their type rules on
// XmlRpc values.
#include "area_gate/gate_parameters.h"

#include <climits>
#include <cmath>
#include <sstream>

#include <radar_names/topics.h>

#include "area_gate/area_gate.h"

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

namespace
{
using P = GateParameter;

// An entry without a member and without a default.
P entry(const char* name, P::Type type, const char* unit, const char* meaning, int report_place)
{
  P p{};
  p.name = name;
  p.type = type;
  p.unit = unit;
  p.meaning = meaning;
  p.report_place = report_place;
  return p;
}

P text(const char* name, P::Type type, std::string Area_Gate::*member, const char* fallback, const char* then,
       const char* unit, const char* meaning, int report_place)
{
  P p = entry(name, type, unit, meaning, report_place);
  p.text = member;
  p.text_default = fallback;
  p.text_then = then;
  return p;
}

P real(const char* name, double Area_Gate::*member, double fallback, const char* unit, const char* meaning,
       int report_place)
{
  P p = entry(name, P::kDouble, unit, meaning, report_place);
  p.real = member;
  p.number = fallback;
  return p;
}

P single(const char* name, float Area_Gate::*member, double fallback, const char* unit, const char* meaning,
         int report_place)
{
  P p = entry(name, P::kFloat, unit, meaning, report_place);
  p.single = member;
  p.number = fallback;
  return p;
}

P integer(const char* name, int Area_Gate::*member, int fallback, const char* unit, const char* meaning,
          int report_place)
{
  P p = entry(name, P::kInt, unit, meaning, report_place);
  p.integer = member;
  p.number = fallback;
  return p;
}

P list(const char* name, std::vector<double> Area_Gate::*member, const char* unit, const char* meaning,
       int report_place)
{
  P p = entry(name, P::kDoubleList, unit, meaning, report_place);
  p.list = member;
  return p;
}
}  // namespace

const std::vector<GateParameter>& gateParameters()
{
  static const std::vector<GateParameter> table = {
      text("radar_num", P::kTextOrInteger, &Area_Gate::radar_num, "1", nullptr, "",
           "radar number 0 to 5: topic suffix and calibration entry", 0),
      text("pub_name", P::kText, &Area_Gate::pub_name, radar_names::kCloudPrefix, "radar_num", "",
           "frame id of the published cloud (not its topic)", 0),
      single("area_times", &Area_Gate::area_times, 1.0, "factor", "scale of the check area", 8),
      real("target_longitude", &Area_Gate::target_longitude, 0.0, "degrees", "longitude of the surveyed object", 2),
      real("target_latitude", &Area_Gate::target_latitude, 0.0, "degrees", "latitude of the surveyed object", 3),
      single("dis_x_far", &Area_Gate::dis_x_far, 1.0, "m", "rectangle extent beyond the object", 4),
      single("dis_x_close", &Area_Gate::dis_x_close, 1.0, "m", "rectangle extent short of the object", 5),
      single("dis_y_left", &Area_Gate::dis_y_left, 1.0, "m", "rectangle extent to the left", 6),
      single("dis_y_right", &Area_Gate::dis_y_right, 1.0, "m", "rectangle extent to the right", 7),
      single("tolerantV", &Area_Gate::tolerantV, 1.0, "fraction", "relative width of the radial speed band", 9),
      integer("polygon_method", &Area_Gate::polygon_method, 1, "",
              "0: rectangle around the object; 1: polygon of vertex_list", 1),
      list("vertex_list", &Area_Gate::vertex_list, "degrees", "polygon vertices, longitude then latitude for each", 14),
      integer("check_frame_count", &Area_Gate::check_frame_count, 3, "frames",
              "frames of the window that must keep a target for pass", 10),
      integer("check_frame_number", &Area_Gate::check_frame_number, 5, "frames",
              "length of the window of recent frames", 11),
      single("enlarge_angle", &Area_Gate::enlarge_angle, 0.0, "degrees", "direction of the polygon stretch", 12),
      single("enlarge_times", &Area_Gate::enlarge_times, 1.0, "factor", "stretch of the polygon along enlarge_angle",
             13),
      real("max_pair_offset", &Area_Gate::max_pair_offset, 0.1, "s",
           "largest distance of a frame's stamp from its chassis sample's; 0: no bound", 15),
      text("calib_file_path", P::kText, nullptr, "default.conf", nullptr, "",
           "calibration file; relative to the working directory", 0),
  };
  return table;
}

const GateParameter* findGateParameter(const std::string& name)
{
  for (const GateParameter& p : gateParameters())
    if (name == p.name)
      return &p;
  return nullptr;
}

namespace
{
// Where a text parameter goes.
std::string& textTarget(const GateParameter& p, Area_Gate& gate, std::string& calib_file_path)
{
  return p.text != nullptr ? gate.*p.text : calib_file_path;
}
}  // namespace

void setGateParameterDefault(const GateParameter& p, Area_Gate& gate, std::string& calib_file_path)
{
  switch (p.type)
  {
    case P::kText:
    case P::kTextOrInteger:
    {
      std::string value = p.text_default;
      if (p.text_then != nullptr)
        value += gate.*findGateParameter(p.text_then)->text;
      textTarget(p, gate, calib_file_path) = value;
      return;
    }
    case P::kDouble:
      gate.*p.real = p.number;
      return;
    case P::kFloat:
      gate.*p.single = static_cast<float>(p.number);
      return;
    case P::kInt:
      gate.*p.integer = static_cast<int>(p.number);
      return;
    case P::kDoubleList:
      (gate.*p.list).clear();
      return;
  }
}

bool readGateParameter(const XmlRpcValue& params, const GateParameter& p, Area_Gate& gate, std::string& calib_file_path)
{
  switch (p.type)
  {
    case P::kText:
      return readParameter(params, p.name, textTarget(p, gate, calib_file_path));
    case P::kTextOrInteger:
      return readTextOrInteger(params, p.name, textTarget(p, gate, calib_file_path));
    case P::kDouble:
      return readParameter(params, p.name, gate.*p.real);
    case P::kFloat:
      return readParameter(params, p.name, gate.*p.single);
    case P::kInt:
      return readParameter(params, p.name, gate.*p.integer);
    case P::kDoubleList:
      return readParameter(params, p.name, gate.*p.list);
  }
  return false;
}

std::string gateParameterDefaultText(const GateParameter& p)
{
  switch (p.type)
  {
    case P::kText:
    case P::kTextOrInteger:
      return std::string("\"") + p.text_default + "\"" +
             (p.text_then != nullptr ? std::string(" + ") + p.text_then : "");
    case P::kInt:
      return std::to_string(static_cast<int>(p.number));
    case P::kDouble:
    case P::kFloat:
    {
      std::ostringstream s;
      s << p.number;
      const std::string text = s.str();
      return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
    }
    case P::kDoubleList:
      return "empty";
  }
  return "";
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

std::string nonFiniteGateParameter(const XmlRpcValue& params, const GateParameter& p)
{
  const XmlRpcValue* v = member(params, p.name);
  if (v == nullptr)
    return "";
  std::string bad = nonFinite(*v);
  if (v->getType() == XmlRpcValue::TypeArray)
    for (int i = 0; i < v->size() && bad.empty(); ++i)
      bad = nonFinite((*v)[i]);
  return bad.empty() ? "" : std::string(p.name) + ": " + bad + " is not a finite number";
}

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
