// drive_summary: listens to the verdicts of the given radars, and to the drive
// simulator's ground truth when it is there, and prints the drive summary
// table once the drive has ended and its verdicts are in, or at shutdown.
#include <iostream>
#include <string>
#include <vector>

#include <ros/ros.h>
#include <std_msgs/Time.h>

#include <radar_check_msgs/SimTruth.h>
#include <radar_check_msgs/Verdict.h>
#include <radar_names/radar_list.h>
#include <radar_names/topics.h>

#include "radar_summary/drive_summary.h"

namespace
{
struct Summary_Node
{
  radar_summary::DriveSummary summary;
  double end_wait_s = 2.0;
  bool ended = false;
  ros::Time end;
  bool printed = false;
  std::vector<ros::Subscriber> subs;
  ros::WallTimer end_timer;

  void print()
  {
    if (printed)
      return;
    printed = true;
    std::cout << summary.table() << std::flush;
  }

  // Prints and ends the node when the drive is over and its verdicts are in.
  void finishWhenIn()
  {
    if (ended && summary.verdictsIn(end))
    {
      print();
      ros::shutdown();
    }
  }

  void onVerdict(const radar_check_msgs::Verdict& verdict)
  {
    summary.add(verdict);
    finishWhenIn();
  }

  void onTruth(const radar_check_msgs::SimTruth& truth)
  {
    summary.addTruth(truth);
    finishWhenIn();
  }

  void onDriveEnd(ros::NodeHandle& nh, const std_msgs::Time& msg)
  {
    if (ended)
      return;
    ended = true;
    end = msg.data;
    // The synchroniser of a gate may hold a drive's last frame for good.
    end_timer = nh.createWallTimer(
        ros::WallDuration(end_wait_s),
        [this](const ros::WallTimerEvent&)
        {
          print();
          ros::shutdown();
        },
        true);
    finishWhenIn();
  }
};

// Waits, at most `timeout_s` of wall time, until every subscription in
// `verdicts` is connected to a publisher (a gate).
void waitForGates(const std::vector<ros::Subscriber>& verdicts, double timeout_s)
{
  if (timeout_s <= 0)
    return;
  const ros::WallTime end = ros::WallTime::now() + ros::WallDuration(timeout_s);
  for (;;)
  {
    std::string waiting;
    for (const ros::Subscriber& sub : verdicts)
      if (sub.getNumPublishers() == 0)
        waiting += " " + sub.getTopic();
    if (waiting.empty() || !ros::ok())
      return;
    if (ros::WallTime::now() >= end)
    {
      ROS_WARN("drive_summary: no gate publishes on%s yet; listening to the drive all the same", waiting.c_str());
      return;
    }
    ros::WallDuration(0.01).sleep();
  }
}
}  // namespace

int main(int argc, char** argv)
{
  ros::init(argc, argv, "drive_summary");
  ros::NodeHandle nh("");
  ros::NodeHandle pnh("~");

  XmlRpc::XmlRpcValue radars_param(0);
  pnh.getParam("radars", radars_param);
  std::vector<int> radars;
  std::string error;
  if (!radar_names::parseRadars(radars_param, radars, error))
  {
    ROS_FATAL("drive_summary: parameter ~radars: %s", error.c_str());
    return 1;
  }
  Summary_Node node;
  double wait_for_gates_s = 0;
  pnh.param("end_wait", node.end_wait_s, node.end_wait_s);
  pnh.param("wait_for_gates", wait_for_gates_s, wait_for_gates_s);
  for (const auto& wait :
       {std::make_pair("end_wait", node.end_wait_s), std::make_pair("wait_for_gates", wait_for_gates_s)})
    if (!(wait.second >= 0))
    {
      ROS_FATAL("drive_summary: parameter ~%s must be 0 or more seconds, not %g", wait.first, wait.second);
      return 1;
    }

  std::vector<std::string> topics;
  for (int radar : radars)
    topics.push_back(radar_names::radarTopic(radar));
  node.summary = radar_summary::DriveSummary(topics);
  for (int radar : radars)
    node.subs.push_back(nh.subscribe(radar_names::verdictTopic(radar), 1000, &Summary_Node::onVerdict, &node));
  waitForGates(node.subs, wait_for_gates_s);
  // The simulator waits for the subscribers that its truth topics have when
  // it starts, and with wait_for_subscribers (tools/demo.sh) until each has
  // one: it plays no frame before every gate can reach this node.
  for (int radar : radars)
    node.subs.push_back(nh.subscribe(radar_names::truthTopic(radar), 1000, &Summary_Node::onTruth, &node));
  node.subs.push_back(nh.subscribe<std_msgs::Time>(radar_names::kDriveEndTopic, 1,
                                                   [&node, &nh](const std_msgs::Time::ConstPtr& msg)
                                                   { node.onDriveEnd(nh, *msg); }));

  ros::spin();
  node.print();
  return 0;
}
