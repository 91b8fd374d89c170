// The markers of the rviz drive view that show the board: the vehicle's
// outline, each radar's field of view as a translucent wedge, each radar's
// check area in the colour of its state with its state written beside it,
// and a legend of the colours. Pure functions: no ROS communication.
#ifndef RADAR_BOARD_VIEW_MARKERS_H
#define RADAR_BOARD_VIEW_MARKERS_H

#include <string>
#include <vector>

#include <radar_geometry/sensors.h>
#include <visualization_msgs/Marker.h>
#include <visualization_msgs/MarkerArray.h>

#include "radar_board/board_rows.h"

namespace radar_board
{
struct ViewSettings
{
  std::string vehicle_frame = "base_link";
  double vehicle_length = 4.8;  // m
  double vehicle_width = 1.9;   // m
  double vehicle_rear = -1.0;   // m, x of the rear bumper in the vehicle frame
  // Each radar's field of view and range (the sensors file's; default the
  // simulator's).
  radar_geometry::SensorModel sensors;
};

// The vehicle's outline: a closed white line strip at z = 0 in the vehicle frame.
visualization_msgs::Marker vehicleOutline(const ViewSettings& view);

// Radar `radar`'s field of view: a translucent fan of triangles in the
// radar's own frame "radar_<n>" (its mounting comes from tf), centred on
// its x axis, as wide as its field_of_view and out to its max_range.
visualization_msgs::Marker fieldOfView(const ViewSettings& view, int radar);

// Radar `row.radar`'s check area (the gate's check_area_<n> line strip)
// in the colour of the row's state; the `index`-th shown radar's outline is
// drawn that many steps larger around the area's centre, so that the areas
// of several radars, which coincide, stay apart. Its state word beside it
// (namespace "state"). Empty when the gate's marker has fewer than 2 points.
std::vector<visualization_msgs::Marker> checkArea(const visualization_msgs::Marker& gate_area, const Row& row,
                                                  int index);

// The legend: one text line per state colour and the view's other shapes
// (the wedges' field of view and range: one line, or one per set of the
// radars `radars` that share them), at a corner of the approach in the
// vehicle frame.
std::vector<visualization_msgs::Marker> legend(const ViewSettings& view, const std::vector<int>& radars);
}  // namespace radar_board

#endif  // RADAR_BOARD_VIEW_MARKERS_H
