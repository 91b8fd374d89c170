// The site on a plane: the units and the flat-earth geodesy every program
// shares. Positions are longitude and latitude in degrees; the plane is
// metres east and north of a reference point (equirectangular:
// kMetresPerDegree per degree of latitude, and per degree of longitude times
// the cosine of the reference latitude; no ellipsoid). Headings are compass degrees, clockwise
// from north; ENU angles are degrees counter-clockwise from east.
#ifndef RADAR_GEOMETRY_GEODESY_H
#define RADAR_GEOMETRY_GEODESY_H

namespace radar_geometry
{
constexpr double kPi = 3.141592653589793;
// Metres per degree of latitude, and of longitude at the equator.
constexpr double kMetresPerDegree = 111319.5;
// Radians per degree and degrees per radian, double precision. Where bits
// matter, the code multiplies by the one it names: x * kDegToRad and
// x / kDegToRad round differently from x * kPi / 180 and x * kRadToDeg.
constexpr double kDegToRad = kPi / 180;
constexpr double kRadToDeg = 180 / kPi;
// Radians per degree rounded to single precision: the calibration file's
// angles are turned into radians with it, in single precision.
constexpr float kDegToRadFloat = 0.017453292f;

// A geodetic point, degrees: longitude east positive, latitude north positive.
struct LonLat
{
  double lon;
  double lat;
};

// A point of a plane, metres.
struct PlaneXY
{
  double x;
  double y;
};

// The ENU angle of a compass heading: 90 - heading, plus 360 when that is
// negative. No wrap at the top: a heading below -270 gives more than 360.
double compassToEnu(double heading_deg);
// The same direction in radians, (90 - heading) * kDegToRad, without any
// wrap: a heading of 300 gives -210 degrees as radians.
double compassToEnuRadians(double heading_deg);

// B relative to A in the plane whose x axis points along `angle_deg` (ENU
// degrees) and whose y axis is 90 degrees counter-clockwise from it, metres.
// With A a vehicle and `angle_deg` its heading as an ENU angle, x is how far
// B lies ahead and y how far to the left. Double precision; the cosine of
// the longitude scale is taken at A's latitude.
PlaneXY offsetInFrame(LonLat a, LonLat b, double angle_deg);
}  // namespace radar_geometry

#endif  // RADAR_GEOMETRY_GEODESY_H
