/*
 * Asks the ROS master which nodes publish and subscribe to which topics, and waits for a node to
 * register. The state is a snapshot taken at the call, so later changes need a new query. Names
 * are compared as the master holds them, fully resolved with a leading slash.
 */
#include "radar_test_tools/ros_graph.h"

#include <algorithm>

#include <ros/master.h>
#include <ros/ros.h>
#include <ros/this_node.h>
#include <xmlrpcpp/XmlRpcValue.h>

#include "radar_test_tools/wait_until.h"

namespace radar_test_tools
{
namespace
{
// Each entry has the form [topic, [node, ...]].
void readSection(XmlRpc::XmlRpcValue& section, std::map<std::string, std::set<std::string>>& into)
{
  for (int i = 0; i < section.size(); ++i)
  {
    const std::string topic = section[i][0];
    for (int j = 0; j < section[i][1].size(); ++j)
      into[topic].insert(static_cast<std::string>(section[i][1][j]));
  }
}
}  // namespace

bool SystemState::publishes(const std::string& node, const std::string& topic) const
{
  auto it = publishers.find(topic);
  return it != publishers.end() && it->second.count(node) > 0;
}

bool SystemState::subscribes(const std::string& node, const std::string& topic) const
{
  auto it = subscribers.find(topic);
  return it != subscribers.end() && it->second.count(node) > 0;
}

SystemState systemState()
{
  SystemState state;
  XmlRpc::XmlRpcValue args, result, payload;
  args[0] = ros::this_node::getName();
  // The last argument turns off waiting for the master, so a failed call returns an empty state at
  // once, in which both queries answer false.
  if (!ros::master::execute("getSystemState", args, result, payload, false))
    return state;
  readSection(payload[0], state.publishers);
  readSection(payload[1], state.subscribers);
  return state;
}

bool waitForNode(const std::string& node, double timeout_s)
{
  return waitUntil(
      [&]
      {
        std::vector<std::string> nodes;
        return ros::master::getNodes(nodes) && std::find(nodes.begin(), nodes.end(), node) != nodes.end();
      },
      timeout_s, 0.02);
}
}  // namespace radar_test_tools
