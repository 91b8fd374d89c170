// Gate configuration from a parameter file, and what differs from the defaults.
#include "radar_report/gate_setup.h"

#include <limits>
#include <sstream>

#include "radar_report/params_yaml.h"

namespace radar_report
{
namespace
{
// PROVISIONAL until area_gate reads its parameters from XmlRpc values.
template <typename T>
void take(const XmlRpc::XmlRpcValue& params, const char* name, T& member)
{
  if (!params.hasMember(name))
    return;
  XmlRpc::XmlRpcValue v = params[name];
  if (v.getType() == XmlRpc::XmlRpcValue::TypeDouble)
    member = static_cast<T>(static_cast<double>(v));
  else if (v.getType() == XmlRpc::XmlRpcValue::TypeInt)
    member = static_cast<T>(static_cast<int>(v));
}
void readProvisional(const XmlRpc::XmlRpcValue& p, Area_Gate& g, std::string& calib)
{
  take(p, "area_times", g.area_times);
  take(p, "target_longitude", g.target_longitude);
  take(p, "target_latitude", g.target_latitude);
  take(p, "dis_x_far", g.dis_x_far);
  take(p, "dis_x_close", g.dis_x_close);
  take(p, "dis_y_left", g.dis_y_left);
  take(p, "dis_y_right", g.dis_y_right);
  take(p, "tolerantV", g.tolerantV);
  if (p.hasMember("polygon_method") && p["polygon_method"].getType() == XmlRpc::XmlRpcValue::TypeInt)
    g.polygon_method = p["polygon_method"];
  if (p.hasMember("check_frame_count") && p["check_frame_count"].getType() == XmlRpc::XmlRpcValue::TypeInt)
    g.check_frame_count = p["check_frame_count"];
  if (p.hasMember("check_frame_number") && p["check_frame_number"].getType() == XmlRpc::XmlRpcValue::TypeInt)
    g.check_frame_number = p["check_frame_number"];
  take(p, "enlarge_angle", g.enlarge_angle);
  take(p, "enlarge_times", g.enlarge_times);
  if (p.hasMember("calib_file_path") && p["calib_file_path"].getType() == XmlRpc::XmlRpcValue::TypeString)
    calib = static_cast<std::string>(p["calib_file_path"]);
}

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
}  // namespace

void configureGate(const XmlRpc::XmlRpcValue& params, const std::string& calib_file, const std::string& default_calib,
                   GateSetup& setup, std::vector<std::string>& changed)
{
  setup.gate = Area_Gate();
  std::string calib_from_params;
  readProvisional(params, setup.gate, calib_from_params);
  setup.calib_file = !calib_file.empty() ? calib_file : !calib_from_params.empty() ? calib_from_params : default_calib;

  const Area_Gate d;
  const Area_Gate& g = setup.gate;
  changed.clear();
  noteChange(changed, "polygon_method", g.polygon_method, d.polygon_method);
  noteChange(changed, "target_longitude", g.target_longitude, d.target_longitude);
  noteChange(changed, "target_latitude", g.target_latitude, d.target_latitude);
  noteChange(changed, "dis_x_far", g.dis_x_far, d.dis_x_far);
  noteChange(changed, "dis_x_close", g.dis_x_close, d.dis_x_close);
  noteChange(changed, "dis_y_left", g.dis_y_left, d.dis_y_left);
  noteChange(changed, "dis_y_right", g.dis_y_right, d.dis_y_right);
  noteChange(changed, "area_times", g.area_times, d.area_times);
  noteChange(changed, "tolerantV", g.tolerantV, d.tolerantV);
  noteChange(changed, "check_frame_count", g.check_frame_count, d.check_frame_count);
  noteChange(changed, "check_frame_number", g.check_frame_number, d.check_frame_number);
  noteChange(changed, "enlarge_angle", g.enlarge_angle, d.enlarge_angle);
  noteChange(changed, "enlarge_times", g.enlarge_times, d.enlarge_times);
  if (g.vertex_list != d.vertex_list)
    changed.push_back("vertex_list=" + std::to_string(g.vertex_list.size() / 2) + " vertices");
}

std::string setupFromOptions(const ReportOptions& options, const std::string& default_calib, GateSetup& setup,
                             std::vector<std::string>& changed)
{
  XmlRpc::XmlRpcValue params;
  params.begin();
  if (!options.params_file.empty())
  {
    const std::string error = loadParamsYaml(options.params_file, params);
    if (!error.empty())
      return error;
  }
  configureGate(params, options.calib_file, default_calib, setup, changed);
  return "";
}

std::string reportTitle(const std::string& bag, const std::vector<std::string>& changed)
{
  const size_t slash = bag.find_last_of('/');
  std::string title = slash == std::string::npos ? bag : bag.substr(slash + 1);
  if (changed.empty())
    return title + "  (gate defaults)";
  title += "\n";
  for (size_t i = 0; i < changed.size(); ++i)
    title += (i ? ", " : "") + changed[i];
  return title;
}
}  // namespace radar_report
