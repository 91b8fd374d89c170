// Process entry of drive_history: stores finished report folders in the
// history's database and answers from it (trend, regressions, page, list).
#include <boost/program_options.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <radar_names/topics.h>

#include "radar_history/history.h"
#include "radar_history/history_output.h"
#include "radar_history/report_folder.h"

namespace po = boost::program_options;
using namespace radar_history;

namespace
{
const char kUsage[] =
    "usage: drive_history --db URL VERB [options]\n"
    "  URL: sqlite:///PATH, PATH.db, PATH.sqlite or postgresql://[user@]host/dbname (a libpq URI)\n"
    "  store [--vehicle NAME] FOLDER...   store finished drive_report folders (their bags must be readable)\n"
    "  trend [--vehicle NAME] [--radar N] [--since YYYY-MM-DD] [--until YYYY-MM-DD]\n"
    "                                     CSV: one row per drive and radar, oldest first\n"
    "  regressions [--vehicle NAME] [--yaw-limit DEG] [--ratio-drop R]\n"
    "                                     CSV: the radars that got worse across their drives\n"
    "  page --out FILE.html [--vehicle NAME]  the trends and regressions as a page\n"
    "  list [--vehicle NAME]              CSV: every record held\n";

struct UsageError : std::runtime_error
{
  using std::runtime_error::runtime_error;
};

// The radar option: a number (3) or the roll-up's name (Radar_point_3).
std::string radarName(const std::string& radar)
{
  if (radar.empty() || radar.rfind(radar_names::kRadarPrefix, 0) == 0)
    return radar;
  if (radar.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("--radar " + radar + ": not a radar number");
  return radar_names::radarTopic(radar);
}

void checkDate(const std::string& option, const std::string& date)
{
  const bool ok = date.empty() || (date.size() == 10 && date[4] == '-' && date[7] == '-' &&
                                   date.find_first_not_of("0123456789-") == std::string::npos);
  if (!ok)
    throw UsageError(option + " " + date + ": not a date YYYY-MM-DD");
}

po::variables_map parseVerb(const po::options_description& options, const std::vector<std::string>& args,
                            const po::positional_options_description* positional = nullptr)
{
  po::variables_map vm;
  po::command_line_parser parser(args);
  parser.options(options);
  if (positional)
    parser.positional(*positional);
  else
    parser.positional(po::positional_options_description());
  po::store(parser.run(), vm);
  po::notify(vm);
  return vm;
}

int store(const std::string& db, const std::vector<std::string>& args)
{
  std::string vehicle;
  std::vector<std::string> folders;
  po::options_description o;
  o.add_options()("vehicle", po::value(&vehicle))("folder", po::value(&folders));
  po::positional_options_description p;
  p.add("folder", -1);
  parseVerb(o, args, &p);
  if (folders.empty())
    throw UsageError("store: no report folder given");
  History history(db);
  int status = 0;
  for (const std::string& folder : folders)
    try
    {
      const BagRecord record = readReportFolder(folder, vehicle);
      const bool replaced = history.store(record);
      std::cerr << "drive_history: " << (replaced ? "replaced " : "stored ") << folder << " (" << record.vehicle << ", "
                << record.bag_path << (record.setup.what_if ? ", what-if" : "") << ")\n";
    }
    catch (const HistoryError& e)
    {
      std::cerr << "drive_history: " << folder << ": " << e.what() << "\n";
      status = 1;
    }
  return status;
}

int run(int argc, char** argv)
{
  std::string db, verb;
  std::vector<std::string> rest;
  po::options_description global;
  global.add_options()("help,h", "")("db", po::value(&db))("verb", po::value(&verb))(
      "args", po::value<std::vector<std::string>>());
  po::positional_options_description positional;
  positional.add("verb", 1).add("args", -1);
  po::variables_map vm;
  const po::parsed_options parsed =
      po::command_line_parser(argc, argv).options(global).positional(positional).allow_unregistered().run();
  po::store(parsed, vm);
  po::notify(vm);
  if (vm.count("help"))
  {
    std::cout << kUsage;
    return 0;
  }
  rest = po::collect_unrecognized(parsed.options, po::include_positional);
  if (!rest.empty() && rest.front() == verb)
    rest.erase(rest.begin());
  if (db.empty())
    throw UsageError("no --db URL given");
  if (verb == "store")
    return store(db, rest);

  std::string vehicle, radar, since, until, out;
  RegressionLimits limits;
  po::options_description o;
  o.add_options()("vehicle", po::value(&vehicle));
  if (verb == "trend")
    o.add_options()("radar", po::value(&radar))("since", po::value(&since))("until", po::value(&until));
  else if (verb == "regressions")
    o.add_options()("yaw-limit", po::value(&limits.yaw_limit_deg))("ratio-drop", po::value(&limits.ratio_drop));
  else if (verb == "page")
    o.add_options()("out", po::value(&out));
  else if (verb != "list")
    throw UsageError(verb.empty() ? "no verb given" : "unknown verb " + verb);
  parseVerb(o, rest);
  checkDate("--since", since);
  checkDate("--until", until);
  if (verb == "page" && out.empty())
    throw UsageError("page: no --out FILE.html given");
  const std::string radar_name = radarName(radar);

  const History history(db, Missing::refuse);
  if (verb == "trend")
    writeTrendCsv(std::cout, history.trend({vehicle, radar_name, since, until}));
  else if (verb == "regressions")
    writeRegressionsCsv(std::cout, history.regressions(vehicle, limits));
  else if (verb == "list")
    writeListCsv(std::cout, history.drives(vehicle));
  else
  {
    TrendFilter filter;
    filter.vehicle = vehicle;
    const std::vector<TrendRow> rows = history.trend(filter);
    const std::string dir = std::filesystem::absolute(out).parent_path().string();
    std::ofstream page(out, std::ios::binary);
    if (!(page << historyPage(rows, findRegressions(rows, limits), dir)) || !page.flush())
    {
      std::cerr << "drive_history: cannot write " << out << "\n";
      return 1;
    }
  }
  return std::cout.flush() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv)
{
  try
  {
    return run(argc, argv);
  }
  catch (const HistoryError& e)
  {
    std::cerr << "drive_history: " << e.what() << "\n";
    return 1;
  }
  catch (const UsageError& e)
  {
    std::cerr << "drive_history: " << e.what() << "\n" << kUsage;
    return 2;
  }
  catch (const po::error& e)
  {
    std::cerr << "drive_history: " << e.what() << "\n" << kUsage;
    return 2;
  }
}
