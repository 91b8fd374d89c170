// Parsing of drive_report's command line.
#include "radar_report/options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <boost/program_options.hpp>
#include <radar_names/radar_list.h>

namespace radar_report
{
namespace
{
// The pass distance's default as the usage writes it.
std::string defaultPassDistance()
{
  // Built from the constant, so the usage text follows when the constant changes.
  std::ostringstream text;
  text << radar_summary::kPassDistanceM;
  return text.str();
}
}  // namespace

// Put together during static initialisation because of the computed distance, so no static
// initialiser in another source file may rely on it. The options a parent passes to its workers
// are accepted by the parser but not listed here.
const std::string kUsage =
    "usage: drive_report [--params FILE.yaml] [--calib FILE] [--sensors FILE.yaml] [--radars 0,1,...]\n"
    "                    [--pass-distance M] [--jobs N] [--out DIR] [--lines] [--resume]\n"
    "                    [--write-calib FILE] [--folder-per-bag] [--db URL [--vehicle NAME]] BAG...\n"
    "       drive_report --rollup [--out DIR]\n"
    "       drive_report --plan [--folder-per-bag] [--out DIR] BAG...\n"
    "  --params FILE.yaml  the gate's private parameters, as `rosparam dump FILE /show_RadarTargets` writes\n"
    "                      them; absent ones keep the gate's defaults\n"
    "  --calib FILE        the radars' calibration file (default: calib_file_path of the parameters, else\n"
    "                      area_gate's example calibration)\n"
    "  --radars 0,1,...    the radars to check, or all (default: every Radar_point_<n> topic of the bag)\n"
    "  --jobs N            bags processed at once, each in a process of its own (default 1)\n"
    "  --out DIR           where the reports go, a folder per bag when there are several, with rollup.csv\n"
    "                      and index.html beside them (default .)\n"
    "  --sensors FILE.yaml each radar's field of view (degrees) and range (m), which decide whether it\n"
    "                      should see the object (default 120 and 150 for every radar)\n"
    "  --pass-distance M   a pass of the object starts when it comes this near ahead and ends when it is\n"
    "                      this far again (default " +
    defaultPassDistance() +
    ")\n"
    "  --lines             print every verdict line and each bag's summary on standard output\n"
    "  --resume            skip the bags whose report folder is complete\n"
    "  --write-calib FILE  write the calibration file with the drive's estimated mountings (yaw, pitch and\n"
    "                      position where observable) to FILE; every other line stays; one bag only\n"
    "  --rollup            with no bag: write rollup.csv and index.html of the complete bag folders in --out\n"
    "  --folder-per-bag    a folder of its own in --out for every bag, also for a single one\n"
    "  --plan              process no bag: print a line per bag, its state (todo, done, changed: the bag\n"
    "                      changed since its report, other: its folder holds another bag's report), its\n"
    "                      report folder in --out and the bag, separated by tabs\n"
    "  --db URL            store each bag's complete report in this history database: sqlite:///PATH (or a\n"
    "                      path ending .db or .sqlite) or postgresql://... (see drive_history)\n"
    "  --vehicle NAME      the vehicle the bags were driven with (default: the name recorded in each\n"
    "                      bag's set-up); with --db only\n";

namespace
{
// A whole decimal integer in [low, high], or false.
bool parseInt(const std::string& text, long low, long high, long& value)
{
  // Digits only, so signs, spaces and hexadecimal are refused. Nine characters at most keep strtol
  // from overflowing even a 32-bit long, as 999999999 is below 2147483647; leading zeros count
  // towards the nine.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
    return false;
  // `value` is written even when the range check then fails, so callers use it only after true.
  value = std::strtol(text.c_str(), nullptr, 10);
  return value >= low && value <= high;
}

// "all" (every radar topic of the bag, as without --radars) or a list read
// by radar_names' reader.
std::string parseRadars(const std::string& text, std::vector<int>& radars)
{
  // Cleared first, so a repeated --radars replaces the earlier list. An empty list stands for all
  // radars, which is why "all" returns here and workerArguments omits the option for it.
  radars.clear();
  if (text == "all")
    return "";
  const radar_names::RadarListResult r = radar_names::parseRadarList(text, radars);
  switch (r.problem)
  {
    case radar_names::RadarListProblem::kNone:
      return "";
    case radar_names::RadarListProblem::kNotANumber:
    case radar_names::RadarListProblem::kOutOfRange:
      return "--radars: \"" + r.item + "\" is not a radar number from 0 to 5";
    case radar_names::RadarListProblem::kTwice:
      return "--radars: radar " + r.item + " is named twice";
    case radar_names::RadarListProblem::kNoRadar:
    case radar_names::RadarListProblem::kEmptyItem:
      // These two cases have no item worth quoting, so they share the general message below.
      break;
  }
  return "--radars: expected a comma-separated list such as 0,1,2";
}

// Takes the value of the option `name` (as written, "--params") into
// `options`; an empty string, else the reason it is refused.
std::string takeValue(const std::string& name, const std::string& value, ReportOptions& options)
{
  // Also catches an option that reached parseArguments without a value, since that is passed on as
  // an empty string.
  if (value.empty())
    return name + " needs a value";
  long n = 0;
  if (name == "--params")
    options.params_file = value;
  else if (name == "--calib")
    options.calib_file = value;
  else if (name == "--out")
    options.out_dir = value;
  else if (name == "--sensors")
    options.sensors_file = value;
  else if (name == "--write-calib")
    options.write_calib = value;
  else if (name == "--default-calib")
    options.default_calib = value;
  else if (name == "--db")
    options.db = value;
  else if (name == "--vehicle")
    options.vehicle = value;
  else if (name == "--report-folder")
    options.report_folder = value;
  else if (name == "--pass-distance")
  {
    char* end = nullptr;
    options.pass_distance = std::strtod(value.c_str(), &end);
    // `*end` refuses trailing text such as "5m" and input that is no number at all. strtod also
    // accepts "inf" and "nan", which isfinite turns away; 0 and negative distances fail the last
    // test.
    if (*end || !std::isfinite(options.pass_distance) || options.pass_distance <= 0)
      return "--pass-distance: \"" + value + "\" is not a distance in metres above 0";
  }
  else if (name == "--radars")
    return parseRadars(value, options.radars);
  else if (name == "--jobs")
  {
    if (!parseInt(value, 1, 1024, n))
      return "--jobs: \"" + value + "\" is not a number of processes from 1 to 1024";
    options.jobs = static_cast<int>(n);
  }
  else
  {
    // Reached by --worker-fd alone, the one value option without a branch above. A new value
    // option in parseArguments needs its own branch before this one, or its value would be read as
    // a descriptor.
    if (!parseInt(value, 0, 1 << 20, n))
      return "--worker-fd: \"" + value + "\" is not a file descriptor";
    options.worker_fd = static_cast<int>(n);
  }
  return "";
}
}  // namespace

// Boost only splits the words into options; the loop below stores them itself, so order and
// repeats are handled here. Returns an empty string on success and for help, else the first reason
// for a refusal.
std::string parseArguments(const std::vector<std::string>& args, ReportOptions& options)
{
  namespace po = boost::program_options;
  // Starts from the defaults, so nothing of an earlier use of `options` remains. The flag table
  // below points into this object.
  options = ReportOptions();
  const std::pair<const char*, bool*> flags[] = {
      {"lines", &options.lines},
      {"resume", &options.resume},
      {"rollup", &options.rollup_only},
      {"plan", &options.plan},
      {"folder-per-bag", &options.folder_per_bag},
  };
  po::options_description known;
  known.add_options()("help,h", "");
  for (const auto& f : flags)
    known.add_options()(f.first, "");
  // --worker-fd, --default-calib and --report-folder: a parent
  // drive_report's to its workers.
  for (const char* name : {"params", "calib", "radars", "jobs", "out", "sensors", "pass-distance", "write-calib", "db",
                           "vehicle", "worker-fd", "default-calib", "report-folder"})
    known.add_options()(name, po::value<std::string>());
  known.add_options()("bag", po::value<std::vector<std::string>>());
  po::positional_options_description bags;
  // -1 sets no limit: all words that are not options become values of "bag".
  bags.add("bag", -1);
  // parsed_options has no default constructor, and the loop after the try block needs the result,
  // so it is built here and assigned inside.
  po::parsed_options parsed(&known);
  try
  {
    // No abbreviations: --par is no --params.
    parsed = po::command_line_parser(args)
                 .options(known)
                 .positional(bags)
                 .style(po::command_line_style::default_style & ~po::command_line_style::allow_guessing)
                 .run();
  }
  catch (const po::unknown_option& e)
  {
    // unknown_option derives from error_with_option_name, and that from error, so the handlers go
    // from the narrowest to the widest. In another order a mistyped option would be reported as
    // one that needs a value.
    return "unknown option " + e.get_option_name();
  }
  catch (const po::error_with_option_name& e)
  {
    return e.get_option_name() + " needs a value";
  }
  catch (const po::error& e)
  {
    return e.what();
  }
  // In the order given; an option given again takes the later value.
  for (const po::option& o : parsed.options)
  {
    if (o.string_key == "bag")
    {
      options.bags.insert(options.bags.end(), o.value.begin(), o.value.end());
      continue;
    }
    if (o.string_key == "help")
    {
      // Ends the reading at once: "--help --jobs 0" shows the usage, while "--jobs 0 --help" is
      // refused for its jobs before help is seen.
      options.help = true;
      return "";
    }
    // A flag only sets its bool through the table; any other key left at this point takes a value.
    const auto flag = std::find_if(std::begin(flags), std::end(flags),
                                   [&](const std::pair<const char*, bool*>& f) { return o.string_key == f.first; });
    if (flag != std::end(flags))
    {
      *flag->second = true;
      continue;
    }
    const std::string error = takeValue("--" + o.string_key, o.value.empty() ? "" : o.value.front(), options);
    if (!error.empty())
      return error;
  }
  // The checks between options wait until all are read, so their order on the command line does
  // not matter.
  if (!options.vehicle.empty() && options.db.empty())
    return "--vehicle names the vehicle stored with --db, which is not given";
  // Returns before the checks below, which would otherwise refuse a rollup for having no bag.
  if (options.rollup_only)
    return options.bags.empty() ? "" : "--rollup takes no bag";
  if (options.bags.empty())
    return "no bag given";
  if (options.worker_fd >= 0 && options.bags.size() != 1)
    return "--worker-fd serves exactly one bag";
  if (!options.write_calib.empty() && options.bags.size() != 1)
    return "--write-calib takes exactly one bag (the estimates of one drive)";
  return "";
}

// The counterpart of parseArguments: the worker reads this list back with it. Options that are
// empty are left out because takeValue refuses an empty value; for the same reason `out_dir` and
// `report_folder` must not be empty. The choices about several bags, such as --jobs, --resume and
// --folder-per-bag, are not passed on.
std::vector<std::string> workerArguments(const ReportOptions& options, const std::string& bag,
                                         const std::string& out_dir, const std::string& report_folder, int fd)
{
  std::vector<std::string> args;
  if (!options.params_file.empty())
    args.insert(args.end(), {"--params", options.params_file});
  if (!options.calib_file.empty())
    args.insert(args.end(), {"--calib", options.calib_file});
  if (!options.sensors_file.empty())
    args.insert(args.end(), {"--sensors", options.sensors_file});
  std::ostringstream distance;
  // 17 significant digits bring back the same double: 0.1 is written 0.10000000000000001 and reads
  // back unchanged, so a worker uses exactly the parent's distance.
  distance.precision(17);
  distance << options.pass_distance;
  args.insert(args.end(), {"--pass-distance", distance.str()});
  if (options.lines)
    args.push_back("--lines");
  if (!options.default_calib.empty())
    args.insert(args.end(), {"--default-calib", options.default_calib});
  if (!options.radars.empty())
  {
    std::string list;
    // The comma goes before every number but the first: 0, 2 and 5 become "0,2,5", the form
    // parseRadars reads.
    for (int r : options.radars)
      list += (list.empty() ? "" : ",") + std::to_string(r);
    args.insert(args.end(), {"--radars", list});
  }
  if (!options.write_calib.empty())
    args.insert(args.end(), {"--write-calib", options.write_calib});
  if (!options.db.empty())
    args.insert(args.end(), {"--db", options.db});
  if (!options.vehicle.empty())
    args.insert(args.end(), {"--vehicle", options.vehicle});
  // "--" ends the options, so a bag whose name starts with a dash is still read as a bag. It has
  // to stay right before the bag, after all options.
  args.insert(args.end(),
              {"--out", out_dir, "--report-folder", report_folder, "--worker-fd", std::to_string(fd), "--", bag});
  return args;
}
}  // namespace radar_report
