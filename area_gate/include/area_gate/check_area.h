// The check area of one frame in the vehicle frame and the plane geometry it
// is built from, without ROS: points, the planar distance between two
// geodetic points, the area test and the polygon stretch.
#ifndef AREA_GATE_CHECK_AREA_H
#define AREA_GATE_CHECK_AREA_H

#include <array>
#include <vector>

// A geodetic point, degrees.
struct pointLONandLAT
{
  double lon;
  double lat;
};

// A point of the vehicle frame (x ahead, y to the left), metres.
struct pointXY
{
  double x;
  double y;
};

// The check area of one frame in the vehicle frame (x ahead, y to the left,
// metres). area_gate::GateCore::checkArea decides its kind once per frame; the
// area test and the outlines that the markers draw follow from the kind.
struct CheckArea
{
  enum Kind
  {
    kRectangle,  // around the surveyed point
    kPolygon,    // from the configured vertices, scaled and stretched
    kUnusable,   // polygon mode with a vertex list that forms no polygon
  };
  Kind kind = kUnusable;
  // Centre of the area: the surveyed point (rectangle), the polygon's centre
  // (polygon), (0, 0) when unusable.
  float area_x = 0, area_y = 0;
  // Rectangle bounds.
  float rect_x_low = 0, rect_x_high = 0, rect_y_low = 0, rect_y_high = 0;
  // Polygon: the configured vertices (one per vertex pair of vertex_list, at
  // (0, 0) unless the kind is kPolygon), the polygon scaled about its centre
  // by area_times, and that one stretched along enlarge_angle, which the area
  // test uses. The last two are empty unless the kind is kPolygon.
  std::vector<pointXY> vertex_xy;
  std::vector<pointXY> scaled_xy;
  std::vector<pointXY> check_xy;

  // The area test on a point of the vehicle frame: the rectangle with its
  // bounds included, the polygon by the even-odd rule; nothing is inside an
  // unusable area.
  bool contains(float x, float y) const;
  // The outlines of the check-area, configured-polygon and scaled-polygon
  // markers, in this order and not closed; empty where the kind draws none.
  std::array<std::vector<pointXY>, 3> outlines() const;
  // The same into `out`, whose storage is reused.
  void outlines(std::array<std::vector<pointXY>, 3>& out) const;
};

namespace area_gate
{
// The rectangle test of CheckArea::contains, bounds included, without a
// branch: a loop over a frame's targets vectorises with it.
inline bool inRectangle(float x, float y, float x_low, float x_high, float y_low, float y_high)
{
  return (x_low <= x) & (x <= x_high) & (y_low <= y) & (y <= y_high);
}

// B relative to A in the planar frame whose x axis points along `angle`
// (degrees counter-clockwise from east), metres: radar_geometry's
// offsetInFrame in the area's point type.
pointXY distanceFromA2BXY(pointLONandLAT A, pointLONandLAT B, double angle);
// Even-odd point-in-polygon test: 1 inside, 0 outside.
int pnpoly(int nvert, double testx, double testy, const pointXY* vert);
// Moves `vertex` by the factor `times` away from the foot of the
// perpendicular from `center` to the line through `vertex` in direction
// `alfa` (degrees).
pointXY enlargeAlongAlfa(float alfa, float times, pointXY center, pointXY vertex);
}  // namespace area_gate

#endif  // AREA_GATE_CHECK_AREA_H
