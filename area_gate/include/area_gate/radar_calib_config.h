// Mounting calibration of up to six radars, read from a plain text file with
// one line per radar, such as
//   Radar4D_1 = 1.2,-0.4,0.5,90,0,0
// giving pos_x, pos_y, pos_z, then yaw, pitch and roll in degrees. Lines that
// contain "#" anywhere, and lines without "Radar4D_", are ignored. A line
// with a radar number outside 0 to 5, fewer than six values, or a value that
// is not a finite float ("nan", "inf", 1e400) is reported as abnormal and
// loads nothing. Each line is read by radar_geometry's calibration line
// grammar; the file's checks before opening, the set and the report are
// this reader's.
#ifndef AREA_GATE_RADAR_CALIB_CONFIG_H
#define AREA_GATE_RADAR_CALIB_CONFIG_H

#include <array>
#include <string>
#include <vector>

#include <radar_geometry/mounting.h>
#include <radar_names/radar_number.h>

// One radar's move from its own frame into the vehicle frame:
// p' = Rz(yaw) * Ry(-pitch) * Rx(roll) * p + (pos_x, pos_y, pos_z).
struct RadarCalibConfig
{
  bool loaded;  // set when a valid line filled the entry; never cleared by the reader
  float pos_x;
  float pos_y;
  float pos_z;
  float yaw;    // radians
  float pitch;  // radians
  float roll;   // radians
};

// Indexed by radar number, 0 to radar_names::kMaxRadar.
using RadarCalibConfigSet = std::array<RadarCalibConfig, radar_names::kRadarCount>;

// The mounting of an entry: its six values.
radar_geometry::Mounting mountingOf(const RadarCalibConfig& entry);

// Fills the entries that valid lines of the file at `path` name; entries no
// valid line names are left as they are. Messages go to standard output: why
// the file cannot be read, and "Radar4D_<n> parameter format abnormal" for
// each abnormal line. Returns 0 when the file was read to its end, -1 when it
// could not be opened.
int readRadarCalibrationConfig(const char* path, RadarCalibConfigSet* set);

// A line that loads nothing although it is neither blank nor a comment line
// (one whose first character other than blanks is "#").
struct CalibrationSkip
{
  int line;   // 1 first
  int radar;  // the number behind the key (matched in any case), -1 when the line has no key
  // Printed by readRadarCalibrationConfig as "Radar4D_<radar> parameter format
  // abnormal"; the other skipped lines it passes over in silence.
  bool abnormal;
  // What is wrong with it, in one line, starting with the key as written;
  // e.g. "Radar4D_2 parameter format abnormal: only 5 of the six values read".
  std::string what;
};

// A line that loads, yet holds what the reader passes over (text behind the
// sixth value, more than six values, decimal commas), or loads a radar that
// an earlier line loaded too (the later line wins).
struct CalibrationWarning
{
  int line;   // 1 first
  int radar;  // the radar it loads
  // In one line, starting with the key as written; e.g. "Radar4D_3 loaded
  // again: this line replaces line 2".
  std::string what;
};

// What readRadarCalibrationFile found in a file.
struct CalibrationFileReport
{
  enum Fault
  {
    kNone,         // read to its end
    kNoPath,       // path or set missing
    kNotReadable,  // no such file, or no permission to read it
    kNotRegular,   // a folder or another non-regular file
    kOpenFailed,   // readable, yet it would not open
  };
  Fault fault = kNone;
  // The line (1 first) of the valid line that last filled each entry; 0 for
  // an entry no valid line filled.
  std::array<int, radar_names::kRadarCount> entry_line{};
  std::vector<CalibrationSkip> skipped;      // in file order
  std::vector<CalibrationWarning> warnings;  // in file order

  // Why the file could not be read, in a few words ("cannot be read: no such
  // file or no permission"); empty for kNone.
  std::string faultText() const;
};

// Reads as readRadarCalibrationConfig does, with the same result and effect
// on `set`, but prints nothing: `report` receives what it found.
int readRadarCalibrationFile(const char* path, RadarCalibConfigSet* set, CalibrationFileReport& report);

// The mountings of radars 0 to 5 from the calibration file at `path`, read
// by readRadarCalibrationConfig (its messages on standard output, flushed),
// the identity where the file has no entry. False, with the reason in
// `error`, when the file cannot be read or a radar of `radars` has no entry.
bool loadMountings(const std::string& path, const std::vector<int>& radars,
                   std::vector<radar_geometry::Mounting>& mountings, std::string& error);

// Prints on standard output what readRadarCalibrationConfig prints about the
// file at `path` that `report` describes: the warnings are not printed (the
// gate logs them with the skipped lines).
void printCalibrationReport(const char* path, const CalibrationFileReport& report);

#endif  // AREA_GATE_RADAR_CALIB_CONFIG_H
