// The grammar of one line of a calibration file, read as the gate reads it
// and written as drive_report --write-calib writes it. A data line reads
//   Radar4D_1 = 1.2,-0.4,0.5,90,0,0
// giving pos_x, pos_y, pos_z (m), then yaw, pitch and roll (degrees) of radar
// 1. A line that holds "#" anywhere loads nothing; so does a line without the
// key "Radar4D_" (in this case), a radar number outside 0 to
// radar_names::kMaxRadar, fewer than six values "%f,%f,%f,%f,%f,%f" behind the
// first "=" after the key, or a value that is not a finite float. The radar
// number is read as strtol reads it right behind the key (no digits: 0),
// clamped to int. A line that loads may still hold what the reader passes
// over: text behind the sixth value, more values than six, or decimal commas
// (3,4 for 3.4), which read as more values than six; each is named.
#ifndef RADAR_GEOMETRY_CALIBRATION_LINE_H
#define RADAR_GEOMETRY_CALIBRATION_LINE_H

#include <array>
#include <cstddef>
#include <string>

#include "radar_geometry/mounting.h"

namespace radar_geometry
{
constexpr char kCalibrationKey[] = "Radar4D_";

// What is wrong with a line, if anything.
enum class CalibrationProblem
{
  kNone,
  // Skipped lines: they load nothing.
  kHash,          // holds "#" behind other text (a line whose first non-blank is "#" is a comment)
  kKeyCase,       // the key in another case ("radar4d_")
  kNoKey,         // neither blank nor a comment, and no key
  kRadarRange,    // the radar number is not 0 to kMaxRadar
  kNoEquals,      // no "=" behind the key
  kTooFewValues,  // fewer than six values read
  kNotFinite,     // a value is nan, inf, or beyond the range of float
  // Loaded lines: the reader takes the first six values and passes over the rest.
  kDecimalComma,   // more than six values, all of them whole numbers: decimal commas
  kTooManyValues,  // more than six values
  kTrailingText,   // other text behind the sixth value
};

// One line as the reader takes it.
struct CalibrationLine
{
  enum Kind
  {
    kIgnored,  // blank, or a comment line (its first character other than blanks is "#")
    kSkipped,  // loads nothing; `problem` and `what` say why
    kLoaded,   // loads radar `radar` with `values`; `problem` names what it passes over
  };
  Kind kind = kIgnored;
  // The number behind the key (matched in any case); -1 when the line has no key.
  int radar = -1;
  CalibrationProblem problem = CalibrationProblem::kNone;
  // The problem in one line, starting with the key as written, e.g.
  // "Radar4D_2 parameter format abnormal: only 5 of the six values read";
  // empty for kNone.
  std::string what;
  // pos_x, pos_y, pos_z (m), yaw, pitch, roll (degrees) as read; kLoaded only.
  std::array<float, 6> values{};
  // Where value i is written in the line (kLoaded only): its field begins
  // right behind the "=" or the comma before it, blanks included, and ends
  // where its number ends.
  std::array<size_t, 6> field_begin{}, field_end{};

  // The gate prints "Radar4D_<radar> parameter format abnormal" for a skipped
  // line with a key in this case; the other skipped lines it passes over in
  // silence.
  bool abnormal() const;
  // The mounting the line loads: the three positions as read, each angle
  // multiplied in single precision by kDegToRadFloat.
  Mounting mounting() const;
};

// Reads one line of a calibration file (with or without its line end). The
// line ends at its first NUL character, as the reader's C string does.
CalibrationLine parseCalibrationLine(const std::string& line);

// A calibration value as the writer writes it: fixed, four decimals.
std::string calibrationValueText(double value);

// A data line for radar `radar` with the six values (m, then degrees):
// "Radar4D_<radar> = x,y,z,yaw,pitch,roll", no line end.
std::string calibrationLineText(int radar, const std::array<double, 6>& values);

// `line`, which parses as `parsed` (kLoaded), with value i written as
// `values[i]` where that is finite; the blanks and tabs in front of each
// replaced number and every other character of the line are kept.
std::string rewriteCalibrationLine(const std::string& line, const CalibrationLine& parsed,
                                   const std::array<double, 6>& values);
}  // namespace radar_geometry

#endif  // RADAR_GEOMETRY_CALIBRATION_LINE_H
