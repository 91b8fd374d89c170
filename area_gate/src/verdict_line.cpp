// The printed verdict line of one radar frame.
#include "area_gate/verdict_line.h"

#include <sstream>

std::string verdictLine(const radar_check_msgs::Verdict& verdict)
{
  std::ostringstream line;
  line << verdict.radar_topic << "," << verdict.seq << "," << verdict.kept << "," << verdict.area_x << ","
       << verdict.max_x << "," << verdict.min_x << "," << (verdict.passed ? "pass" : "fail");
  return line.str();
}
