// Geometry and geodesy helpers of the vehicle frame (x ahead, y to the left).
#include <cmath>

#include "area_gate/check_area.h"

namespace
{
const double kPi = 3.141592653589793;
const double kMetresPerDegree = 111319.5;
}  // namespace

Mounting::Mounting(float pos_x, float pos_y, float pos_z, float yaw, float pitch, float roll)
  : pos_x(pos_x), pos_y(pos_y), pos_z(pos_z)
{
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  r00 = cy * cp;
  r01 = sy * cr + cy * sp * sr;
  r02 = sy * sr - cy * sp * cr;
  r10 = sy * cp;
  r11 = cy * cr - sy * sp * sr;
  r12 = sy * sp * cr + cy * sr;
  r20 = sp;
  r21 = cp * sr;
  r22 = cp * cr;
}

namespace area_gate
{
pointXY distanceFromA2BXY(pointLONandLAT A, pointLONandLAT B, double angle)
{
  const double north = (B.lat - A.lat) * kMetresPerDegree;
  const double east = std::cos(kPi * A.lat / 180) * (B.lon - A.lon) * kMetresPerDegree;
  const double h = kPi * angle / 180;
  return pointXY{east * std::cos(h) + north * std::sin(h), -east * std::sin(h) + north * std::cos(h)};
}

double heading2enu(double heading)
{
  double r = 90 - heading;
  if (r < 0)
    r = r + 360;
  return r;
}

int pnpoly(int nvert, double testx, double testy, const pointXY* vert)
{
  int c = 0;
  for (int i = 0, j = nvert - 1; i < nvert; j = i++)
  {
    if ((vert[i].y > testy) != (vert[j].y > testy))
    {
      const double xc = (vert[j].x - vert[i].x) * (testy - vert[i].y) / (vert[j].y - vert[i].y) + vert[i].x;
      if (testx < xc)
        c = 1 - c;
    }
  }
  return c;
}

pointXY enlargeAlongAlfa(float alfa, float times, pointXY center, pointXY vertex)
{
  float a = static_cast<float>(std::fmod(static_cast<double>(alfa), 180.0));
  if (a < 0)
    a = a + 180;
  const double keep = 1 - times;  // single precision, then widened
  if (a == 0)
    return pointXY{keep * center.x + times * vertex.x, vertex.y};
  if (a == 90)
    return pointXY{vertex.x, keep * center.y + times * vertex.y};
  // Base point: the foot of the perpendicular from the centre to the line
  // through the vertex in direction a, as the two branches above use.
  const double r = a * kPi / 180;
  const double dx = std::cos(r), dy = std::sin(r);
  const double along = (center.x - vertex.x) * dx + (center.y - vertex.y) * dy;
  const double qx = vertex.x + along * dx, qy = vertex.y + along * dy;
  return pointXY{keep * qx + times * vertex.x, keep * qy + times * vertex.y};
}
}  // namespace area_gate
