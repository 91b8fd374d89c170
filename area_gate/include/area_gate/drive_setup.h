// The set-up a drive is recorded with (radar_check_msgs/DriveSetup, latched
// on /radar_check/setup): each gate's private parameters as YAML, the
// calibration file's path and text, the workspace's version and the time.
// Written by the simulator into its bags and by setup_recorder for
// record.launch; read back by drive_report.
#ifndef AREA_GATE_DRIVE_SETUP_H
#define AREA_GATE_DRIVE_SETUP_H

#include <string>
#include <utility>
#include <vector>

#include <ros/time.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include <radar_check_msgs/DriveSetup.h>

extern const char* const kDriveSetupTopic;  // "/radar_check/setup"

// The workspace's version (the version of area_gate's manifest).
std::string workspaceVersion();

// A parameter tree as a YAML document that reads back to the same types:
// structs as mappings (keys sorted), lists as sequences, strings always
// quoted, doubles always with a point or an exponent (2.0, not 2), so that
// an int and a double of the same value stay apart.
std::string parametersYaml(const XmlRpc::XmlRpcValue& params);

// The set-up of the gates `gates` (radar number, the gate's private
// parameters as a struct), taken at `when` by `recorded_by`, with the text
// of the calibration file `calib_file_path`. Returns an empty string, or why
// the calibration file could not be read (its text is then empty).
std::string makeDriveSetup(const std::string& recorded_by,
                           const std::vector<std::pair<int, XmlRpc::XmlRpcValue>>& gates,
                           const std::string& calib_file_path, const ros::Time& when,
                           radar_check_msgs::DriveSetup& setup);

#endif  // AREA_GATE_DRIVE_SETUP_H
