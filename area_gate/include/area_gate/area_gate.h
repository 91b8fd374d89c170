// The target area gate node for one radar: pairs each radar frame with the
// vehicle state closest in time, keeps the targets that a standing object at
// the surveyed check area would produce, prints a pass/fail verdict per frame
// and publishes the kept targets and the check area.
#ifndef AREA_GATE_AREA_GATE_H
#define AREA_GATE_AREA_GATE_H

#include <string>
#include <vector>

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <ros/ros.h>
#include <sensor_msgs/PointCloud2.h>

#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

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

class Area_Gate
{
public:
  // Reads the parameters through `pnh`, loads this radar's mounting
  // calibration, wires the topics through `nh` and spins until ROS shuts
  // down. Returns early, with exit_status 1, when a parameter is unusable.
  Area_Gate(ros::NodeHandle nh, ros::NodeHandle pnh);
  // Every member at its parameter default and the identity mounting, without
  // any ROS connection: for computing frames directly.
  Area_Gate();

  // Frame handler of the time synchroniser.
  void callback(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis);

  // Radar mounting transform: replaces (x, y, z) by
  // Rz(yaw) * Ry(-pitch) * Rx(roll) * (x, y, z) + (pos_x, pos_y, pos_z).
  static void tf(float& x, float& y, float& z, float pos_x, float pos_y, float pos_z, float yaw, float pitch,
                 float roll);
  // B relative to A in the planar frame whose x axis points along `angle`
  // (degrees counter-clockwise from east).
  static pointXY DistanceFromA2BXY(pointLONandLAT A, pointLONandLAT B, double angle);
  // Compass heading (clockwise from north) to degrees counter-clockwise from east.
  static double heading2enu(double heading);
  // Even-odd point-in-polygon test: 1 inside, 0 outside.
  static int pnpoly(int nvert, double testx, double testy, const pointXY* vert);
  static float findbigger(float a, float b);
  static float findsmaller(float a, float b);
  // Moves `vertex` by the factor `times` away from the foot of the
  // perpendicular from `center` to the line through `vertex` in direction
  // `alfa` (degrees).
  static pointXY enlargeAlongAlfa(float alfa, float times, pointXY center, pointXY vertex);

  static Area_Gate* self;

  std::string pub_name;
  ros::Publisher pub_cloud;
  ros::Publisher pub_check_area;
  ros::Publisher pub_ori_area;
  ros::Publisher pub_enlarge_area;
  pcl::PointCloud<pcl::PointXYZINormal> cloud;
  sensor_msgs::PointCloud2 cloud_msg;
  std::string radar_num = "1";
  float calib_x = 0, calib_y = 0, calib_z = 0;
  float calib_yaw = 0, calib_pitch = 0, calib_roll = 0;
  int kept_count = 0;
  int check_frame_count = 3;
  int check_frame_number = 5;
  std::vector<int> frame_history;
  float area_times = 1.0f;
  double target_longitude = 0.0, target_latitude = 0.0;
  float dis_x_far = 1.0f, dis_x_close = 1.0f, dis_y_left = 1.0f, dis_y_right = 1.0f;
  float tolerantV = 1.0f;
  int polygon_method = 1;
  std::vector<double> vertex_list;
  float center_x = 0, center_y = 0;
  float min_x = 999, max_x = -999;
  float enlarge_angle = 0.0f, enlarge_times = 1.0f;
  std::vector<pointXY> vertex_xy;

  // 0 after a normal shutdown, 1 when start-up refused the parameters.
  int exit_status = 0;

  // Start-up steps of the node constructor.
  void readParameters(ros::NodeHandle& pnh, std::string& calib_file_path);
  bool parametersUsable() const;
  void loadCalibration(const std::string& calib_file_path);
};

#endif  // AREA_GATE_AREA_GATE_H
