// The printed verdict line of one radar frame.
#include "area_gate/verdict_line.h"

#include <cstdio>

std::string verdictLine(const radar_check_msgs::Verdict& verdict)
{
  std::string line;
  writeVerdictLine(verdict, line);
  return line;
}

void writeVerdictLine(const radar_check_msgs::Verdict& verdict, std::string& line)
{
  // "%g" of the float widened to double is what an output stream writes for
  // a float by default; formatted here without a stream, which costs a
  // multiple of this on every frame.
  char numbers[128];
  const int n = std::snprintf(numbers, sizeof numbers, ",%u,%u,%g,%g,%g,%s", static_cast<unsigned>(verdict.seq),
                              static_cast<unsigned>(verdict.kept), static_cast<double>(verdict.area_x),
                              static_cast<double>(verdict.max_x), static_cast<double>(verdict.min_x),
                              verdict.passed ? "pass" : "fail");
  line.reserve(verdict.radar_topic.size() + static_cast<size_t>(n));
  line.assign(verdict.radar_topic);
  line.append(numbers, static_cast<size_t>(n));
}
