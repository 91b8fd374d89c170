// setup_recorder: takes the set-up of the running gates (each gate's private
// parameters and the calibration file they read) from the master and
// publishes it latched on /radar_check/setup, so that a recording of the
// drive (record.launch) holds it. Ends with status 1 when a gate's
// parameters do not appear within wait_for_gates or the radars are unusable.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <ros/ros.h>

#include <radar_names/radar_list.h>

#include "area_gate/drive_setup.h"

namespace
{
// A gate's calibration path as the gate opens it: a relative path is taken
// from ROS_HOME (~/.ros), where roslaunch runs the nodes.
std::string asTheGateOpensIt(const std::string& path)
{
  if (path.empty() || path[0] == '/')
    return path;
  const char* ros_home = std::getenv("ROS_HOME");
  const char* home = std::getenv("HOME");
  const std::string dir = ros_home ? ros_home : std::string(home ? home : "") + "/.ros";
  return dir + "/" + path;
}
}  // namespace

int main(int argc, char** argv)
{
  ros::init(argc, argv, "setup_recorder");
  ros::NodeHandle nh, pnh("~");
  std::string prefix = "show_RadarTargets_";
  double wait_s = 30.0;
  XmlRpc::XmlRpcValue radars_value("all");
  pnh.getParam("radars", radars_value);
  pnh.param("gate_prefix", prefix, prefix);
  pnh.param("wait_for_gates", wait_s, wait_s);
  std::string vehicle;
  pnh.param("vehicle", vehicle, vehicle);
  std::vector<int> radars;
  std::string error;
  if (!radar_names::parseRadars(radars_value, radars, error))
  {
    ROS_FATAL_STREAM(error);
    return 1;
  }

  // Each gate's private namespace, once the gate has put its parameters there.
  std::vector<std::pair<int, XmlRpc::XmlRpcValue>> gates;
  const ros::WallTime end = ros::WallTime::now() + ros::WallDuration(wait_s);
  for (int r : radars)
  {
    const std::string ns = "/" + prefix + std::to_string(r);
    XmlRpc::XmlRpcValue params;
    while (!(nh.getParam(ns, params) && params.getType() == XmlRpc::XmlRpcValue::TypeStruct &&
             params.hasMember("radar_num")))
    {
      if (ros::WallTime::now() >= end || !ros::ok())
      {
        ROS_FATAL_STREAM("no parameters of the gate " << ns << " on the master within " << wait_s
                                                      << " s: is it running under that name?");
        return 1;
      }
      ros::WallDuration(0.1).sleep();
    }
    gates.emplace_back(r, params);
  }

  std::string calib;
  for (auto& gate : gates)
  {
    std::string path = gate.second.hasMember("calib_file_path") &&
                               gate.second["calib_file_path"].getType() == XmlRpc::XmlRpcValue::TypeString
                           ? static_cast<std::string>(gate.second["calib_file_path"])
                           : "default.conf";
    path = asTheGateOpensIt(path);
    if (calib.empty())
      calib = path;
    else if (path != calib)
      ROS_WARN_STREAM("the gates read different calibration files; the set-up holds " << calib << " only, not "
                                                                                      << path);
  }
  radar_check_msgs::DriveSetup setup;
  error = makeDriveSetup("setup_recorder", gates, calib, ros::Time::now(), setup);
  setup.vehicle = vehicle;
  if (!error.empty())
    ROS_WARN_STREAM(error << ": the set-up holds the gates' parameters only");
  ros::Publisher pub = nh.advertise<radar_check_msgs::DriveSetup>(kDriveSetupTopic, 1, true);
  pub.publish(setup);
  ROS_INFO_STREAM("the set-up of " << gates.size() << " gates is on " << kDriveSetupTopic);
  ros::spin();
  return 0;
}
