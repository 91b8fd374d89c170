// Plane geometry of the check area in the vehicle frame (x ahead, y to the
// left): the geodetic offset in the area's point type, the area test and the
// polygon stretch.
#include <cmath>

#include <radar_geometry/geodesy.h>

#include "area_gate/check_area.h"

namespace area_gate
{
pointXY distanceFromA2BXY(pointLONandLAT A, pointLONandLAT B, double angle)
{
  const radar_geometry::PlaneXY p =
      radar_geometry::offsetInFrame(radar_geometry::LonLat{A.lon, A.lat}, radar_geometry::LonLat{B.lon, B.lat}, angle);
  return pointXY{p.x, p.y};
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
  const double r = a * radar_geometry::kPi / 180;
  const double dx = std::cos(r), dy = std::sin(r);
  const double along = (center.x - vertex.x) * dx + (center.y - vertex.y) * dy;
  const double qx = vertex.x + along * dx, qy = vertex.y + along * dy;
  return pointXY{keep * qx + times * vertex.x, keep * qy + times * vertex.y};
}
}  // namespace area_gate
