// Start-up of the node: parameters, calibration, topic wiring and the spin.
#include "area_gate/area_gate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <radar_names/radar_list.h>
#include <radar_names/topics.h>
#include <visualization_msgs/Marker.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/frame_pairing.h"
#include "area_gate/gate_inputs.h"
#include "area_gate/gate_parameters.h"
#include "area_gate/radar_calib_config.h"
#include "area_gate/setup_check.h"

Area_Gate* Area_Gate::self = nullptr;

bool Area_Gate::isRadarIndex(const std::string& text) { return radar_names::isRadarIndex(text); }

// `self` stays with the node's one instance: the gates made for checking
// parameters or judging recorded frames never take it over.
Area_Gate::Area_Gate()
{
  std::string calib_file_path;
  readParameters(XmlRpc::XmlRpcValue(), calib_file_path);
}

Area_Gate::Area_Gate(ros::NodeHandle nh, ros::NodeHandle pnh)
{
  self = this;
  std::string calib_file_path;
  readParameters(pnh, calib_file_path);
  if (!parametersUsable())
  {
    exit_status = 1;
    return;
  }
  for (const std::string& problem : settingProblems(*this, ParameterSource()))
  {
    ROS_WARN_STREAM(problem);
    health.setup_problems.push_back(problem);
  }
  // The reader's own messages on standard output; loadCalibration has
  // warned of each problem, naming the file and line.
  printCalibrationReport(calib_file_path.c_str(), loadCalibration(calib_file_path));
  std::fflush(stdout);

  // Every frame and sample passes the pairing's guard and pacing before the
  // synchroniser pairs them.
  PairingLimits limits;
  limits.max_pair_offset_s = max_pair_offset;
  FramePairing pairing([this](const radar_msgs::RadarTarget::ConstPtr& radar,
                              const radar_msgs::ChassisMsg::ConstPtr& chassis) { return callback(radar, chassis); },
                       limits);
  GateInputs inputs(nh, radar_names::radarTopic(radar_num), pairing);
  inputs.radar_sub.registerCallback([this](const radar_msgs::RadarTarget::ConstPtr&)
                                    { health.recordRadarFrame(ros::WallTime::now().toSec()); });

  pub_cloud = nh.advertise<sensor_msgs::PointCloud2>(radar_names::cloudTopic(radar_num), 100);
  pub_check_area = nh.advertise<visualization_msgs::Marker>(radar_names::checkAreaTopic(radar_num), 10);
  pub_ori_area = nh.advertise<visualization_msgs::Marker>(radar_names::oriAreaTopic(radar_num), 10);
  pub_enlarge_area = nh.advertise<visualization_msgs::Marker>(radar_names::enlargeAreaTopic(radar_num), 10);
  pub_verdict = nh.advertise<radar_check_msgs::Verdict>(radar_names::verdictTopic(radar_num), 100);

  GateDiagnostics diagnostics(nh, pnh, radar_names::radarTopic(radar_num), health, pairing.counts());

  ros::spin();
}

void Area_Gate::readParameters(ros::NodeHandle& pnh, std::string& calib_file_path)
{
  XmlRpc::XmlRpcValue params;  // no members when the namespace holds nothing
  pnh.getParam(pnh.getNamespace(), params);
  readParameters(params, calib_file_path);
  for (const std::string& problem : parameterProblems(params, ParameterSource()))
  {
    ROS_WARN_STREAM(problem);
    health.setup_problems.push_back(problem);
  }
}

void Area_Gate::readParameters(const XmlRpc::XmlRpcValue& params, std::string& calib_file_path)
{
  // pub_name's default follows the radar_num read before it.
  for (const GateParameter& p : gateParameters())
  {
    setGateParameterDefault(p, *this, calib_file_path);
    readGateParameter(params, p, *this, calib_file_path);
  }
}

std::string Area_Gate::parameterRefusal() const
{
  if (!isRadarIndex(radar_num))
    return "radar_num \"" + radar_num + "\" is not a radar number: it must be a decimal number from 0 to 5";
  if (polygon_method != 0 && polygon_method != 1)
    return "polygon_method " + std::to_string(polygon_method) +
           " is not a check area kind: it must be 0 (rectangle) or 1 (polygon)";
  if (!(max_pair_offset >= 0) || !std::isfinite(max_pair_offset))
  {
    std::ostringstream text;
    text << "max_pair_offset " << max_pair_offset << " is not a time bound: it must be 0 (no bound) or more seconds";
    return text.str();
  }
  return "";
}

bool Area_Gate::parametersUsable() const
{
  const std::string refusal = parameterRefusal();
  if (!refusal.empty())
    ROS_ERROR_STREAM(refusal);
  return refusal.empty();
}

CalibrationFileReport Area_Gate::loadCalibration(const std::string& calib_file_path)
{
  RadarCalibConfigSet calib = {};
  CalibrationFileReport report;
  readRadarCalibrationFile(calib_file_path.c_str(), &calib, report);
  const int index = std::atoi(radar_num.c_str());
  for (const std::string& problem : calibrationLineProblems(calib_file_path, report, index))
  {
    ROS_WARN_STREAM(problem);
    health.setup_problems.push_back(problem);
  }
  const std::string missing = missingEntryProblem(calib_file_path, report, index);
  if (!missing.empty())
  {
    ROS_WARN_STREAM(missing);
    health.setup_problems.push_back(missing);
  }
  const RadarCalibConfig& entry = calib[index];
  calib_x = entry.pos_x;
  calib_y = entry.pos_y;
  calib_z = entry.pos_z;
  calib_yaw = entry.yaw;
  calib_pitch = entry.pitch;
  calib_roll = entry.roll;
  ROS_DEBUG_STREAM("radar " << radar_num << " mounting: " << calib_x << " " << calib_y << " " << calib_z << " "
                            << calib_yaw << " " << calib_pitch << " " << calib_roll << ", cloud frame id \"" << pub_name
                            << "\"");
  return report;
}
