// The one reader of radar numbers and radar lists: the gate's radar_num, the
// ~radars parameter of the simulator and the drive programs, drive_report's
// --radars. Radars are numbered 0 to 5.
#ifndef RADAR_NAMES_RADAR_LIST_H
#define RADAR_NAMES_RADAR_LIST_H

#include <string>
#include <vector>

#include <xmlrpcpp/XmlRpcValue.h>

#include "radar_names/radar_number.h"

namespace radar_names
{
// A radar number as text: decimal digits only, leading zeros allowed, of value
// 0 to 5 ("3", "03", "0"; not " 3", "-1", "0009", "").
bool isRadarIndex(const std::string& text);

// Why a radar list was refused.
enum class RadarListProblem
{
  kNone,
  kNoRadar,     // the text is empty
  kEmptyItem,   // an item between commas is empty or blank ("0,,1", "0,1,")
  kNotANumber,  // an item is not decimal digits ("front", "-1", "1a")
  kOutOfRange,  // an item is a number above 5; `radar` holds it
  kTwice,       // a radar given twice; `radar` holds it
};

struct RadarListResult
{
  RadarListProblem problem = RadarListProblem::kNone;
  std::string item;  // the refused item as written, blanks included
  long radar = -1;   // its number, for kOutOfRange and kTwice
  bool ok() const { return problem == RadarListProblem::kNone; }
};

// Reads a comma-separated list such as "0,1,2" into `radars`, in the order
// given. Blanks (spaces, tabs) around an item are ignored; each item is a
// radar number as isRadarIndex reads it; no radar twice. Stops at the first
// refused item and says why; the caller words the message.
RadarListResult parseRadarList(const std::string& text, std::vector<int>& radars);

// The ~radars parameter: an integer, a list of integers, a string read by
// parseRadarList or "all" (0 to 5, as demo.launch reads radars:=all). False, with the reason in `error`, for anything else, a
// number outside 0 to 5 or a number given twice.
bool parseRadars(const XmlRpc::XmlRpcValue& value, std::vector<int>& radars, std::string& error);
}  // namespace radar_names

#endif  // RADAR_NAMES_RADAR_LIST_H
