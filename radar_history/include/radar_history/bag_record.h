// One bag's report as the history stores it: the bag, the vehicle, the
// set-up the report used, and per radar the roll-up's figures, the passes
// and the mounting estimate.
#ifndef RADAR_HISTORY_BAG_RECORD_H
#define RADAR_HISTORY_BAG_RECORD_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace radar_history
{
// A row of passes.csv.
struct PassFigures
{
  int64_t pass = 0;          // 1, 2, ... in the drive
  double start_stamp_s = 0;  // the pass's first frame
  double end_stamp_s = 0;    // and its last
  double closest_m = 0;      // the check area's closest distance
  int64_t frames = 0;
  int64_t in_view = 0;  // frames with the object in view by the sensor model
  int64_t passed_frames = 0;
  std::optional<double> pass_ratio_in_view;  // none without a frame in view
  std::optional<double> nearest_pass_m;      // none without a passing frame
  std::optional<double> farthest_pass_m;
};

// A row of mounting.csv: one figure of a radar's mounting estimate.
struct MountingFigure
{
  std::string figure;                       // yaw_deg, pitch_deg, x_m, ... as mounting.csv names it
  std::optional<double> estimate, std_err;  // none where not observable
  std::optional<double> calib;
  std::optional<double> difference;  // estimate - calibration
  std::optional<int64_t> detections;
};

// One radar of the bag: its roll-up row, passes and mounting estimate.
struct RadarFigures
{
  std::string radar;  // as the roll-up writes it: Radar_point_<n>
  int64_t passes = 0;
  int64_t frames = 0;
  int64_t in_view = 0;
  std::optional<double> pass_ratio_in_view;  // none without a frame in view
  // The mounting estimate minus the calibration; none where not observable.
  std::optional<double> yaw_difference_deg, pitch_difference_deg, x_difference_m, y_difference_m;
  std::vector<PassFigures> pass_rows;
  std::vector<MountingFigure> mounting;
};

// The set-up: what was recorded in the bag and what the report used.
struct SetupRecord
{
  std::string parameters;   // the recorded gates' parameters (per radar, YAML); empty when none was recorded
  std::string calibration;  // the recorded calibration file's text; empty when none
  std::string parameters_hash, calibration_hash;  // SHA-256 of the two, hexadecimal
  std::string used;                               // the set-up the report judged with, as text
  std::string setup_hash;                         // SHA-256 of `used`: with the bag's hash, the record's identity
  bool what_if = false;                           // judged with other parameters or calibration than recorded
  std::string notes;                              // the report's set-up lines
};

// One bag's report, the unit the history stores.
struct BagRecord
{
  std::string bag_path;      // absolute
  std::string content_hash;  // SHA-256 of the bag file, hexadecimal
  double start_stamp_s = 0;  // the bag's first and last message (ROS time, s)
  double end_stamp_s = 0;
  std::string drive_date;  // YYYY-MM-DD (UTC) of the start
  std::string vehicle;
  SetupRecord setup;
  std::string report_folder;  // absolute
  std::vector<RadarFigures> radars;
};

// The SHA-256 of `text` (or of a file's bytes), as 64 hexadecimal digits.
std::string sha256Hex(const std::string& text);
// Throws HistoryError when the file cannot be read.
std::string sha256HexOfFile(const std::string& path);

// YYYY-MM-DD of a stamp (s since 1970, UTC).
std::string dateOf(double stamp_s);
// YYYY-MM-DDTHH:MM:SSZ of a stamp (s since 1970, UTC, whole seconds).
std::string isoTimeOf(double stamp_s);
}  // namespace radar_history

#endif  // RADAR_HISTORY_BAG_RECORD_H
