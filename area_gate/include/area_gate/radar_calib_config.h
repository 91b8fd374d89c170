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
// valid line names are left as they are. Messages go to standard output.
// Returns 0 when the file was read to its end, -1 when it could not be opened.
int readRadarCalibrationConfig(const char* path, RadarCalibConfigSet* set);

#endif  // AREA_GATE_RADAR_CALIB_CONFIG_H
