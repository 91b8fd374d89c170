// The drive simulator node: plays a drive past a standing object as the
// chassis/RTK node and the radar drivers would, live on a master or written
// to a rosbag, with the truth about the object per radar frame.
#ifndef RADAR_SIM_RADAR_SIM_H
#define RADAR_SIM_RADAR_SIM_H

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <ros/ros.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include <radar_check_msgs/SimTruth.h>
#include <radar_msgs/ChassisMsg.h>
#include <radar_msgs/RadarTarget.h>

#include "area_gate/radar_calib_config.h"
#include "radar_sim/drive_model.h"

namespace radar_sim
{
// Every parameter of the node, at its default.
struct SimConfig
{
  std::string calib_file_path;  // empty: the gate's example calibration
  std::vector<int> radars{0};
  DriveParams drive;
  SensorParams sensor;
  double chassis_rate = 100;  // Hz
  double radar_rate = 20;     // Hz
  std::string bag;            // empty: publish live
  bool overwrite = false;     // a bag may replace an existing file
  // The gate parameters among the node's own (a site file loaded into its
  // namespace gives them), as a struct: a bag records them as the set-up
  // of each simulated radar's gate.
  XmlRpc::XmlRpcValue gate_parameters;
  double start_stamp = 1700000000;  // s, first stamp of a bag
  double rate_factor = 1;           // simulated s per wall-clock s, live
  // Live: wall s to wait for a subscriber on every topic, the truth topics
  // too, before the drive (as rosbag play --wait-for-subscribers, bounded);
  // 0: at most 5 s, for the chassis and radar topics only.
  double wait_for_subscribers = 0;
};

// Looks up the private parameter `name`; false when it is not set.
using ParamLookup = std::function<bool(const std::string& name, XmlRpc::XmlRpcValue& value)>;

// Reads the private parameters over `config`'s defaults. Every unusable
// value is reported in `errors` (one line each); false when there is one.
bool readConfig(const ParamLookup& lookup, SimConfig& config, std::vector<std::string>& errors);

// The command line without its private parameters (_name:=value), which go
// to `private_args` (keys with their leading "_").
std::vector<char*> separatePrivateArgs(int argc, char** argv, std::map<std::string, std::string>& private_args);

// The private parameters given on the command line (_name:=value), typed
// as roscpp types them: an integer, else a number, else true or false,
// else the text. For a drive written to a bag without a master.
std::map<std::string, XmlRpc::XmlRpcValue> commandLineParameters(const std::map<std::string, std::string>& remappings);

// Why config.bag may not be written: empty when it may (no bag, no file of
// that name yet, or overwrite set), else a one-line reason naming the path.
std::string bagPathError(const SimConfig& config);

// The mountings from the calibration file, by the gate's reader.
using ::loadMountings;

// One instant of the drive: the chassis sample and, when a radar frame falls
// on it, one frame and its truth per radar (in the order of config.radars).
struct Sample
{
  double t = 0;  // simulated s
  ros::Time stamp;
  radar_msgs::ChassisMsg chassis;
  std::vector<radar_msgs::RadarTarget> frames;
  std::vector<radar_check_msgs::SimTruth> truths;
};

// Computes the drive sample by sample, stamps start + t, and hands each to
// `emit` in time order; stops early when `emit` returns false. Frames and
// truths carry seq 0, 1, 2, ... per radar.
void playDrive(const SimConfig& config, const Drive& drive, const ros::Time& start,
               const std::function<bool(const Sample&)>& emit);

// The drive of `config` with `mountings` (radars 0 to 5).
Drive makeDrive(const SimConfig& config, const std::vector<Mounting>& mountings);

radar_msgs::RadarTarget frameMessage(const RadarFrame& frame, int radar, uint32_t seq, const ros::Time& stamp);
radar_check_msgs::SimTruth truthMessage(const ObjectTruth& truth, int radar, uint32_t seq, const ros::Time& stamp);
radar_msgs::ChassisMsg chassisMessage(const VehicleState& vehicle, uint32_t seq, const ros::Time& stamp);

// Writes the drive to the bag file config.bag, the topics resolved as this
// node would publish them. Needs no master. False, with the reason in
// `error`, when the bag cannot be written (a full disk, say): then nothing of
// it is left at the path or beside it (the bag is written as
// "<path>.XXXXXX.partial" and renamed onto the path once complete). Unless
// config.overwrite, a file at the path, also one that appeared while the
// drive was written, is kept and the bag refused. A SIGINT or SIGTERM while
// the bag is written ends the write at the next sample the same way (false,
// nothing left), with the signal in `*stopped_by` when it is given.
bool writeBag(const SimConfig& config, const Drive& drive, std::string& error, int* stopped_by = nullptr);

// Publishes the drive live through `nh`: waits (at most 5 s, or
// config.wait_for_subscribers) until every subscriber that the master knows
// of is connected, and at least one on the chassis topic and each radar topic
// (and each truth topic with config.wait_for_subscribers); plays the samples at config.rate_factor,
// publishes the latched drive end and lingers a moment so that the last
// messages reach their subscribers.
void publishLive(const SimConfig& config, const Drive& drive, ros::NodeHandle& nh);
}  // namespace radar_sim

#endif  // RADAR_SIM_RADAR_SIM_H
