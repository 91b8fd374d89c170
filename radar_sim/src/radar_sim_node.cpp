// Process entry of the drive simulator: reads the parameters and the radars'
// mountings, then writes the drive to a bag (never over an existing file
// unless _overwrite:=true) or publishes it live. Ctrl-C (SIGINT) or SIGTERM
// while a bag is written leaves no bag and ends with status 130 or 143. Without a
// reachable master, a drive with _bag:=FILE on the command line is written
// all the same, from the command line's parameters.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ros/package.h>
#include <ros/ros.h>

#include "radar_sim/radar_sim.h"

namespace
{
// A drive's parameters are for that drive alone: when the program ends it
// takes its private parameters off the master, so that a later run (say a
// live one after one with _bag:=FILE) never takes them over unasked.
struct ForgetPrivateParameters
{
  ~ForgetPrivateParameters() { ros::param::del(ros::this_node::getName()); }
};
}  // namespace

int main(int argc, char** argv)
{
  // roscpp would put the private parameters of the command line on the
  // master inside ros::init, waiting there for one: they are put there below
  // when a master answers.
  std::map<std::string, std::string> private_args;
  std::vector<char*> args = radar_sim::separatePrivateArgs(argc, argv, private_args);
  int count = static_cast<int>(args.size());
  ros::init(count, args.data(), "radar_sim");
  const std::map<std::string, XmlRpc::XmlRpcValue> given = radar_sim::commandLineParameters(private_args);

  // Parameters from the master's parameter server, or from the command line
  // alone when there is no master (then only a bag can be written).
  const bool master = ros::master::check();
  std::unique_ptr<ros::NodeHandle> pnh;
  std::unique_ptr<ForgetPrivateParameters> forget;
  if (master)
  {
    forget.reset(new ForgetPrivateParameters);
    for (const auto& g : given)
      ros::param::set(ros::names::resolve("~" + g.first), g.second);
    pnh.reset(new ros::NodeHandle("~"));
  }
  const radar_sim::ParamLookup lookup = [&](const std::string& name, XmlRpc::XmlRpcValue& value)
  {
    if (pnh)
      return pnh->getParam(name, value);
    const auto found = given.find(name);
    if (found == given.end())
      return false;
    value = found->second;
    return true;
  };

  radar_sim::SimConfig config;
  std::vector<std::string> errors;
  if (!radar_sim::readConfig(lookup, config, errors))
  {
    for (const std::string& e : errors)
      ROS_FATAL_STREAM(e);
    return 1;
  }
  if (!master && config.bag.empty())
  {
    ROS_FATAL_STREAM("no ROS master at " << ros::master::getURI()
                                         << ": publishing the drive live needs one (with _bag:=FILE the drive is "
                                            "written to a bag without a master)");
    return 1;
  }
  const std::string bag_error = radar_sim::bagPathError(config);
  if (!bag_error.empty())
  {
    ROS_FATAL_STREAM(bag_error);
    return 1;
  }
  if (config.calib_file_path.empty())
    config.calib_file_path = ros::package::getPath("area_gate") + "/config/radars.conf";

  std::vector<radar_sim::Mounting> mountings;
  std::string error;
  if (!radar_sim::loadMountings(config.calib_file_path, config.radars, mountings, error))
  {
    ROS_FATAL_STREAM(error);
    return 1;
  }
  const radar_sim::Drive drive = radar_sim::makeDrive(config, mountings);

  if (!config.bag.empty())
  {
    int stopped_by = 0;
    if (!radar_sim::writeBag(config, drive, error, &stopped_by))
    {
      ROS_FATAL_STREAM(error);
      // As the shell reports a program the signal ended, once the private
      // parameters are off the master.
      return stopped_by != 0 ? 128 + stopped_by : 1;
    }
    return 0;
  }
  ros::NodeHandle nh;
  radar_sim::publishLive(config, drive, nh);
  return 0;
}
