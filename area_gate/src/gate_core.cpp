// Per-frame work of the gate: the radial speed gate, the area test, the
// window of recent frames and the verdict.
#include "area_gate/gate_core.h"

#include <cmath>
#include <cstdint>
#include <limits>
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

namespace
{
// The largest float at or below `bound`: for a float v, v > it exactly when
// v > bound (NaN stays NaN).
float floatBelowOrAt(double bound)
{
  float f = static_cast<float>(bound);
  if (static_cast<double>(f) > bound)
    f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

// The smallest float at or above `bound`: for a float v, v < it exactly when
// v < bound.
float floatAboveOrAt(double bound)
{
  float f = static_cast<float>(bound);
  if (static_cast<double>(f) < bound)
    f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}
}  // namespace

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

  // The targets' flags first, over all of them without a branch (which
  // targets pass is random to a branch predictor), then the whole target only
  // for those that are kept. A rectangle takes the speed band and the area
  // in one loop of single-precision arithmetic the compiler vectorises: the
  // band's bounds as floats that decide as the double ones do, the position
  // in the vehicle frame as Mounting::applyXY gives it. A polygon takes the
  // position and the area only for the targets in the band.
  const uint32_t n = frame.target_count;
  in_band_.resize(n);
  flags_.resize(n);
  size_t passed = 0;
  if (r.area.kind == CheckArea::kRectangle)
  {
    const float v_above = floatBelowOrAt(v_low), v_below = floatAboveOrAt(v_high);
    const float x_low = r.area.rect_x_low, x_high = r.area.rect_x_high;
    const float y_low = r.area.rect_y_low, y_high = r.area.rect_y_high;
    const radar_geometry::Mounting m = mounting;
    const float *const xs = frame.x, *const ys = frame.y, *const zs = frame.z, *const vs = frame.radial_velocity;
    uint8_t* const flag = flags_.data();
    for (uint32_t k = 0; k < n; ++k)
    {
      const float v = std::fabs(vs[k]);
      float x = xs[k], y = ys[k];
      m.applyXY(x, y, zs[k]);
      flag[k] = static_cast<uint8_t>((v_above < v) & (v < v_below) & inRectangle(x, y, x_low, x_high, y_low, y_high));
    }
    for (uint32_t k = 0; k < n; ++k)
    {
      in_band_[passed] = k;
      passed += flag[k];
    }
  }
  else
  {
    size_t in_band = 0;
    for (uint32_t k = 0; k < n; ++k)
    {
      const double v = std::fabs(frame.radial_velocity[k]);
      in_band_[in_band] = k;
      in_band += static_cast<size_t>((v_low < v) & (v < v_high));
    }
    for (size_t i = 0; i < in_band; ++i)
    {
      const uint32_t k = in_band_[i];
      float x = frame.x[k], y = frame.y[k];
      mounting.applyXY(x, y, frame.z[k]);
      in_band_[passed] = k;
      passed += r.area.contains(x, y) ? 1 : 0;
    }
  }
  for (size_t i = 0; i < passed; ++i)
  {
    const uint32_t k = in_band_[i];
    float x = frame.x[k], y = frame.y[k], z = frame.z[k];
    mounting.apply(x, y, z);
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
