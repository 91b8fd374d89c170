// The target area gate node for one radar: pairs each radar frame with the
// vehicle state closest in time, keeps the targets that a standing object at
// the surveyed check area would produce, prints a pass/fail verdict per frame
// and publishes the kept targets and the check area.
#ifndef AREA_GATE_AREA_GATE_H
#define AREA_GATE_AREA_GATE_H

#include <array>
#include <string>
#include <vector>

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <ros/ros.h>
#include <sensor_msgs/PointCloud2.h>
#include <visualization_msgs/Marker.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include <radar_check_msgs/Verdict.h>
#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>
#include <radar_geometry/mounting.h>

#include "area_gate/gate_health.h"
#include "area_gate/radar_calib_config.h"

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
// metres). Area_Gate::checkArea decides its kind once per frame; the area
// test and the outlines that the markers draw follow from the kind.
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
};

class Area_Gate
{
public:
  // Reads the parameters through `pnh`, warns once about each set-up
  // problem, loads this radar's mounting calibration, wires the topics
  // through `nh` and spins until ROS shuts down. Returns early, with
  // exit_status 1, when a parameter is unusable. An unusable check area and
  // a missing calibration entry are set-up problems of health.
  Area_Gate(ros::NodeHandle nh, ros::NodeHandle pnh);
  // Every member at its parameter default (the table of gate_parameters.h)
  // and the identity mounting, without any ROS connection: for computing
  // frames directly. Leaves `self` as it is.
  Area_Gate();

  // Frame handler of the time synchroniser: prints the verdict line, then
  // publishes the cloud, the three area markers and the verdict; true. A
  // frame in which an array the handler reads is shorter than target_count
  // is dropped with a throttled warning: false.
  bool callback(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis);
  // Gates one frame: refills cloud, kept_count, min_x, max_x, center_x,
  // center_y and vertex_xy, enters the frame into the history, sets `area`
  // to the frame's check area and returns the frame's verdict (verdictLine
  // of verdict_line.h gives its printed line). The verdict's header carries
  // the radar frame's stamp and frame_id (its seq stays 0: publishing numbers
  // it); `seq` is the radar frame's seq. Needs no ROS connection.
  radar_check_msgs::Verdict processFrame(const radar_msgs::RadarTarget& radar, const radar_msgs::ChassisMsg& chassis,
                                         CheckArea& area);
  // The check area of a vehicle at `vehicle` heading `heading` (degrees
  // counter-clockwise from east); also sets vertex_xy, and for a polygon
  // center_x and center_y to its centre (other kinds leave them as they are:
  // processFrame sets them to 0 first). Logs the vertex list error when
  // polygon mode has no usable vertex list.
  CheckArea checkArea(pointLONandLAT vehicle, double heading);
  // The kind of check area the parameters give: a rectangle in rectangle
  // mode (polygon_method 0); in polygon mode a polygon when vertex_list holds
  // at least three vertex pairs and no half pair, else unusable.
  CheckArea::Kind areaKind() const;
  // Enters one frame's result (1 kept a target, 0 kept none) into the window
  // of recent frames and returns the number of frames in it that kept one
  // (history_sum).
  long long recordFrame(int kept);
  // The check-area, configured-polygon and scaled-polygon markers, in this
  // order, of the check area `area`.
  static std::array<visualization_msgs::Marker, 3> areaMarkers(const CheckArea& area);
  // True for a radar number the gate serves: a non-empty string of decimal
  // digits whose value is 0 to 5 (leading zeros allowed).
  static bool isRadarIndex(const std::string& text);
  // Length of the shortest of the eight arrays the frame handler reads.
  static size_t shortestTargetArray(const radar_msgs::RadarTarget& radar);
  // The vehicle's ground speed of a chassis sample (m/s): the squares of
  // velocity_x and velocity_y and their sum in single precision, the root in
  // double precision.
  static double groundSpeed(const radar_msgs::ChassisMsg& chassis);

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
  // Largest distance of a frame's stamp from its paired chassis sample's, s;
  // 0: no bound (PairingLimits::max_pair_offset_s).
  double max_pair_offset = 0.1;
  ros::Publisher pub_cloud;
  ros::Publisher pub_check_area;
  ros::Publisher pub_ori_area;
  ros::Publisher pub_enlarge_area;
  ros::Publisher pub_verdict;
  pcl::PointCloud<pcl::PointXYZINormal> cloud;
  sensor_msgs::PointCloud2 cloud_msg;
  std::string radar_num;
  float calib_x = 0, calib_y = 0, calib_z = 0;
  float calib_yaw = 0, calib_pitch = 0, calib_roll = 0;
  int kept_count = 0;
  int check_frame_count;
  int check_frame_number;
  std::vector<int> frame_history;
  // Once frame_history holds check_frame_number entries it is used as a ring:
  // the oldest entry, the next one to be replaced, is at this index.
  size_t history_oldest = 0;
  float area_times;
  double target_longitude, target_latitude;
  float dis_x_far, dis_x_close, dis_y_left, dis_y_right;
  float tolerantV;
  int polygon_method;
  std::vector<double> vertex_list;
  float center_x = 0, center_y = 0;
  // The radial speed (m/s) that a standing object at the centre of the last
  // frame's check area shows: the vehicle's ground speed on the line of sight.
  double expected_v = 0;
  // Indices of the last frame's targets whose radial speed lies in the band;
  // kept from frame to frame so its storage is reused.
  std::vector<uint32_t> in_band;
  float min_x = 999, max_x = -999;
  float enlarge_angle, enlarge_times;
  std::vector<pointXY> vertex_xy;
  // Frames in the window that kept a target. With a negative
  // check_frame_number the window never forgets: this counts every frame
  // since start-up and frame_history stays empty.
  long long history_sum = 0;
  // Frames in the window: frame_history's size, or with a negative
  // check_frame_number every frame since start-up.
  long long history_length = 0;

  // 0 after a normal shutdown, 1 when start-up refused the parameters.
  int exit_status = 0;

  // What the frame handler has seen, for the diagnostics task.
  GateHealth health;

  // Start-up steps of the node constructor; also for programs that process
  // frames as the node does.
  // Reads the private namespace of `pnh` as one struct (below), warns
  // about each of its parameterProblems (setup_check.h) and enters each into
  // health.setup_problems.
  void readParameters(ros::NodeHandle& pnh, std::string& calib_file_path);
  // Sets the parameter members, and `calib_file_path`, from the struct
  // `params` by the table of gate_parameters.h, in its order: absent or
  // wrongly typed means the default.
  void readParameters(const XmlRpc::XmlRpcValue& params, std::string& calib_file_path);
  // Why the gate cannot serve its radar number or area kind, or "".
  std::string parameterRefusal() const;
  // Logs and refuses a radar number or area kind the gate cannot serve.
  bool parametersUsable() const;
  // Takes this radar's mounting from the calibration file; warns about each
  // skipped line that names this radar or none, and when the file holds no
  // entry for it warns and keeps the identity mounting; enters each problem
  // into health.setup_problems. Prints nothing on standard output: returns
  // what the reader found, for printCalibrationReport.
  CalibrationFileReport loadCalibration(const std::string& calib_file_path);
};

#endif  // AREA_GATE_AREA_GATE_H
