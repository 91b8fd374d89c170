// The mounting table, its CSV, the corrected calibration file, the message
// and the diagnostic level.
#include "radar_mounting/mounting_table.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

#include <radar_geometry/calibration_line.h>
#include <radar_names/topics.h>

namespace radar_mounting
{
// Seven names in the order in which writeMountingCsv writes its fields. Both of its branches, with
// and without an estimate, must keep this count and order.
const char kMountingCsvHeader[] = "radar,figure,estimate,std_err,calib,difference,detections";

namespace
{
// One printed line of one radar. The table and the CSV both take their lines from rows(), so they
// show the same figures in the same order.
struct Row
{
  // Not owned: rows() points it at string literals, which outlive every Row.
  const char* figure;
  double estimate, se, calib, difference;
  uint32_t used;
};

// Builds the lines by position, so each initializer must follow Row's member order. The combined
// yaw counts the detections of both methods, and the speed scale, which has no calibrated value,
// is compared with 1.
std::vector<Row> rows(const MountingEstimate& e)
{
  // The remainder wraps a yaw difference into -180 to 180 degrees: an estimate of 179 against a
  // calibration of -179 gives -2, not 358.
  return {
      {"yaw_deg", e.yaw_deg, e.yaw_se_deg, e.calib_yaw_deg, e.yawDifference(),
       e.doppler_detections + e.object_detections},
      {"yaw_radial_speed_deg", e.yaw_doppler_deg, e.yaw_doppler_se_deg, e.calib_yaw_deg,
       std::remainder(e.yaw_doppler_deg - e.calib_yaw_deg, 360.0), e.doppler_detections},
      {"yaw_object_deg", e.yaw_object_deg, e.yaw_object_se_deg, e.calib_yaw_deg,
       std::remainder(e.yaw_object_deg - e.calib_yaw_deg, 360.0), e.object_detections},
      {"pitch_deg", e.pitch_deg, e.pitch_se_deg, e.calib_pitch_deg, e.pitchDifference(), e.object_detections},
      {"x_m", e.x_m, e.x_se_m, e.calib_x_m, e.xDifference(), e.object_detections},
      {"y_m", e.y_m, e.y_se_m, e.calib_y_m, e.yDifference(), e.object_detections},
      {"speed_scale", e.speed_scale, e.speed_scale_se, 1.0, e.speed_scale - 1.0, e.doppler_detections},
  };
}

std::string topic(const MountingEstimate& e) { return radar_names::radarTopic(e.radar); }

// Stands for "no new value" where correctedCalibration rewrites a line: z and roll are passed as
// this.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

std::string mountingTable(const std::vector<MountingEstimate>& estimates)
{
  std::ostringstream out;
  out << "Mounting estimate (vehicle frame; angles in degrees, positions in m; diff = estimate - calibration)\n";
  out << std::left << std::setw(16) << "radar" << std::setw(22) << "figure" << std::right << std::setw(11) << "estimate"
      << std::setw(10) << "std_err" << std::setw(11) << "calib" << std::setw(10) << "diff" << std::setw(12)
      << "detections"
      << "\n";
  // Collected while the rows are printed, because the reasons follow below the whole table.
  std::vector<std::string> reasons;
  for (const MountingEstimate& e : estimates)
  {
    for (const Row& r : rows(e))
    {
      // setw holds for the next output only, so each cell repeats it with the width of its
      // heading. Alignment, fixed and precision stay set until changed.
      out << std::left << std::setw(16) << topic(e) << std::setw(22) << r.figure << std::right << std::fixed
          << std::setprecision(4);
      if (std::isfinite(r.estimate))
        out << std::setw(11) << r.estimate << std::setw(10) << r.se << std::setw(11) << r.calib << std::setw(10)
            << r.difference << std::setw(12) << r.used;
      else
        out << std::setw(11) << "-" << std::setw(10) << "-" << std::setw(11) << r.calib << std::setw(10) << "-"
            << std::setw(12) << "-";
      out << std::defaultfloat << "\n";
    }
    // The roll reason is the same for every radar, so it is left out here and printed once at the
    // end.
    for (const std::string& reason : e.not_observable)
      if (reason != kRollNotEstimated)
        reasons.push_back(topic(e) + ": " + reason);
  }
  out << "Not observable:" << (reasons.empty() ? " nothing" : "") << "\n";
  for (const std::string& r : reasons)
    out << "  " << r << "\n";
  out << "  every radar: " << kRollNotEstimated << "\n";
  return out.str();
}

void writeMountingCsv(std::ostream& out, const std::vector<MountingEstimate>& estimates)
{
  // The precision stays set on the caller's stream after the return.
  out << kMountingCsvHeader << "\n" << std::setprecision(9);
  for (const MountingEstimate& e : estimates)
    for (const Row& r : rows(e))
    {
      out << topic(e) << "," << r.figure << ",";
      // Without an estimate the row still has seven fields: the calibration keeps its column, and
      // the four others are left empty.
      if (std::isfinite(r.estimate))
        out << r.estimate << "," << r.se << "," << r.calib << "," << r.difference << "," << r.used;
      else
        out << ",," << r.calib << ",,";
      out << "\n";
    }
}

std::string correctedCalibration(const std::string& text, const std::vector<MountingEstimate>& estimates)
{
  // Marks the estimates that found their line in the text. The rest are appended at the end.
  std::vector<bool> written(estimates.size(), false);
  std::ostringstream out;
  std::istringstream in(text);
  std::string line;
  // getline drops the newline and the loop adds one to each line, so a text that ended without one
  // gets an extra newline, which is removed after the loop.
  bool ends_with_newline = text.empty() || text.back() == '\n';
  while (std::getline(in, line))
  {
    // Only a line the gate loads is rewritten.
    const radar_geometry::CalibrationLine parsed = radar_geometry::parseCalibrationLine(line);
    // The size serves as "no match". If two estimates name the same radar, the last one is used.
    size_t match = estimates.size();
    if (parsed.kind == radar_geometry::CalibrationLine::kLoaded)
      for (size_t i = 0; i < estimates.size(); ++i)
        if (estimates[i].radar == parsed.radar)
          match = i;
    if (match == estimates.size())
    {
      out << line << "\n";
      continue;
    }
    const MountingEstimate& e = estimates[match];
    written[match] = true;
    // The observable values replaced; a value that is not (NaN) stays as written.
    out << radar_geometry::rewriteCalibrationLine(line, parsed, {e.x_m, e.y_m, kNaN, e.yaw_deg, e.pitch_deg, kNaN})
        << "\n";
  }
  std::string result = out.str();
  if (!ends_with_newline && !result.empty())
    result.pop_back();
  // A radar without a loaded line gets a new one, after a newline if the text lacks its last.
  for (size_t i = 0; i < estimates.size(); ++i)
  {
    if (written[i])
      continue;
    const MountingEstimate& e = estimates[i];
    if (!result.empty() && result.back() != '\n')
      result += "\n";
    // A new line has no written value to keep, so a missing estimate falls back to the
    // calibration.
    auto pick = [](double estimate, double calib) { return std::isfinite(estimate) ? estimate : calib; };
    result += radar_geometry::calibrationLineText(
                  e.radar, {pick(e.x_m, e.calib_x_m), pick(e.y_m, e.calib_y_m), e.calib_z_m,
                            pick(e.yaw_deg, e.calib_yaw_deg), pick(e.pitch_deg, e.calib_pitch_deg), e.calib_roll_deg}) +
              "\n";
  }
  return result;
}

// Figures that were not estimated are copied as NaN, and not_observable keeps the roll reason too.
radar_check_msgs::Mounting mountingMessage(const MountingEstimate& e)
{
  radar_check_msgs::Mounting m;
  m.header.stamp = e.newest_stamp;
  m.header.frame_id = e.frame_id;
  m.radar = static_cast<uint8_t>(e.radar);
  m.yaw_deg = e.yaw_deg;
  m.yaw_se_deg = e.yaw_se_deg;
  m.yaw_doppler_deg = e.yaw_doppler_deg;
  m.yaw_doppler_se_deg = e.yaw_doppler_se_deg;
  m.yaw_object_deg = e.yaw_object_deg;
  m.yaw_object_se_deg = e.yaw_object_se_deg;
  m.pitch_deg = e.pitch_deg;
  m.pitch_se_deg = e.pitch_se_deg;
  m.x_m = e.x_m;
  m.x_se_m = e.x_se_m;
  m.y_m = e.y_m;
  m.y_se_m = e.y_se_m;
  m.speed_scale = e.speed_scale;
  m.speed_scale_se = e.speed_scale_se;
  m.calib_yaw_deg = e.calib_yaw_deg;
  m.calib_pitch_deg = e.calib_pitch_deg;
  m.calib_x_m = e.calib_x_m;
  m.calib_y_m = e.calib_y_m;
  m.doppler_detections = e.doppler_detections;
  m.object_detections = e.object_detections;
  m.not_observable = e.not_observable;
  return m;
}

namespace
{
// The reason `e` gives for what `prefix` names ("pitch: "), without the
// prefix; empty when it gives none.
std::string reasonFor(const MountingEstimate& e, const std::string& prefix)
{
  // The first match wins. A reason shorter than the prefix simply compares unequal.
  for (const std::string& r : e.not_observable)
    if (r.compare(0, prefix.size(), prefix) == 0)
      return r.substr(prefix.size());
  return "";
}

// "yaw 48.48 deg, 3.48 deg from the calibration", or why it is missing.
void describeAngle(std::ostream& s, const char* name, double estimate, double difference, const std::string& reason)
{
  // Numbers take the format the caller has set on the stream, two decimals from diagnosticLevel.
  s << name;
  if (std::isfinite(estimate))
    s << " " << estimate << " deg, " << difference << " deg from the calibration";
  else
    s << " not observable" << (reason.empty() ? "" : ": " + reason);
}
}  // namespace

// Returns the level as DiagnosticStatus numbers it: 0 OK, 1 WARN, 2 ERROR.
int diagnosticLevel(const MountingEstimate& e, std::string& message)
{
  std::ostringstream s;
  s << std::fixed << std::setprecision(2);
  // Only when both angles are missing. With one of them finite, the message gives that one and the
  // reason for the other.
  if (!std::isfinite(e.yaw_deg) && !std::isfinite(e.pitch_deg))
  {
    s << "no angle observable yet after " << e.frames << (e.frames == 1 ? " frame" : " frames");
    // A colon before the first reason and semicolons between the rest. With no reasons the message
    // ends after the frame count.
    const char* separator = ": ";
    for (const std::string& r : e.not_observable)
      if (r != kRollNotEstimated)
      {
        s << separator << r;
        separator = "; ";
      }
    message = s.str();
    return 1;
  }
  // The prefixes must match the start of the estimator's reasons exactly, or the message loses the
  // reason without notice.
  describeAngle(s, "yaw", e.yaw_deg, e.yawDifference(), reasonFor(e, "yaw (radial speed): "));
  s << "; ";
  describeAngle(s, "pitch", e.pitch_deg, e.pitchDifference(), reasonFor(e, "pitch: "));
  message = s.str();
  const double d = e.largestAngleDifference();
  // Both limits are exclusive: a difference equal to one stays at the lower level.
  return d > kErrorDifferenceDeg ? 2 : d > kWarnDifferenceDeg ? 1 : 0;
}
}  // namespace radar_mounting
