// The verdict line that the gate prints for each radar frame, made from the
// frame's verdict message.
#ifndef AREA_GATE_VERDICT_LINE_H
#define AREA_GATE_VERDICT_LINE_H

#include <string>

#include <radar_check_msgs/Verdict.h>

// "<radar_topic>,<seq>,<kept>,<area_x>,<max_x>,<min_x>,pass|fail", without a
// line end; the floats as an output stream writes a float by default (six
// significant digits, e.g. 29.3333, -999, 1.23457e+06).
std::string verdictLine(const radar_check_msgs::Verdict& verdict);
// The same line into `line`, whose storage is reused.
void writeVerdictLine(const radar_check_msgs::Verdict& verdict, std::string& line);

#endif  // AREA_GATE_VERDICT_LINE_H
