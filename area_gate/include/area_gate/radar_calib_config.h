// Mounting calibration of up to six radars, read from a plain text file with
// one line per radar, such as
//   Radar4D_1 = 1.2,-0.4,0.5,90,0,0
// giving pos_x, pos_y, pos_z, then yaw, pitch and roll in degrees. Lines that
// contain "#" anywhere, and lines without "Radar4D_", are ignored. A line
// with a radar number outside 0 to 5, fewer than six values, or a value that
// is not a finite float ("nan", "inf", 1e400) is reported as abnormal and
// loads nothing.
#ifndef AREA_GATE_RADAR_CALIB_CONFIG_H
#define AREA_GATE_RADAR_CALIB_CONFIG_H

#include <array>
#include <string>
#include <vector>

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

// Indexed by radar number, 0 to 5.
using RadarCalibConfigSet = std::array<RadarCalibConfig, 6>;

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
  std::array<int, 6> entry_line{};
  std::vector<CalibrationSkip> skipped;  // in file order

  // Why the file could not be read, in a few words ("cannot be read: no such
  // file or no permission"); empty for kNone.
  std::string faultText() const;
};

// Reads as readRadarCalibrationConfig does, with the same result and effect
// on `set`, but prints nothing: `report` receives what it found.
int readRadarCalibrationFile(const char* path, RadarCalibConfigSet* set, CalibrationFileReport& report);

// Prints on standard output what readRadarCalibrationConfig prints about the
// file at `path` that `report` describes.
void printCalibrationReport(const char* path, const CalibrationFileReport& report);

#endif  // AREA_GATE_RADAR_CALIB_CONFIG_H
