// The radars a node serves, read from a parameter value: one number, a list
// of numbers, a comma-separated string such as "0,1,2" (also in brackets, as
// a list typed on a command line arrives), or "all".
#ifndef RADAR_SUMMARY_RADAR_LIST_H
#define RADAR_SUMMARY_RADAR_LIST_H

#include <string>
#include <vector>

#include <xmlrpcpp/XmlRpcValue.h>

namespace radar_summary
{
// Radar numbers run from 0 to kRadarCount - 1.
const int kRadarCount = 6;

// Fills `radars` in the order given ("all": 0 to 5) and returns true; on a
// value of another type, a number outside 0 to 5, a number given twice or an
// empty list, returns false and says why in `error`.
bool readRadarList(const XmlRpc::XmlRpcValue& value, std::vector<int>& radars, std::string& error);
}  // namespace radar_summary

#endif  // RADAR_SUMMARY_RADAR_LIST_H
