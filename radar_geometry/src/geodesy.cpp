// Compass to ENU and the planar offset of two geodetic points.
#include "radar_geometry/geodesy.h"

#include <cmath>

namespace radar_geometry
{
double compassToEnu(double heading_deg)
{
  double r = 90 - heading_deg;
  if (r < 0)
    r = r + 360;
  return r;
}

double compassToEnuRadians(double heading_deg) { return (90 - heading_deg) * kDegToRad; }

PlaneXY offsetInFrame(LonLat a, LonLat b, double angle_deg)
{
  // pi * degrees / 180 in this order, not degrees * kDegToRad: the two
  // round differently, and the gate's verdicts depend on these bits.
  const double north = (b.lat - a.lat) * kMetresPerDegree;
  const double east = std::cos(kPi * a.lat / 180) * (b.lon - a.lon) * kMetresPerDegree;
  const double h = kPi * angle_deg / 180;
  return PlaneXY{east * std::cos(h) + north * std::sin(h), -east * std::sin(h) + north * std::cos(h)};
}
}  // namespace radar_geometry
