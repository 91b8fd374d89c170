// The target area gate node for one radar: pairs each radar frame with the
// vehicle state closest in time, keeps the targets that a standing object at
// the surveyed check area would produce, prints a pass/fail verdict per frame
// and publishes the kept targets and the check area.
#ifndef AREA_GATE_AREA_GATE_H
#define AREA_GATE_AREA_GATE_H

#include <array>
#include <string>
#include <vector>

#include <ros/ros.h>
#include <sensor_msgs/PointCloud2.h>
#include <visualization_msgs/Marker.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include <radar_check_msgs/Verdict.h>
#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

#include "area_gate/check_area.h"
#include "area_gate/frame_pairing.h"
#include "area_gate/gate_core.h"
#include "area_gate/gate_health.h"
#include "area_gate/radar_calib_config.h"

// The check-area, configured-polygon and scaled-polygon markers of a
// frame's check area, kept from frame to frame so that their storage is
// reused.
struct AreaMarkerSet
{
  // Sets `markers` to those of `area`, stamped now.
  void fill(const CheckArea& area);

  std::array<visualization_msgs::Marker, 3> markers;
  std::array<std::vector<pointXY>, 3> outlines;  // the area's, not closed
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
  // The core at its parameter defaults (the table of gate_parameters.h) and
  // the identity mounting, without any ROS connection: for computing frames
  // directly. Leaves `self` as it is.
  Area_Gate();

  // Frame handler of the time synchroniser: prints the verdict line, then
  // publishes the cloud and the three area markers while someone subscribes
  // to them, and the verdict; true. A frame in which an array the handler
  // reads is shorter than target_count is dropped with a throttled warning:
  // false.
  bool callback(const radar_msgs::RadarTarget::ConstPtr& radar, const radar_msgs::ChassisMsg::ConstPtr& chassis);
  // Gates one frame through the core and logs the vertex list error when
  // polygon mode has no usable vertex list, as the node does on every frame.
  // Throws std::out_of_range for a frame with an array shorter than
  // target_count. The result is the core's (GateCore::processFrame). Needs
  // no ROS connection.
  const area_gate::FrameResult& processFrame(const radar_msgs::RadarTarget& radar,
                                             const radar_msgs::ChassisMsg& chassis);
  // The same, returning the frame's verdict (verdictLine of verdict_line.h
  // gives its printed line) and setting `area` to the frame's check area.
  radar_check_msgs::Verdict processFrame(const radar_msgs::RadarTarget& radar, const radar_msgs::ChassisMsg& chassis,
                                         CheckArea& area);
  // The check-area, configured-polygon and scaled-polygon markers, in this
  // order, of the check area `area` (AreaMarkerSet::fill).
  static std::array<visualization_msgs::Marker, 3> areaMarkers(const CheckArea& area);
  // The kept targets of `result` as the published cloud: the bytes
  // pcl::toROSMsg writes for a cloud of pcl::PointXYZINormal with x, y, z,
  // the intensity, the radial velocity as normal_x, f32_array_8 as normal_y,
  // target_flag as normal_z and target_class as curvature, one row. Leaves
  // the header; reuses the message's storage.
  static void fillCloudMessage(const area_gate::FrameResult& result, sensor_msgs::PointCloud2& msg);
  // True for a radar number the gate serves: a non-empty string of decimal
  // digits whose value is 0 to 5 (leading zeros allowed).
  static bool isRadarIndex(const std::string& text);
  // area_gate::shortestTargetArray and area_gate::groundSpeed
  // (gate_messages.h), for the programs that still name them here.
  static size_t shortestTargetArray(const radar_msgs::RadarTarget& radar);
  static double groundSpeed(const radar_msgs::ChassisMsg& chassis);

  // The geometry of check_area.h and gate_core.h under the names the node
  // has always given it.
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

  // The parameters, mounting, window and per-frame work of this radar's
  // gate.
  area_gate::GateCore core;

  ros::Publisher pub_cloud;
  ros::Publisher pub_check_area;
  ros::Publisher pub_ori_area;
  ros::Publisher pub_enlarge_area;
  ros::Publisher pub_verdict;
  // The published messages, kept from frame to frame so their storage is
  // reused.
  sensor_msgs::PointCloud2 cloud_msg;
  AreaMarkerSet area_markers;
  radar_check_msgs::Verdict verdict_msg;
  std::string verdict_line;

  // Leads each start-up warning and refusal: the node's name without its
  // leading slash and ": " ("show_RadarTargets_2: "); empty for a gate made
  // without ROS.
  std::string log_prefix;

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
  // Sets core.params, and `calib_file_path`, from the struct `params` by the
  // table of gate_parameters.h (readGateParameters).
  void readParameters(const XmlRpc::XmlRpcValue& params, std::string& calib_file_path);
  // Why the gate cannot serve its radar number or area kind, or ""
  // (GateParameters::refusal).
  std::string parameterRefusal() const { return core.params.refusal(); }
  // Logs and refuses a radar number or area kind the gate cannot serve.
  bool parametersUsable() const;
  // Takes this radar's mounting (core.mounting) from the calibration file; warns about each
  // skipped line that names this radar or none, and when the file holds no
  // entry for it warns and keeps the identity mounting; enters each problem
  // into health.setup_problems. Prints nothing on standard output: returns
  // what the reader found, for printCalibrationReport.
  CalibrationFileReport loadCalibration(const std::string& calib_file_path);
};

#endif  // AREA_GATE_AREA_GATE_H
