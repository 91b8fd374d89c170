// radar_list: the workspace's reader of radar lists for scripts and launch
// files. `radar_list LIST` prints the radars of LIST ("all", or a
// comma-separated list such as 0,2) as a plain comma-separated list without a
// line end (a launch file's parameter value, a shell's $(...)) and exits 0; a list that names anything but distinct radars 0 to 5 is named on
// standard error with the reason, exit status 2.
#include <iostream>
#include <string>
#include <vector>

#include "radar_names/radar_list.h"

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::cerr << "usage: radar_list LIST  (all, or a comma-separated list of radars 0 to 5 such as 0,2)\n";
    return 2;
  }
  const std::string list = argv[1];
  std::vector<int> radars;
  std::string error;
  if (!radar_names::parseRadars(XmlRpc::XmlRpcValue(list), radars, error))
  {
    std::cerr << "radars:=" << list << " names no distinct radars 0 to " << radar_names::kMaxRadar
              << " (a list such as 0,2, or all): " << error << "\n";
    return 2;
  }
  for (size_t i = 0; i < radars.size(); ++i)
    std::cout << (i == 0 ? "" : ",") << radars[i];
  return 0;
}
