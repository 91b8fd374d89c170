// Process entry of the target area gate node: the node object runs the
// node's whole life inside its constructor.
#include <ros/ros.h>

#include "area_gate/area_gate.h"

int main(int argc, char** argv)
{
  ros::init(argc, argv, "show_RadarTargets");
  int status = 0;
  {
    ros::NodeHandle nh;
    ros::NodeHandle pnh("~");
    Area_Gate* gate = new Area_Gate(nh, pnh);
    status = gate->exit_status;
  }
  return status;
}
