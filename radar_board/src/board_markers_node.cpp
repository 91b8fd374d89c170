// board_markers: the board in the rviz drive view. Publishes on
// /board_markers (visualization_msgs/MarkerArray), four times a second, the
// vehicle's outline, each radar's field of view as a translucent wedge in
// its frame radar_<n>, each radar's check area (the gate's check_area_<n>)
// in the colour of its state with the state beside it, and a legend.
//
// ~radars          radars shown (default 0): a number, a list or "0,1,2"
// ~sensors_file    each radar's field of view and range, the sensors file
//                  drive_report --sensors reads (default "": the simulator's)
// ~calib_file_path the gates' calibration file, each radar's mounting, for the
//                  OUT OF VIEW state (default "": no radar is OUT OF VIEW)
// ~vehicle_length, ~vehicle_width (m), ~vehicle_rear (m, x of the rear bumper)
#include <map>
#include <string>

#include <ros/ros.h>
#include <visualization_msgs/MarkerArray.h>

#include "radar_board/board_feed.h"
#include "radar_board/view_markers.h"
#include "radar_names/radar_list.h"

int main(int argc, char** argv)
{
  ros::init(argc, argv, "board_markers");
  ros::NodeHandle nh, pnh("~");
  XmlRpc::XmlRpcValue radars_param = 0;
  pnh.getParam("radars", radars_param);
  std::vector<int> radars;
  std::string error;
  if (!radar_names::parseRadars(radars_param, radars, error))
  {
    ROS_FATAL_STREAM("board_markers: ~radars: " << error);
    return 2;
  }
  radar_board::ViewSettings view;
  std::string sensors_file, calib_file;
  pnh.param("sensors_file", sensors_file, sensors_file);
  pnh.param("calib_file_path", calib_file, calib_file);
  radar_board::ViewModel model;
  error = radar_board::loadViewModel(sensors_file, calib_file, radars, model);
  if (!error.empty())
  {
    ROS_FATAL_STREAM("board_markers: " << error);
    return 2;
  }
  view.sensors = model.sensors;
  pnh.param("vehicle_length", view.vehicle_length, view.vehicle_length);
  pnh.param("vehicle_width", view.vehicle_width, view.vehicle_width);
  pnh.param("vehicle_rear", view.vehicle_rear, view.vehicle_rear);
  if (!(view.vehicle_length > 0) || !(view.vehicle_width > 0))
  {
    ROS_FATAL("board_markers: ~vehicle_length and ~vehicle_width must be positive");
    return 2;
  }

  std::map<int, visualization_msgs::Marker> areas;  // the gates' latest check_area_<n>
  std::vector<ros::Subscriber> subscribers;
  for (int n : radars)
    subscribers.push_back(nh.subscribe<visualization_msgs::Marker>(
        "/check_area_" + std::to_string(n), 10,
        [&areas, n](const visualization_msgs::Marker::ConstPtr& m) { areas[n] = *m; }));
  ros::Publisher pub = nh.advertise<visualization_msgs::MarkerArray>("/board_markers", 2, true);
  radar_board::BoardFeed feed(radars, model);

  visualization_msgs::MarkerArray fixed;
  fixed.markers.push_back(radar_board::vehicleOutline(view));
  for (int n : radars)
    fixed.markers.push_back(radar_board::fieldOfView(view, n));
  for (const visualization_msgs::Marker& m : radar_board::legend(view, radars))
    fixed.markers.push_back(m);

  ros::Rate rate(4.0);
  while (ros::ok())
  {
    ros::spinOnce();
    visualization_msgs::MarkerArray out = fixed;
    const std::vector<radar_board::Row> rows = feed.snapshot().rows;
    for (size_t i = 0; i < rows.size(); ++i)
    {
      const auto area = areas.find(rows[i].radar);
      if (area != areas.end())
        for (const visualization_msgs::Marker& m : radar_board::checkArea(area->second, rows[i], static_cast<int>(i)))
          out.markers.push_back(m);
    }
    for (visualization_msgs::Marker& m : out.markers)
      m.header.stamp = ros::Time();  // drawn with the newest transform
    pub.publish(out);
    rate.sleep();
  }
  return 0;
}
