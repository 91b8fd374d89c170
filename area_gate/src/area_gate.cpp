// Start-up of the node: parameters, calibration, topic wiring and the spin.
#include "area_gate/area_gate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <message_filters/subscriber.h>
#include <visualization_msgs/Marker.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include "area_gate/frame_pairing.h"
#include "area_gate/gate_parameters.h"
#include "area_gate/radar_calib_config.h"

Area_Gate* Area_Gate::self = nullptr;

bool Area_Gate::isRadarIndex(const std::string& text)
{
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const std::string significant = text.substr(std::min(text.find_first_not_of('0'), text.size()));
  return significant.empty() || (significant.size() == 1 && significant[0] <= '5');
}

Area_Gate::Area_Gate()
{
  self = this;
  pub_name = "pcl_" + radar_num;  // declared before radar_num, so set here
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
  loadCalibration(calib_file_path);

  // Every stamp passes the guard before it reaches the synchroniser.
  FramePairing pairing([this](const radar_msgs::RadarTarget::ConstPtr& radar,
                              const radar_msgs::ChassisMsg::ConstPtr& chassis) { callback(radar, chassis); });
  message_filters::Subscriber<radar_msgs::RadarTarget> radar_sub(nh, "Radar_point_" + radar_num, 100);
  message_filters::Subscriber<radar_msgs::ChassisMsg> chassis_sub(nh, "/Chassis_RTK", 100);
  radar_sub.registerCallback(&FramePairing::addRadar, &pairing);
  chassis_sub.registerCallback(&FramePairing::addChassis, &pairing);
  radar_sub.registerCallback([this](const radar_msgs::RadarTarget::ConstPtr&)
                             { health.recordRadarFrame(ros::WallTime::now().toSec()); });

  pub_cloud = nh.advertise<sensor_msgs::PointCloud2>("pcl_" + radar_num, 100);
  pub_check_area = nh.advertise<visualization_msgs::Marker>("check_area_" + radar_num, 10);
  pub_ori_area = nh.advertise<visualization_msgs::Marker>("ori_area_" + radar_num, 10);
  pub_enlarge_area = nh.advertise<visualization_msgs::Marker>("enlarge_area_" + radar_num, 10);
  pub_verdict = nh.advertise<radar_check_msgs::Verdict>("verdict_" + radar_num, 100);

  GateDiagnostics diagnostics(nh, pnh, "Radar_point_" + radar_num, health);

  ros::spin();
}

void Area_Gate::readParameters(ros::NodeHandle& pnh, std::string& calib_file_path)
{
  XmlRpc::XmlRpcValue params;  // no members when the namespace holds nothing
  pnh.getParam(pnh.getNamespace(), params);
  readParameters(params, calib_file_path);
}

void Area_Gate::readParameters(const XmlRpc::XmlRpcValue& params, std::string& calib_file_path)
{
  readTextOrInteger(params, "radar_num", radar_num);
  pub_name = "pcl_" + radar_num;
  readParameter(params, "pub_name", pub_name);
  readParameter(params, "area_times", area_times);
  readParameter(params, "target_longitude", target_longitude);
  readParameter(params, "target_latitude", target_latitude);
  readParameter(params, "dis_x_far", dis_x_far);
  readParameter(params, "dis_x_close", dis_x_close);
  readParameter(params, "dis_y_left", dis_y_left);
  readParameter(params, "dis_y_right", dis_y_right);
  readParameter(params, "tolerantV", tolerantV);
  readParameter(params, "polygon_method", polygon_method);
  readParameter(params, "vertex_list", vertex_list);
  readParameter(params, "check_frame_count", check_frame_count);
  readParameter(params, "check_frame_number", check_frame_number);
  readParameter(params, "enlarge_angle", enlarge_angle);
  readParameter(params, "enlarge_times", enlarge_times);
  calib_file_path = "default.conf";
  readParameter(params, "calib_file_path", calib_file_path);
}

bool Area_Gate::parametersUsable() const
{
  if (!isRadarIndex(radar_num))
  {
    ROS_ERROR_STREAM("radar_num \"" << radar_num
                                    << "\" is not a radar number: it must be a decimal number from 0 to 5");
    return false;
  }
  if (polygon_method != 0 && polygon_method != 1)
  {
    ROS_ERROR_STREAM("polygon_method " << polygon_method
                                       << " is not a check area kind: it must be 0 (rectangle) or 1 (polygon)");
    return false;
  }
  return true;
}

void Area_Gate::loadCalibration(const std::string& calib_file_path)
{
  RadarCalibConfigSet calib = {};
  readRadarCalibrationConfig(calib_file_path.c_str(), &calib);
  std::fflush(stdout);
  const int index = std::atoi(radar_num.c_str());
  const RadarCalibConfig& entry = calib[index];
  if (!entry.loaded)
    ROS_WARN_STREAM("radar " << radar_num << ": no calibration entry Radar4D_" << index << " loaded from \""
                             << calib_file_path << "\"; using the identity mounting (all six values 0)");
  calib_x = entry.pos_x;
  calib_y = entry.pos_y;
  calib_z = entry.pos_z;
  calib_yaw = entry.yaw;
  calib_pitch = entry.pitch;
  calib_roll = entry.roll;
  ROS_DEBUG_STREAM("radar " << radar_num << " mounting: " << calib_x << " " << calib_y << " " << calib_z << " "
                            << calib_yaw << " " << calib_pitch << " " << calib_roll << ", cloud frame id \"" << pub_name
                            << "\"");
}
