// Writing one bag's report files.
#include "radar_report/report_files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "radar_summary/drive_summary.h"

namespace radar_report
{
const char kVerdictCsvHeader[] = "stamp,seq,kept,area_x,max_x,min_x,window_kept,pass";

namespace
{
std::string stampText(const ros::Time& t)
{
  std::ostringstream s;
  s << t.sec << "." << std::setw(9) << std::setfill('0') << t.nsec;
  return s.str();
}

// Creates `dir` and its parents; true when it exists afterwards.
bool makeDirs(const std::string& dir)
{
  for (size_t pos = 1; pos != std::string::npos;)
  {
    pos = dir.find('/', pos + 1);
    const std::string part = dir.substr(0, pos);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
      return false;
  }
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

void writeVerdictCsv(std::ostream& out, const RadarRun& run)
{
  out << kVerdictCsvHeader << "\n";
  for (const radar_check_msgs::Verdict& v : run.verdicts)
    out << stampText(v.header.stamp) << "," << v.seq << "," << v.kept << "," << v.area_x << "," << v.max_x << ","
        << v.min_x << "," << v.window_kept << "," << (v.passed ? 1 : 0) << "\n";
}

void writeMountingCheck(std::ostream& out, const BagReport& report)
{
  out << "Mounting check: pairing offset (radar stamp - chassis stamp) and the kept targets' offsets from the\n"
         "check area's centre and from the expected radial speed (a steady offset points at the mounting)\n";
  out << std::left << std::setw(16) << "radar" << std::right << std::setw(8) << "frames" << std::setw(14)
      << "pair med ms" << std::setw(14) << "pair max ms" << std::setw(8) << "kept" << std::setw(10) << "dx m"
      << std::setw(10) << "dy m" << std::setw(10) << "dv m/s"
      << "\n";
  for (const RadarRun& run : report.radars)
  {
    const Spread pairing = spreadOf(run.pairing_offsets);
    out << std::left << std::setw(16) << ("Radar_point_" + run.radar_num) << std::right << std::setw(8)
        << run.verdicts.size() << std::fixed << std::setprecision(2) << std::setw(14) << pairing.median * 1e3
        << std::setw(14) << pairing.largest * 1e3 << std::setw(8) << run.kept_dx.size();
    if (run.kept_dx.empty())
      out << std::setw(10) << "-" << std::setw(10) << "-" << std::setw(10) << "-";
    else
      out << std::setprecision(3) << std::setw(10) << spreadOf(run.kept_dx).median << std::setw(10)
          << spreadOf(run.kept_dy).median << std::setw(10) << spreadOf(run.kept_dv).median;
    out << std::defaultfloat << "\n";
  }
}

void writeSummary(std::ostream& out, const BagReport& report)
{
  std::vector<std::string> topics;
  for (const RadarRun& run : report.radars)
    topics.push_back("Radar_point_" + run.radar_num);
  radar_summary::DriveSummary summary(topics);
  for (const RadarRun& run : report.radars)
    for (const radar_check_msgs::Verdict& v : run.verdicts)
      summary.add(v);
  for (const radar_check_msgs::SimTruth& t : report.truth)
    summary.addTruth(t);
  out << summary.table() << "\n";
  writeMountingCheck(out, report);
}

int runProgram(const std::string& program, const std::vector<std::string>& args)
{
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0)
    return -1;
  if (pid == 0)
  {
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string writeReportFiles(const BagReport& report, const std::string& dir, const std::string& title,
                             const std::string& plot_script)
{
  if (!makeDirs(dir))
    return "cannot create the folder " + dir + ": " + std::strerror(errno);
  std::vector<std::string> plot_args = {plot_script, "--title", title, "--out", dir + "/report.png"};
  for (const RadarRun& run : report.radars)
  {
    const std::string path = dir + "/verdicts_" + run.radar_num + ".csv";
    std::ofstream csv(path);
    writeVerdictCsv(csv, run);
    if (!csv.flush())
      return "cannot write " + path;
    plot_args.insert(plot_args.end(), {"--panel", "Radar_point_" + run.radar_num, path});
  }

  const std::string summary_path = dir + "/summary.txt";
  std::ofstream summary(summary_path);
  writeSummary(summary, report);
  if (!summary.flush())
    return "cannot write " + summary_path;

  if (runProgram("/usr/bin/python3", plot_args) != 0)
    return "the plot " + dir + "/report.png could not be drawn (" + plot_script + " failed)";
  return "";
}
}  // namespace radar_report
