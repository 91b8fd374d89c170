// Per-frame work of the gate: the radial speed gate, the area test, the
// window of recent frames and the verdict.
#include "area_gate/gate_core.h"

#include <cmath>
#include <sstream>

#include <radar_geometry/geodesy.h>
#include <radar_names/radar_list.h>

namespace area_gate
{
CheckArea::Kind GateParameters::areaKind() const
{
  const size_t n = vertex_list.size();
  if (polygon_method == 0)
    return CheckArea::kRectangle;
  return n >= 6 && n % 2 == 0 ? CheckArea::kPolygon : CheckArea::kUnusable;
}

std::string GateParameters::refusal() const
{
  if (!radar_names::isRadarIndex(radar_num))
    return "radar_num \"" + radar_num + "\" is not a radar number: it must be a decimal number from 0 to " +
           std::to_string(radar_names::kMaxRadar);
  if (polygon_method != 0 && polygon_method != 1)
    return "polygon_method " + std::to_string(polygon_method) +
           " is not a check area kind: it must be 0 (rectangle) or 1 (polygon)";
  if (!(max_pair_offset >= 0) || !std::isfinite(max_pair_offset))
  {
    std::ostringstream text;
    text << "max_pair_offset " << max_pair_offset << " is not a time bound: it must be 0 (no bound) or more seconds";
    return text.str();
  }
  return "";
}

double groundSpeed(float velocity_x, float velocity_y)
{
  return std::sqrt(static_cast<double>(velocity_x * velocity_x + velocity_y * velocity_y));
}

float findbigger(float a, float b) { return a >= b ? a : b; }

float findsmaller(float a, float b) { return a <= b ? a : b; }

long long FrameWindow::record(int kept, int frames)
{
  sum += kept;
  ++length;
  if (frames < 0)
    return sum;
  const size_t n = static_cast<size_t>(frames);
  if (history.size() < n)
  {
    history.push_back(kept);
    return sum;
  }
  --length;
  if (n == 0)  // the frame leaves the window at once
  {
    sum -= kept;
    return sum;
  }
  // A full window: the new entry takes the oldest one's place.
  sum -= history[oldest];
  history[oldest] = kept;
  oldest = (oldest + 1) % n;
  return sum;
}

GateCore::GateCore(const GateParameters& params) : params(params) {}

CheckArea GateCore::checkArea(pointLONandLAT vehicle, double heading) const
{
  CheckArea area;
  checkArea(vehicle, heading, area);
  return area;
}

const FrameResult& GateCore::processFrame(const FrameView& frame, const ChassisView& chassis)
{
  FrameResult& r = result_;
  r.seq = frame.seq;
  r.stamp = frame.stamp;
  r.chassis_stamp = chassis.stamp;
  r.kept.clear();
  r.min_x = 999;
  r.max_x = -999;

  const double speed = groundSpeed(chassis.velocity_x, chassis.velocity_y);
  checkArea(pointLONandLAT{chassis.longitude, chassis.latitude}, radar_geometry::compassToEnu(chassis.heading), r.area);
  const float area_x = r.area.area_x, area_y = r.area.area_y;

  // Squares and sum in single precision, the root and the division in double.
  r.expected_v = area_x * speed / std::sqrt(static_cast<double>(area_x * area_x + area_y * area_y));
  const double v_low = std::fabs((1 - params.tolerantV) * r.expected_v);
  const double v_high = std::fabs((1 + params.tolerantV) * r.expected_v);

  // The radial speed is the same in every frame: the speed gate comes first,
  // over all targets without a branch (the targets that pass it are random
  // to a branch predictor), then the position in the vehicle frame of those
  // it lets through, and the whole target only for those that are kept.
  in_band_.resize(frame.target_count);
  size_t passed = 0;
  for (uint32_t k = 0; k < frame.target_count; ++k)
  {
    const double v = std::fabs(frame.radial_velocity[k]);
    in_band_[passed] = k;
    passed += static_cast<size_t>((v_low < v) & (v < v_high));
  }
  for (size_t i = 0; i < passed; ++i)
  {
    const uint32_t k = in_band_[i];
    float x = frame.x[k], y = frame.y[k], z = frame.z[k];
    mounting.apply(x, y, z);
    if (!r.area.contains(x, y))
      continue;
    r.kept.push_back(KeptTarget{x, y, z, frame.radial_velocity[k], frame.f32_array_8[k], frame.intensity[k],
                                frame.target_class[k], frame.target_flag[k]});
    r.min_x = findsmaller(r.min_x, x);
    r.max_x = findbigger(r.max_x, x);
  }

  r.window_kept = recordFrame(r.kept.empty() ? 0 : 1);
  r.window_length = window.length;
  r.window_needed = params.check_frame_count;
  r.passed = r.window_kept >= params.check_frame_count;
  return r;
}
}  // namespace area_gate
