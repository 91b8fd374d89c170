// Gate configuration from a parameter file, and what differs from the defaults.
#include "radar_report/gate_setup.h"

#include <limits>
#include <sstream>

#include "radar_report/params_yaml.h"

namespace radar_report
{
namespace
{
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

std::string configureGate(const XmlRpc::XmlRpcValue& params, const std::string& calib_file,
                          const std::string& default_calib, GateSetup& setup, std::vector<std::string>& changed)
{
  setup.gate = Area_Gate();
  std::string calib_from_params;
  setup.gate.readParameters(params, calib_from_params);
  if (!params.hasMember("calib_file_path"))
    calib_from_params = default_calib;
  setup.calib_file = calib_file.empty() ? calib_from_params : calib_file;
  // The radar number comes from each topic; the rest must suit the node.
  setup.gate.radar_num = "0";
  changed.clear();
  if (!setup.gate.parametersUsable())
    return "the gate would refuse these parameters";

  const Area_Gate d;
  const Area_Gate& g = setup.gate;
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
  return "";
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
  const std::string error = configureGate(params, options.calib_file, default_calib, setup, changed);
  return error.empty() || options.params_file.empty() ? error : options.params_file + ": " + error;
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
