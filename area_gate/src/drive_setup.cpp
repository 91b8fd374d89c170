// The recorded set-up of a drive: parameter trees written as YAML, the
// calibration file's text read in.
#include "area_gate/drive_setup.h"

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <limits>
#include <sstream>

#include <yaml-cpp/yaml.h>

const char* const kDriveSetupTopic = "/radar_check/setup";

std::string workspaceVersion() { return AREA_GATE_VERSION; }

namespace
{
// The shortest decimal text that reads back to `d`, with a point or an
// exponent; YAML 1.1's words for the non-finite values.
std::string doubleText(double d)
{
  // NaN must be caught first: it equals nothing, itself included, so the read-back test below
  // could not succeed.
  if (std::isnan(d))
    return ".nan";
  if (std::isinf(d))
    return d > 0 ? ".inf" : "-.inf";
  std::string text;
  // Tries 15, 16, then 17 significant digits. 0.1 is done at 15; the sum 0.1 + 0.2 needs 17 and
  // becomes 0.30000000000000004.
  for (int precision = 15; precision <= std::numeric_limits<double>::max_digits10; ++precision)
  {
    std::ostringstream s;
    s << std::setprecision(precision) << d;
    text = s.str();
    if (std::stod(text) == d)
      break;
  }
  // 5.0 prints as "5", which would read back as an integer, so it becomes "5.0". A text such as
  // "1e+20" is left as it is.
  if (text.find_first_of(".eE") == std::string::npos)
    text += ".0";
  return text;
}

// Writes one value and calls itself for the members of structs and arrays, so the nesting of the
// YAML follows that of the tree. Struct members come out of a std::map, so the keys are in sorted
// order.
void emit(YAML::Emitter& out, XmlRpc::XmlRpcValue value)  // the accessors are not const
{
  switch (value.getType())
  {
    case XmlRpc::XmlRpcValue::TypeStruct:
      out << YAML::BeginMap;
      for (auto& member : value)
      {
        out << YAML::Key << member.first << YAML::Value;
        emit(out, member.second);
      }
      out << YAML::EndMap;
      break;
    case XmlRpc::XmlRpcValue::TypeArray:
      out << YAML::BeginSeq;
      for (int i = 0; i < value.size(); ++i)
        emit(out, value[i]);
      out << YAML::EndSeq;
      break;
    case XmlRpc::XmlRpcValue::TypeBoolean:
      out << static_cast<bool>(value);
      break;
    case XmlRpc::XmlRpcValue::TypeInt:
      out << static_cast<int>(value);
      break;
    case XmlRpc::XmlRpcValue::TypeDouble:
      out << doubleText(static_cast<double>(value));
      break;
    case XmlRpc::XmlRpcValue::TypeString:
      // Quoted so that a string such as "12" or "true" does not read back as a number or a
      // boolean.
      out << YAML::DoubleQuoted << static_cast<std::string>(value);
      break;
    default:  // no YAML for dates and binary data: an empty value
      out << YAML::Null;
  }
}
}  // namespace

std::string parametersYaml(const XmlRpc::XmlRpcValue& params)
{
  YAML::Emitter out;
  emit(out, params);
  return std::string(out.c_str()) + "\n";
}

// Returns an empty string on success, otherwise the reason. When the calibration file cannot be
// opened, the set-up is still filled with everything but that file's text, so a caller can record
// the rest.
std::string makeDriveSetup(const std::string& recorded_by,
                           const std::vector<std::pair<int, XmlRpc::XmlRpcValue>>& gates,
                           const std::string& calib_file_path, const ros::Time& when,
                           radar_check_msgs::DriveSetup& setup)
{
  setup = radar_check_msgs::DriveSetup();
  setup.stamp = when;
  setup.version = workspaceVersion();
  setup.recorded_by = recorded_by;
  for (const auto& gate : gates)
  {
    // Both lists grow together: entry i of gate_parameters belongs to entry i of radars. The
    // number has to fit in 0 to 255.
    setup.radars.push_back(static_cast<uint8_t>(gate.first));
    setup.gate_parameters.push_back(parametersYaml(gate.second));
  }
  setup.calib_file_path = calib_file_path;
  struct stat st;
  std::ifstream in(calib_file_path, std::ios::binary);
  // Opening a directory as a stream can succeed, so the file type is asked for separately. stat
  // follows links, so a link to a regular file is accepted.
  if (::stat(calib_file_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !in)
    return "the calibration file \"" + calib_file_path + "\" cannot be read";
  setup.calib_file_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad())
  {
    setup.calib_file_text.clear();
    return "the calibration file \"" + calib_file_path + "\" cannot be read";
  }
  return "";
}
