// Reading the sensors file and the in-view decision.
#include "radar_geometry/sensors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <radar_names/radar_number.h>
#include <yaml-cpp/yaml.h>

#include "radar_geometry/geodesy.h"
#include "radar_geometry/setup_file.h"

namespace radar_geometry
{
namespace
{
// A finite number in [low, high] at `node`, or a reason.
std::string readNumber(const YAML::Node& node, const std::string& name, double low, double high, double& value)
{
  double v = 0;
  // isfinite is needed beside the bounds: a NaN compares false with both and would pass. `value`
  // is untouched on an error, so the default stays.
  if (!node.IsScalar() || !YAML::convert<double>::decode(node, v) || !std::isfinite(v) || v < low || v > high)
    return name + ": expected a number from " + std::to_string(static_cast<int>(low)) + " to " +
           std::to_string(static_cast<int>(high));
  value = v;
  return "";
}

// field_of_view and max_range of a mapping into `sensor`; other keys than
// those and `extra` are an error.
std::string readSensor(const YAML::Node& map, const std::string& where, RadarView& sensor,
                       const std::vector<std::string>& extra)
{
  for (const auto& entry : map)
  {
    const std::string key = entry.first.as<std::string>();
    std::string error;
    if (key == "field_of_view")
      error = readNumber(entry.second, where + key, 0, 360, sensor.field_of_view);
    else if (key == "max_range")
      error = readNumber(entry.second, where + key, 0, 1e6, sensor.max_range);
    else if (std::find(extra.begin(), extra.end(), key) == extra.end())
      error = where + key + ": unknown key (field_of_view, max_range" +
              (extra.empty() ? std::string() : ", object_height, radars") + ")";
    if (!error.empty())
      return error;
  }
  return "";
}
}  // namespace

// Both bounds are inclusive. field_of_view is the full angle, so 120 admits 60 degrees to either
// side of the x axis; height counts towards the range but not towards the angle.
bool inView(const RadarView& view, const Vec3& p)
{
  return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) <= view.max_range &&
         std::fabs(std::atan2(p.y, p.x)) <= view.field_of_view * kDegToRad / 2;
}

// The reference points into the model, so it must not outlive the model or a reload of it.
const RadarView& SensorModel::of(int radar) const
{
  const auto it = radars.find(radar);
  return it == radars.end() ? fallback : it->second;
}

// x and y are in the vehicle frame; the model's object_height stands in for the height the caller
// does not have.
bool SensorModel::inView(int radar, const Mounting& mounting, double x, double y) const
{
  return radar_geometry::inView(of(radar), radarFromVehicle(mounting, Vec3{x, y, object_height}));
}

// Returns "" on success, else a message that starts with the path. After a message the model may
// hold the values read before the error.
std::string loadSensors(const std::string& path, SensorModel& model)
{
  model = SensorModel();
  std::string text;
  const std::string unreadable = readSetupFile(path, "a sensors file", text);
  if (!unreadable.empty())
    return unreadable;
  YAML::Node root;
  const std::string error = loadYaml(text, root);
  if (!error.empty())
    return path + ": " + error;
  // An empty document is valid and leaves the defaults set above.
  if (root.IsNull())
    return "";
  if (!root.IsMap())
    return path + ": expected a mapping of field_of_view, max_range, object_height and radars";
  try
  {
    // The top level is read before any radar, so each radar starts from the finished fallback
    // wherever "radars" stands in the file.
    std::string error = readSensor(root, "", model.fallback, {"object_height", "radars"});
    if (error.empty() && root["object_height"])
      error = readNumber(root["object_height"], "object_height", -100, 100, model.object_height);
    const YAML::Node radars = root["radars"];
    if (error.empty() && radars && !radars.IsMap())
      error = "radars: expected a mapping from radar number to field_of_view and max_range";
    for (auto it = radars.begin(); error.empty() && radars && it != radars.end(); ++it)
    {
      const std::string key = it->first.as<std::string>();
      // Exactly one digit, so "01" and "+1" are refused and key[0] - '0' below is the whole
      // number. The size is tested first, which keeps key[0] off an empty key.
      if (key.size() != 1 || key[0] < '0' || key[0] > '0' + radar_names::kMaxRadar)
        error = "radars: \"" + key + "\" is not a radar number from 0 to " + std::to_string(radar_names::kMaxRadar);
      else if (!it->second.IsMap())
        error = "radars: " + key + ": expected a mapping of field_of_view and max_range";
      else
      {
        // A copy of the fallback: a radar that gives only max_range keeps the common
        // field_of_view.
        RadarView sensor = model.fallback;
        error = readSensor(it->second, "radars: " + key + ": ", sensor, {});
        model.radars[key[0] - '0'] = sensor;
      }
    }
    return error.empty() ? "" : path + ": " + error;
  }
  catch (const YAML::Exception& e)
  {
    // Reached, for example, when a key is itself a list and as<std::string>() throws.
    return path + ": " + e.what();
  }
}
}  // namespace radar_geometry
