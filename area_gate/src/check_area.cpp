// The check area of one frame: which kind it is, where it lies in the vehicle
// frame, which points are inside it and which outlines the markers draw. The
// one place that knows the area kinds.
#include <ros/console.h>

#include "area_gate/area_gate.h"

CheckArea::Kind Area_Gate::areaKind() const
{
  const size_t n = vertex_list.size();
  if (polygon_method == 0)
    return CheckArea::kRectangle;
  return n >= 6 && n % 2 == 0 ? CheckArea::kPolygon : CheckArea::kUnusable;
}

CheckArea Area_Gate::checkArea(pointLONandLAT vehicle, double heading)
{
  const size_t m = vertex_list.size() / 2;
  CheckArea area;
  area.vertex_xy.resize(m);
  area.kind = areaKind();

  switch (area.kind)
  {
    case CheckArea::kRectangle:
    {
      const pointXY target = DistanceFromA2BXY(vehicle, pointLONandLAT{target_longitude, target_latitude}, heading);
      area.area_x = static_cast<float>(target.x);
      area.area_y = static_cast<float>(target.y);
      area.rect_x_high = area.area_x + area_times * dis_x_far;
      area.rect_x_low = area.area_x - area_times * dis_x_close;
      area.rect_y_high = area.area_y + area_times * dis_y_left;
      area.rect_y_low = area.area_y - area_times * dis_y_right;
      break;
    }
    case CheckArea::kPolygon:
    {
      float sum_x = 0, sum_y = 0;
      for (size_t i = 0; i < m; ++i)
      {
        area.vertex_xy[i] =
            DistanceFromA2BXY(vehicle, pointLONandLAT{vertex_list[2 * i], vertex_list[2 * i + 1]}, heading);
        sum_x += area.vertex_xy[i].x;  // added in double precision, kept in single
        sum_y += area.vertex_xy[i].y;
      }
      center_x = sum_x / m;
      center_y = sum_y / m;
      area.area_x = center_x;
      area.area_y = center_y;
      const pointXY center{center_x, center_y};
      area.scaled_xy.resize(m);
      area.check_xy.resize(m);
      for (size_t j = 0; j < m; ++j)
      {
        area.scaled_xy[j].x = area_times * area.vertex_xy[j].x + static_cast<double>((1 - area_times) * center_x);
        area.scaled_xy[j].y = area_times * area.vertex_xy[j].y + static_cast<double>((1 - area_times) * center_y);
        area.check_xy[j] = enlargeAlongAlfa(enlarge_angle, enlarge_times, center, area.scaled_xy[j]);
      }
      break;
    }
    case CheckArea::kUnusable:
      ROS_ERROR(">>>>> number of vertexes of polygon error!");
      break;
  }
  vertex_xy = area.vertex_xy;
  return area;
}

bool CheckArea::contains(float x, float y) const
{
  switch (kind)
  {
    case kRectangle:
      return rect_x_low <= x && x <= rect_x_high && rect_y_low <= y && y <= rect_y_high;
    case kPolygon:
      return Area_Gate::pnpoly(static_cast<int>(check_xy.size()), x, y, check_xy.data()) == 1;
    case kUnusable:
      break;
  }
  return false;
}

std::array<std::vector<pointXY>, 3> CheckArea::outlines() const
{
  switch (kind)
  {
    case kRectangle:
      return {std::vector<pointXY>{{rect_x_low, rect_y_high},
                                   {rect_x_high, rect_y_high},
                                   {rect_x_high, rect_y_low},
                                   {rect_x_low, rect_y_low}},
              {},
              {}};
    case kPolygon:
      return {check_xy, vertex_xy, scaled_xy};
    case kUnusable:
      break;
  }
  return {};
}
