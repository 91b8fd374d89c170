// What people read of the mounting estimates: the table of a drive (in the
// report's summary and at the end of the monitor), its CSV, the calibration
// file with the estimates written in, and the message and diagnostic level
// of one radar's estimate.
#ifndef RADAR_MOUNTING_MOUNTING_TABLE_H
#define RADAR_MOUNTING_MOUNTING_TABLE_H

#include <ostream>
#include <string>
#include <vector>

#include <radar_check_msgs/Mounting.h>

#include "radar_mounting/mounting_estimator.h"

namespace radar_mounting
{
// A difference of an angle (degrees) beyond which /diagnostics warns, and
// beyond which it reports an error.
constexpr double kWarnDifferenceDeg = 0.5;
constexpr double kErrorDifferenceDeg = 2.0;

// The table: a row per radar and figure (yaw, its two estimates, pitch, x,
// y, speed scale) with the estimate, its standard error, the calibration's
// value, the difference and the detections used; "-" where a figure is not
// observable, and the reasons below the rows.
std::string mountingTable(const std::vector<MountingEstimate>& estimates);

// The header row of mounting.csv.
extern const char kMountingCsvHeader[];
// One row per radar and figure, as in the table; empty fields where a figure
// is not observable.
void writeMountingCsv(std::ostream& out, const std::vector<MountingEstimate>& estimates);

// The calibration file `text` (the gate's format) with each estimated radar's
// observable yaw, pitch and position (x, y) written into the lines that the
// gate loads for it (radar_geometry's calibration line grammar); every other
// value, line, comment and radar stays as it was, a line the gate skips
// included. A radar without a line the gate loads gets one at the end, its
// other values those of `estimate`'s calibration.
std::string correctedCalibration(const std::string& text, const std::vector<MountingEstimate>& estimates);

// The radar_check_msgs/Mounting of an estimate.
radar_check_msgs::Mounting mountingMessage(const MountingEstimate& estimate);

// The /diagnostics level of an estimate (diagnostic_msgs numbering): OK, WARN
// when an observable angle differs from the calibration by more than
// kWarnDifferenceDeg, ERROR beyond kErrorDifferenceDeg; WARN while no angle
// is observable yet. `message` receives what the level means in one line:
// each angle's estimate and difference from the calibration, or why it is
// not observable ("yaw 48.48 deg, 3.48 deg from the calibration; pitch not
// observable: the object was never in view"); while no angle is, the frames
// added and every reason ("no angle observable yet after 240 frames: yaw
// (radial speed): no detection while the vehicle moved; ...").
int diagnosticLevel(const MountingEstimate& estimate, std::string& message);
}  // namespace radar_mounting

#endif  // RADAR_MOUNTING_MOUNTING_TABLE_H
