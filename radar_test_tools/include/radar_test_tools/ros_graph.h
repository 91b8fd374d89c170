// What the master knows about the graph: which nodes publish and subscribe to
// which topics.
#ifndef RADAR_TEST_TOOLS_ROS_GRAPH_H
#define RADAR_TEST_TOOLS_ROS_GRAPH_H

#include <map>
#include <set>
#include <string>

namespace radar_test_tools
{
struct SystemState
{
  std::map<std::string, std::set<std::string>> publishers;   // topic -> nodes
  std::map<std::string, std::set<std::string>> subscribers;  // topic -> nodes

  bool publishes(const std::string& node, const std::string& topic) const;
  bool subscribes(const std::string& node, const std::string& topic) const;
};

// The master's getSystemState; empty when the master cannot be reached.
SystemState systemState();

// Waits until `node` is registered with the master at all.
bool waitForNode(const std::string& node, double timeout_s);
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_ROS_GRAPH_H
