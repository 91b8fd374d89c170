// Writing one bag's report files.
#include "radar_report/report_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>

#include <radar_names/topics.h>

#include "radar_mounting/mounting_table.h"
#include "radar_report/on_threads.h"
#include "radar_report/report_mounting.h"
#include "radar_summary/drive_summary.h"

namespace radar_report
{
const char kVerdictCsvHeader[] = "stamp,seq,kept,area_x,max_x,min_x,window_kept,pass,chassis_stamp";
const char kPassesCsvHeader[] =
    "radar,pass,start_stamp,end_stamp,closest_m,frames,in_view,passed_frames,pass_ratio_in_view,nearest_pass_m,"
    "farthest_pass_m";
const char kResidualCsvHeader[] = "azimuth_deg,before,after";
const char kRollupCsvHeader[] =
    "bag,radar,passes,frames,in_view,pass_ratio_in_view,yaw_difference_deg,pitch_difference_deg,x_difference_m,"
    "y_difference_m";

namespace
{
template <typename Integer>
void appendInteger(std::string& out, Integer v)
{
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Seconds, ".", nine digits of nanoseconds.
void appendStamp(std::string& out, const ros::Time& t)
{
  appendInteger(out, t.sec);
  char text[16];
  char* end = std::to_chars(text, text + sizeof text, t.nsec).ptr;
  out += '.';
  out.append(9 - std::min<size_t>(9, end - text), '0');
  out.append(text, end);
}

std::string stampText(const ros::Time& t)
{
  std::string text;
  appendStamp(text, t);
  return text;
}

std::string fixed(double v, int decimals)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string orDash(const std::string& text) { return text.empty() ? "-" : text; }

std::string csvField(const std::string& text)
{
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string out = "\"";
  for (char c : text)
    out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The fields of the CSV records of `text`, quoted fields unquoted.
std::vector<std::vector<std::string>> csvRecords(const std::string& text)
{
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i)
  {
    const char c = text[i];
    if (quoted)
    {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        records.back().back() += text[++i];
      else if (c == '"')
        quoted = false;
      else
        records.back().back() += c;
    }
    else if (c == '"')
      quoted = true;
    else if (c == ',')
      records.back().emplace_back();
    else if (c == '\n')
      records.emplace_back(1);
    else if (c != '\r')
      records.back().back() += c;
  }
  if (records.back().size() == 1 && records.back()[0].empty())
    records.pop_back();
  return records;
}

const radar_summary::RadarRow* rowOf(const BagReport& report, const RadarRun& run)
{
  const auto it = report.summary.radars.find(radar_names::radarTopic(run.radar_num));
  return it == report.summary.radars.end() ? nullptr : &it->second;
}
}  // namespace

void appendNumber(std::string& out, double v)
{
  char text[32];
  if (!std::isfinite(v))
  {
    std::ostringstream s;
    s << v;
    out += s.str();
    return;
  }
  out.append(text, std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6).ptr);
}

void writeVerdictCsv(std::ostream& out, const RadarRun& run)
{
  std::string text = std::string(kVerdictCsvHeader) + "\n";
  for (const radar_check_msgs::Verdict& v : run.verdicts)
  {
    appendStamp(text, v.header.stamp);
    text += ',';
    appendInteger(text, v.seq);
    text += ',';
    appendInteger(text, v.kept);
    for (const float x : {v.area_x, v.max_x, v.min_x})
    {
      text += ',';
      appendNumber(text, x);
    }
    text += ',';
    appendInteger(text, v.window_kept);
    text += v.passed ? ",1," : ",0,";
    appendStamp(text, v.chassis_stamp);
    text += '\n';
  }
  out << text;
}

void writePassesCsv(std::ostream& out, const BagReport& report)
{
  out << kPassesCsvHeader << "\n";
  for (const RadarRun& run : report.radars)
  {
    const radar_summary::RadarRow* row = rowOf(report, run);
    if (!row)
      continue;
    for (const radar_summary::PassRow& p : row->passes)
      out << row->radar_topic << "," << p.number << "," << stampText(p.start_stamp) << "," << stampText(p.end_stamp)
          << "," << fixed(p.closest_m, 3) << "," << p.frames << "," << p.in_view << "," << p.passed << ","
          << (p.in_view ? fixed(p.passRatioInView(), 4) : "") << "," << (p.passed ? fixed(p.nearest_pass_x, 3) : "")
          << "," << (p.passed ? fixed(p.farthest_pass_x, 3) : "") << "\n";
  }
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
    out << std::left << std::setw(16) << radar_names::radarTopic(run.radar_num) << std::right << std::setw(8)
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

void writeSummary(std::ostream& out, const BagReport& report, const std::string& bag)
{
  out << report.summary.table("Drive summary of " + bag) << "\n";
  writeMountingCheck(out, report);
  out << "\n" << radar_mounting::mountingTable(mountingEstimates(report));
  out << "\n";
  writeFrameCounts(out, report);
  for (const std::string& note : report.setup_notes)
    out << "Set-up: " << note << "\n";
}

void writeFrameCounts(std::ostream& out, const BagReport& report)
{
  out << "Frames: received, judged (a verdict each) and lost; lost by cause: far stamp, out of line (stamp),\n"
         "waiting room full, no sample within max_pair_offset, short arrays\n";
  const char* const heads[] = {"received", "judged", "lost", "far", "line", "room", "no pair", "short"};
  out << std::left << std::setw(16) << "radar" << std::right;
  for (const char* h : heads)
    out << std::setw(10) << h;
  out << "\n";
  for (const RadarRun& run : report.radars)
  {
    const FrameCounts& c = run.counts;
    out << std::left << std::setw(16) << radar_names::radarTopic(run.radar_num) << std::right;
    for (uint64_t n :
         {c.received, c.judged, c.lost(), c.far_stamp, c.out_of_line, c.waiting_room_full, c.no_sample, c.short_arrays})
      out << std::setw(10) << n;
    out << "\n";
  }
}

std::vector<RollupRow> rollupRows(const BagReport& report, const std::string& bag, const std::string& folder)
{
  std::vector<RollupRow> rows;
  for (const RadarRun& run : report.radars)
  {
    RollupRow r;
    r.bag = bag;
    r.folder = folder;
    r.radar = radar_names::radarTopic(run.radar_num);
    if (const radar_summary::RadarRow* row = rowOf(report, run))
    {
      r.passes = row->passes.size();
      r.frames = row->frames;
      r.in_view = row->modelled_in_view;
      r.pass_ratio_in_view = row->passRatioInView();
    }
    const radar_mounting::MountingEstimate& m = run.mounting_estimate;
    const auto difference = [](double v, int decimals) { return std::isfinite(v) ? fixed(v, decimals) : ""; };
    r.yaw_difference = difference(m.yawDifference(), 3);
    r.pitch_difference = difference(m.pitchDifference(), 3);
    r.x_difference = difference(m.xDifference(), 4);
    r.y_difference = difference(m.yDifference(), 4);
    rows.push_back(r);
  }
  return rows;
}

void writeRollupCsv(std::ostream& out, const std::vector<RollupRow>& rows)
{
  out << kRollupCsvHeader << "\n";
  for (const RollupRow& r : rows)
    out << csvField(r.bag) << "," << r.radar << "," << r.passes << "," << r.frames << "," << r.in_view << ","
        << (r.in_view ? fixed(r.pass_ratio_in_view, 4) : "") << "," << r.yaw_difference << "," << r.pitch_difference
        << "," << r.x_difference << "," << r.y_difference << "\n";
}

bool readRollupCsv(const std::string& text, const std::string& folder, std::vector<RollupRow>& rows)
{
  const std::vector<std::vector<std::string>> records = csvRecords(text);
  if (records.empty() || records[0].size() < 6 || records[0][0] != "bag")
    return false;
  for (size_t i = 1; i < records.size(); ++i)
  {
    const std::vector<std::string>& f = records[i];
    if (f.size() < 6)
      return false;
    RollupRow r;
    r.bag = f[0];
    r.folder = folder;
    r.radar = f[1];
    char* end = nullptr;
    r.passes = std::strtoull(f[2].c_str(), &end, 10);
    r.frames = std::strtoull(f[3].c_str(), &end, 10);
    r.in_view = std::strtoull(f[4].c_str(), &end, 10);
    r.pass_ratio_in_view = f[5].empty() ? 0 : std::strtod(f[5].c_str(), &end);
    if (f.size() >= 10)  // earlier roll-ups have no mounting differences
    {
      r.yaw_difference = f[6];
      r.pitch_difference = f[7];
      r.x_difference = f[8];
      r.y_difference = f[9];
    }
    rows.push_back(r);
  }
  return true;
}

std::string rollupTable(const std::vector<RollupRow>& rows)
{
  size_t bag_width = 3;
  for (const RollupRow& r : rows)
    bag_width = std::max(bag_width, r.bag.size());
  std::ostringstream s;
  s << "Roll-up\n"
    << std::left << std::setw(static_cast<int>(bag_width)) << "bag" << std::right << std::setw(15) << "radar"
    << std::setw(8) << "passes" << std::setw(8) << "frames" << std::setw(9) << "in_view" << std::setw(20)
    << "pass_ratio_in_view" << std::setw(10) << "yaw_diff" << std::setw(12) << "pitch_diff" << std::setw(9) << "x_diff"
    << std::setw(9) << "y_diff"
    << "\n";
  for (const RollupRow& r : rows)
    s << std::left << std::setw(static_cast<int>(bag_width)) << r.bag << std::right << std::setw(15) << r.radar
      << std::setw(8) << r.passes << std::setw(8) << r.frames << std::setw(9) << r.in_view << std::setw(20)
      << (r.in_view ? fixed(r.pass_ratio_in_view, 3) : "-") << std::setw(10) << orDash(r.yaw_difference)
      << std::setw(12) << orDash(r.pitch_difference) << std::setw(9) << orDash(r.x_difference) << std::setw(9)
      << orDash(r.y_difference) << "\n";
  return s.str();
}

std::string writeMountingFiles(const BagReport& report, const std::string& dir)
{
  const std::string csv_path = dir + "/mounting.csv";
  std::ofstream csv(csv_path);
  radar_mounting::writeMountingCsv(csv, mountingEstimates(report));
  if (!csv.flush())
    return "cannot write " + csv_path;
  // Each radar's residuals on a thread of its own.
  std::vector<std::string> errors(report.radars.size());
  onThreads(report.radars.size(),
            [&](size_t i)
            {
              const RadarRun& run = report.radars[i];
              std::string text = std::string(kResidualCsvHeader) + "\n";
              for (const radar_mounting::DopplerResidual& r : run.mounting_residuals)
              {
                appendNumber(text, r.azimuth_deg);
                text += ',';
                appendNumber(text, r.before);
                text += ',';
                appendNumber(text, r.after);
                text += '\n';
              }
              const std::string path = dir + "/mounting_residuals_" + run.radar_num + ".csv";
              std::ofstream out(path);
              out << text;
              if (!out.flush())
                errors[i] = "cannot write " + path;
            });
  for (const std::string& error : errors)
    if (!error.empty())
      return error;
  return "";
}

std::string writeCorrectedCalibration(const BagReport& report, const std::string& calib_file,
                                      const std::string& out_file)
{
  std::ifstream in(calib_file);
  if (!in)
    return "cannot read the calibration file " + calib_file;
  std::ostringstream text;
  text << in.rdbuf();
  const std::string temp = out_file + ".tmp";
  {
    std::ofstream out(temp);
    out << radar_mounting::correctedCalibration(text.str(), mountingEstimates(report));
    if (!out.flush())
    {
      std::remove(temp.c_str());
      return "cannot write " + temp;
    }
  }
  if (std::rename(temp.c_str(), out_file.c_str()) != 0)
  {
    const std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    return "cannot write " + out_file + ": " + reason;
  }
  return "";
}
std::string writeFileAtomically(const std::string& path, const std::string& text)
{
  const std::string temporary = path + ".partial-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out.flush())
    {
      ::unlink(temporary.c_str());
      return "cannot write " + path;
    }
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0)
  {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    return "cannot write " + path + ": " + reason;
  }
  return "";
}

std::string writeReportFiles(const BagReport& report, const std::string& dir, const GateSetup& setup,
                             const PageSetup& page, const std::string& folder)
{
  std::error_code error_code;
  if (!std::filesystem::create_directories(dir, error_code) && error_code)
    return "cannot create the folder " + dir + ": " + error_code.message();
  ::unlink((dir + "/report.html").c_str());  // an older report stops counting as complete
  auto write = [&](const std::string& name, const std::function<void(std::ostream&)>& fill)
  {
    std::ofstream out(dir + "/" + name);
    fill(out);
    return out.flush() ? std::string() : "cannot write " + dir + "/" + name;
  };
  // The radars' verdict files, the mounting files, and the other files with
  // the page's text, each on a thread of its own; report.html is written
  // once every other file is.
  const size_t radars = report.radars.size();
  std::vector<std::string> errors(radars + 2);
  std::string html;
  onThreads(radars + 2,
            [&](size_t i)
            {
              if (i < radars)
              {
                const RadarRun& run = report.radars[i];
                errors[i] =
                    write("verdicts_" + run.radar_num + ".csv", [&](std::ostream& out) { writeVerdictCsv(out, run); });
              }
              else if (i == radars)
                errors[i] = writeMountingFiles(report, dir);
              else
              {
                std::string& error = errors[i];
                error = write("passes.csv", [&](std::ostream& out) { writePassesCsv(out, report); });
                if (error.empty())
                  error = write("summary.txt", [&](std::ostream& out) { writeSummary(out, report, page.bag); });
                if (error.empty())
                  error = write("rollup.csv",
                                [&](std::ostream& out) { writeRollupCsv(out, rollupRows(report, page.bag, folder)); });
                if (error.empty())
                  html = reportPage(report, setup, page);
              }
            });
  // A radar's error first (the first radar's), else the mounting files',
  // else the summary's.
  std::string error = errors[radars + 1];
  if (error.empty())
    error = errors[radars];
  for (size_t i = radars; i-- > 0;)
    if (!errors[i].empty())
      error = errors[i];
  if (error.empty())
    error = writeFileAtomically(dir + "/report.html", html);
  return error;
}
}  // namespace radar_report
