// The topic names the radar check programs share, and the one reading of a
// name back into its radar. Per-radar names end in the radar number as text
// (the gate keeps its radar_num as given, so "01" gives "Radar_point_01");
// the int overloads write the plain decimal number. Relative names resolve in
// the node's namespace; the chassis topic is global.
#ifndef RADAR_NAMES_TOPICS_H
#define RADAR_NAMES_TOPICS_H

#include <string>

namespace radar_names
{
// The chassis/RTK samples every gate pairs with its radar's frames.
constexpr const char* kChassisTopic = "/Chassis_RTK";
// The simulator's latched end of the drive (std_msgs/Time).
constexpr const char* kDriveEndTopic = "/radar_sim/drive_end";

// Name prefixes of the per-radar topics; each is followed by the radar number.
constexpr const char* kRadarPrefix = "Radar_point_";     // radar frames (radar_msgs/RadarTarget)
constexpr const char* kCloudPrefix = "pcl_";             // kept targets (sensor_msgs/PointCloud2), also their frame id
constexpr const char* kCheckAreaPrefix = "check_area_";  // the gate's check area (visualization_msgs/Marker)
constexpr const char* kOriAreaPrefix = "ori_area_";      // the configured polygon (Marker)
constexpr const char* kEnlargeAreaPrefix = "enlarge_area_";  // the scaled polygon (Marker)
constexpr const char* kVerdictPrefix = "verdict_";           // verdicts (radar_check_msgs/Verdict)
constexpr const char* kTruthPrefix = "sim_truth_";           // the simulator's truth (radar_check_msgs/SimTruth)
constexpr const char* kMountingPrefix = "mounting_";         // the live mounting estimate (radar_check_msgs/Mounting)

inline std::string radarTopic(const std::string& radar) { return kRadarPrefix + radar; }
inline std::string cloudTopic(const std::string& radar) { return kCloudPrefix + radar; }
inline std::string checkAreaTopic(const std::string& radar) { return kCheckAreaPrefix + radar; }
inline std::string oriAreaTopic(const std::string& radar) { return kOriAreaPrefix + radar; }
inline std::string enlargeAreaTopic(const std::string& radar) { return kEnlargeAreaPrefix + radar; }
inline std::string verdictTopic(const std::string& radar) { return kVerdictPrefix + radar; }
inline std::string truthTopic(const std::string& radar) { return kTruthPrefix + radar; }
inline std::string mountingTopic(const std::string& radar) { return kMountingPrefix + radar; }

inline std::string radarTopic(int radar) { return radarTopic(std::to_string(radar)); }
inline std::string cloudTopic(int radar) { return cloudTopic(std::to_string(radar)); }
inline std::string verdictTopic(int radar) { return verdictTopic(std::to_string(radar)); }
inline std::string truthTopic(int radar) { return truthTopic(std::to_string(radar)); }
inline std::string mountingTopic(int radar) { return mountingTopic(std::to_string(radar)); }

// The forms of a name that ends in a per-radar name "<prefix><n>".
enum class NameForm
{
  // "<prefix><n>" or "/<prefix><n>": the gate's topic, relative or global, as
  // a bag records it (drive_report).
  kTopic,
  // Also under a namespace ("/ns/<prefix><n>") and after a node's "<node>: "
  // as in a /diagnostics status name (the board).
  kResolved,
};

// The radar number as written after `prefix` ("3", "01"), a radar number as
// isRadarIndex (radar_list.h) reads it; "" when `name` is no such name. In
// the radar_names library.
std::string radarNumberOfTopic(const std::string& name, const std::string& prefix = kRadarPrefix,
                               NameForm form = NameForm::kResolved);
// Its value, 0 to 5, or -1 when `name` is no such name ("Radar_point_01" is
// radar 1, "Radar_point_6" none).
int radarOfTopic(const std::string& name, const std::string& prefix = kRadarPrefix,
                 NameForm form = NameForm::kResolved);
}  // namespace radar_names

#endif  // RADAR_NAMES_TOPICS_H
