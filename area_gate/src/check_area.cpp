// The check area of one frame: which kind it is, where it lies in the vehicle
// frame, which points are inside it and which outlines the markers draw. The
// one place that knows the area kinds.
#include "area_gate/gate_core.h"

namespace area_gate
{
// Refills the caller's area in place. The resets come first because the same object is used again
// for the next frame, so nothing of the last frame's kind or vertices may remain.
void GateCore::checkArea(pointLONandLAT vehicle, double heading, CheckArea& area) const
{
  const size_t m = params.vertex_list.size() / 2;
  area.kind = params.areaKind();
  area.area_x = area.area_y = 0;
  area.rect_x_low = area.rect_x_high = area.rect_y_low = area.rect_y_high = 0;
  area.vertex_xy.assign(m, pointXY{0, 0});
  area.scaled_xy.clear();
  area.check_xy.clear();

  switch (area.kind)
  {
    case CheckArea::kRectangle:
    {
      const pointXY target =
          distanceFromA2BXY(vehicle, pointLONandLAT{params.target_longitude, params.target_latitude}, heading);
      area.area_x = static_cast<float>(target.x);
      area.area_y = static_cast<float>(target.y);
      // The margins are scaled about the target and may differ per side. With area_x 50,
      // area_times 2, dis_x_far 10 and dis_x_close 5, x runs from 40 to 70.
      area.rect_x_high = area.area_x + params.area_times * params.dis_x_far;
      area.rect_x_low = area.area_x - params.area_times * params.dis_x_close;
      area.rect_y_high = area.area_y + params.area_times * params.dis_y_left;
      area.rect_y_low = area.area_y - params.area_times * params.dis_y_right;
      break;
    }
    case CheckArea::kPolygon:
    {
      const std::vector<double>& list = params.vertex_list;
      float sum_x = 0, sum_y = 0;
      for (size_t i = 0; i < m; ++i)
      {
        area.vertex_xy[i] = distanceFromA2BXY(vehicle, pointLONandLAT{list[2 * i], list[2 * i + 1]}, heading);
        sum_x += area.vertex_xy[i].x;  // added in double precision, kept in single
        sum_y += area.vertex_xy[i].y;
      }
      // The mean of the vertices, not the centroid of the surface. m is at least 3 here, since
      // areaKind() gives kPolygon only for an even list of six or more numbers.
      const float center_x = sum_x / m, center_y = sum_y / m;
      area.area_x = center_x;
      area.area_y = center_y;
      const pointXY center{center_x, center_y};
      const float times = params.area_times;
      area.scaled_xy.resize(m);
      area.check_xy.resize(m);
      for (size_t j = 0; j < m; ++j)
      {
        // Scales the vertex's distance from the centre. With times 2, centre 10 and vertex 14 this
        // gives 28 - 10 = 18, so the distance grows from 4 to 8; times 1 leaves the vertex in
        // place.
        area.scaled_xy[j].x = times * area.vertex_xy[j].x + static_cast<double>((1 - times) * center_x);
        area.scaled_xy[j].y = times * area.vertex_xy[j].y + static_cast<double>((1 - times) * center_y);
        // Takes the scaled vertex, so it must follow the two lines above.
        area.check_xy[j] = enlargeAlongAlfa(params.enlarge_angle, params.enlarge_times, center, area.scaled_xy[j]);
      }
      break;
    }
    case CheckArea::kUnusable:
      break;
  }
}
}  // namespace area_gate

bool CheckArea::contains(float x, float y) const
{
  switch (kind)
  {
    case kRectangle:
      return area_gate::inRectangle(x, y, rect_x_low, rect_x_high, rect_y_low, rect_y_high);
    case kPolygon:
      return area_gate::pnpoly(static_cast<int>(check_xy.size()), x, y, check_xy.data()) == 1;
    // Contains no point, so a frame judged with this kind keeps no target.
    case kUnusable:
      break;
  }
  return false;
}

std::array<std::vector<pointXY>, 3> CheckArea::outlines() const
{
  std::array<std::vector<pointXY>, 3> out;
  outlines(out);
  return out;
}

// The slots follow the order of AreaMarkerSet's looks: tested area, vertices as given, scaled
// vertices. Slots a kind does not use stay empty.
void CheckArea::outlines(std::array<std::vector<pointXY>, 3>& out) const
{
  for (std::vector<pointXY>& outline : out)
    outline.clear();
  switch (kind)
  {
    case kRectangle:
      // The corners run round the perimeter; another order would draw crossing lines.
      // setClosedOutline adds the closing point.
      out[0].assign(
          {{rect_x_low, rect_y_high}, {rect_x_high, rect_y_high}, {rect_x_high, rect_y_low}, {rect_x_low, rect_y_low}});
      break;
    case kPolygon:
      out[0].assign(check_xy.begin(), check_xy.end());
      out[1].assign(vertex_xy.begin(), vertex_xy.end());
      out[2].assign(scaled_xy.begin(), scaled_xy.end());
      break;
    case kUnusable:
      break;
  }
}
