// Per-frame work of the node.
#include "area_gate/area_gate.h"

void Area_Gate::callback(const radar_msgs::RadarTarget::ConstPtr&, const radar_msgs::ChassisMsg::ConstPtr&) {}
