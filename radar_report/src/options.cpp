// Parsing of drive_report's command line.
#include "radar_report/options.h"

#include <cstdlib>
#include <sstream>

namespace radar_report
{
const char kUsage[] =
    "usage: drive_report [--params FILE.yaml] [--calib FILE] [--radars 0,1,...] [--jobs N] [--out DIR] BAG...\n"
    "  --params FILE.yaml  the gate's private parameters, as `rosparam dump FILE /show_RadarTargets` writes\n"
    "                      them; absent ones keep the gate's defaults\n"
    "  --calib FILE        the radars' calibration file (default: calib_file_path of the parameters, else\n"
    "                      area_gate's example calibration)\n"
    "  --radars 0,1,...    the radars to check (default: every Radar_point_<n> topic of the bag)\n"
    "  --jobs N            bags processed at once, each in a process of its own (default 1)\n"
    "  --out DIR           where the reports go, a folder per bag when there are several (default .)\n";

namespace
{
// A whole decimal integer in [low, high], or false.
bool parseInt(const std::string& text, long low, long high, long& value)
{
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
    return false;
  value = std::strtol(text.c_str(), nullptr, 10);
  return value >= low && value <= high;
}

std::string parseRadars(const std::string& text, std::vector<int>& radars)
{
  radars.clear();
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ','))
  {
    long n = 0;
    if (!parseInt(item, 0, 5, n))
      return "--radars: \"" + item + "\" is not a radar number from 0 to 5";
    for (int r : radars)
      if (r == n)
        return "--radars: radar " + item + " is named twice";
    radars.push_back(static_cast<int>(n));
  }
  if (radars.empty() || text.back() == ',')
    return "--radars: expected a comma-separated list such as 0,1,2";
  return "";
}
}  // namespace

std::string parseArguments(const std::vector<std::string>& args, ReportOptions& options)
{
  options = ReportOptions();
  bool only_bags = false;
  for (size_t i = 0; i < args.size(); ++i)
  {
    std::string arg = args[i];
    if (only_bags || arg.empty() || arg[0] != '-' || arg == "-")
    {
      options.bags.push_back(arg);
      continue;
    }
    if (arg == "--")
    {
      only_bags = true;
      continue;
    }
    if (arg == "-h" || arg == "--help")
    {
      options.help = true;
      return "";
    }
    // --name=value or --name value
    std::string value;
    bool has_value = false;
    const size_t eq = arg.find('=');
    if (eq != std::string::npos)
    {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_value = true;
    }
    if (arg != "--params" && arg != "--calib" && arg != "--radars" && arg != "--jobs" && arg != "--out" &&
        arg != "--worker-fd")
      return "unknown option " + arg;
    if (!has_value)
    {
      if (i + 1 >= args.size())
        return arg + " needs a value";
      value = args[++i];
    }
    if (value.empty())
      return arg + " needs a value";

    long n = 0;
    if (arg == "--params")
      options.params_file = value;
    else if (arg == "--calib")
      options.calib_file = value;
    else if (arg == "--out")
      options.out_dir = value;
    else if (arg == "--radars")
    {
      const std::string error = parseRadars(value, options.radars);
      if (!error.empty())
        return error;
    }
    else if (arg == "--jobs")
    {
      if (!parseInt(value, 1, 1024, n))
        return "--jobs: \"" + value + "\" is not a number of processes from 1 to 1024";
      options.jobs = static_cast<int>(n);
    }
    else
    {
      if (!parseInt(value, 0, 1 << 20, n))
        return "--worker-fd: \"" + value + "\" is not a file descriptor";
      options.worker_fd = static_cast<int>(n);
    }
  }
  if (options.bags.empty())
    return "no bag given";
  if (options.worker_fd >= 0 && options.bags.size() != 1)
    return "--worker-fd serves exactly one bag";
  return "";
}

std::vector<std::string> workerArguments(const ReportOptions& options, const std::string& bag,
                                         const std::string& out_dir, int fd)
{
  std::vector<std::string> args;
  if (!options.params_file.empty())
    args.insert(args.end(), {"--params", options.params_file});
  if (!options.calib_file.empty())
    args.insert(args.end(), {"--calib", options.calib_file});
  if (!options.radars.empty())
  {
    std::string list;
    for (int r : options.radars)
      list += (list.empty() ? "" : ",") + std::to_string(r);
    args.insert(args.end(), {"--radars", list});
  }
  args.insert(args.end(), {"--out", out_dir, "--worker-fd", std::to_string(fd), "--", bag});
  return args;
}
}  // namespace radar_report
