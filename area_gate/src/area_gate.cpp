// Start-up of the node: parameters, calibration, topic wiring and the spin;
// the geometry under the node's names.
#include "area_gate/area_gate.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <radar_geometry/geodesy.h>
#include <radar_names/radar_list.h>
#include <radar_names/topics.h>
#include <ros/callback_queue.h>
#include <visualization_msgs/Marker.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/frame_pairing.h"
#include "area_gate/gate_inputs.h"
#include "area_gate/gate_messages.h"
#include "area_gate/gate_parameters.h"
#include "area_gate/pairing_log.h"
#include "area_gate/radar_calib_config.h"
#include "area_gate/setup_check.h"

Area_Gate* Area_Gate::self = nullptr;

bool Area_Gate::isRadarIndex(const std::string& text) { return radar_names::isRadarIndex(text); }

size_t Area_Gate::shortestTargetArray(const radar_msgs::RadarTarget& radar)
{
  return area_gate::shortestTargetArray(radar);
}

double Area_Gate::groundSpeed(const radar_msgs::ChassisMsg& chassis) { return area_gate::groundSpeed(chassis); }

void Area_Gate::tf(float& x, float& y, float& z, float pos_x, float pos_y, float pos_z, float yaw, float pitch,
                   float roll)
{
  radar_geometry::Mounting(pos_x, pos_y, pos_z, yaw, pitch, roll).apply(x, y, z);
}

pointXY Area_Gate::DistanceFromA2BXY(pointLONandLAT A, pointLONandLAT B, double angle)
{
  return area_gate::distanceFromA2BXY(A, B, angle);
}

double Area_Gate::heading2enu(double heading) { return radar_geometry::compassToEnu(heading); }

int Area_Gate::pnpoly(int nvert, double testx, double testy, const pointXY* vert)
{
  return area_gate::pnpoly(nvert, testx, testy, vert);
}

float Area_Gate::findbigger(float a, float b) { return area_gate::findbigger(a, b); }

float Area_Gate::findsmaller(float a, float b) { return area_gate::findsmaller(a, b); }

pointXY Area_Gate::enlargeAlongAlfa(float alfa, float times, pointXY center, pointXY vertex)
{
  return area_gate::enlargeAlongAlfa(alfa, times, center, vertex);
}

// `self` stays with the node's one instance: the gates made for checking
// parameters or judging recorded frames never take it over.
Area_Gate::Area_Gate() {}

Area_Gate::Area_Gate(ros::NodeHandle nh, ros::NodeHandle pnh)
{
  self = this;
  // Several gates start at once: each start-up line says whose it is.
  const std::string& name = ros::this_node::getName();
  log_prefix = (name.compare(0, 1, "/") == 0 ? name.substr(1) : name) + ": ";
  std::string calib_file_path;
  readParameters(pnh, calib_file_path);
  if (!parametersUsable())
  {
    exit_status = 1;
    return;
  }
  for (const std::string& problem : settingProblems(core.params, ParameterSource()))
  {
    ROS_WARN_STREAM(log_prefix << problem);
    health.setup_problems.push_back(problem);
  }
  // The reader's own messages on standard output; loadCalibration has
  // warned of each problem, naming the file and line.
  printCalibrationReport(calib_file_path.c_str(), loadCalibration(calib_file_path));
  std::fflush(stdout);

  // Every frame and sample passes the pairing's guard and pacing before the
  // synchroniser pairs them.
  PairingLimits limits;
  limits.max_pair_offset_s = core.params.max_pair_offset;
  FramePairing pairing([this](const radar_msgs::RadarTarget::ConstPtr& radar,
                              const radar_msgs::ChassisMsg::ConstPtr& chassis) { return callback(radar, chassis); },
                       limits, pairingLog(limits));
  GateInputs inputs(nh, radar_names::radarTopic(core.params.radar_num), pairing);
  // A lambda would be taken for a callback of the message alone, without
  // its publisher.
  inputs.radar_sub.registerCallback(boost::function<void(const FramePairing::FrameEvent&)>(
      [this](const FramePairing::FrameEvent& frame)
      {
        health.recordRadarFrame(ros::WallTime::now().toSec(), frame.getPublisherName(),
                                frame.getConstMessage()->header.seq);
      }));

  pub_cloud = nh.advertise<sensor_msgs::PointCloud2>(radar_names::cloudTopic(core.params.radar_num), 100);
  pub_check_area = nh.advertise<visualization_msgs::Marker>(radar_names::checkAreaTopic(core.params.radar_num), 10);
  pub_ori_area = nh.advertise<visualization_msgs::Marker>(radar_names::oriAreaTopic(core.params.radar_num), 10);
  pub_enlarge_area = nh.advertise<visualization_msgs::Marker>(radar_names::enlargeAreaTopic(core.params.radar_num), 10);
  pub_verdict = nh.advertise<radar_check_msgs::Verdict>(radar_names::verdictTopic(core.params.radar_num), 100);

  GateDiagnostics diagnostics(nh, pnh, radar_names::radarTopic(core.params.radar_num), health, pairing.counts());

  // ros::spin()'s loop on the one callback queue, each pass taking the
  // callbacks waiting at its start; the verdict lines of a pass leave in one
  // write at its end (one line a pass at a vehicle's rates, one write for
  // many when frames queue up).
  ros::CallbackQueue& queue = *ros::getGlobalCallbackQueue();
  while (nh.ok())
  {
    queue.callAvailable(ros::WallDuration(0.1));
    std::cout.flush();
  }
}

void Area_Gate::readParameters(ros::NodeHandle& pnh, std::string& calib_file_path)
{
  XmlRpc::XmlRpcValue params;  // no members when the namespace holds nothing
  pnh.getParam(pnh.getNamespace(), params);
  readParameters(params, calib_file_path);
  for (const std::string& problem : parameterProblems(params, ParameterSource()))
  {
    ROS_WARN_STREAM(log_prefix << problem);
    health.setup_problems.push_back(problem);
  }
}

void Area_Gate::readParameters(const XmlRpc::XmlRpcValue& params, std::string& calib_file_path)
{
  readGateParameters(params, core.params, calib_file_path);
}

bool Area_Gate::parametersUsable() const
{
  const std::string refusal = parameterRefusal();
  if (!refusal.empty())
    ROS_ERROR_STREAM(log_prefix << refusal);
  return refusal.empty();
}

CalibrationFileReport Area_Gate::loadCalibration(const std::string& calib_file_path)
{
  RadarCalibConfigSet calib = {};
  CalibrationFileReport report;
  readRadarCalibrationFile(calib_file_path.c_str(), &calib, report);
  const int index = std::atoi(core.params.radar_num.c_str());
  for (const std::string& problem : calibrationLineProblems(calib_file_path, report, index))
  {
    ROS_WARN_STREAM(log_prefix << problem);
    health.setup_problems.push_back(problem);
  }
  const std::string missing = missingEntryProblem(calib_file_path, report, index);
  if (!missing.empty())
  {
    ROS_WARN_STREAM(log_prefix << missing);
    health.setup_problems.push_back(missing);
  }
  core.mounting = mountingOf(calib[index]);
  const radar_geometry::Mounting& c = core.mounting;
  ROS_DEBUG_STREAM("radar " << core.params.radar_num << " mounting: " << c.pos_x << " " << c.pos_y << " " << c.pos_z
                            << " " << c.yaw << " " << c.pitch << " " << c.roll << ", cloud frame id \""
                            << core.params.pub_name << "\"");
  return report;
}
