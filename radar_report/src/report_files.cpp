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

#include <radar_history/csv_records.h>
#include <radar_names/topics.h>

#include "area_gate/verdict_line.h"

#include "radar_mounting/mounting_table.h"
#include "radar_report/number_text.h"
#include "radar_report/on_threads.h"
#include "radar_report/report_columns.h"
#include "radar_report/report_mounting.h"
#include "radar_summary/drive_summary.h"

namespace radar_report
{
// Turns one bag's results into files on disk: verdict CSVs, passes, summary, roll-up row, mounting
// estimate with residuals, and the page. Verdicts are written while judging runs, through the
// sinks that VerdictFiles hands out, and get their final names in commit(). The other files come
// from a finished, constant BagReport, in writeReportFiles, which writes report.html last so that
// its presence tells a full set from a broken one. Functions that return a string give an empty
// one on success, else the reason. readRollupCsv is the way back: it parses the roll-up rows for
// the table over several bags.
const char kResidualCsvHeader[] = "azimuth_deg,before,after";
namespace
{
// Null when the summary has no row for the radar's topic, so callers test it first. The pointer
// leads into report.summary and lasts only as long as that map entry.
const radar_summary::RadarRow* rowOf(const BagReport& report, const RadarRun& run)
{
  const auto it = report.summary.radars.find(radar_names::radarTopic(run.radar_num));
  return it == report.summary.radars.end() ? nullptr : &it->second;
}
}  // namespace

// One radar's verdict file and lines while its judge gives verdicts.
struct VerdictFiles::Radar
{
  std::string path;       // verdicts_<n>.csv
  // Lies in the same folder as `path`, so that the rename in commit() stays within one file
  // system.
  std::string temporary;  // its name until commit
  // Null until sinkFor opens it and again once commit() has closed it; the destructor takes a
  // non-null one as not committed.
  std::FILE* csv = nullptr;
  std::FILE* lines = nullptr;  // a temporary file, gone once closed
  std::string text;            // rows not yet written
  // Once set it stays: put() writes no more, the sink drops verdicts and commit() does not rename.
  std::string error;           // why the files fail, the first reason

  // Writes what is held once it is this long (and at the end).
  static const size_t kFlushBytes = 1 << 16;

  // A short write becomes the radar's error, with the final path for the CSV since the temporary
  // name would mean little to the user.
  void put(std::FILE* file, const std::string& what)
  {
    if (error.empty() && std::fwrite(what.data(), 1, what.size(), file) != what.size())
      error = "cannot write " + (file == csv ? path : "a temporary file") + ": " + std::strerror(errno);
  }
};

VerdictFiles::VerdictFiles(const std::string& dir, bool lines) : dir_(dir), lines_(lines) {}

// Without a commit() the partial CSVs are deleted, so an aborted run leaves older verdict files as
// they were. The line files come from tmpfile() and vanish when closed.
VerdictFiles::~VerdictFiles()
{
  for (const std::unique_ptr<Radar>& r : radars_)
  {
    if (r->csv)
    {
      std::fclose(r->csv);
      ::unlink(r->temporary.c_str());
    }
    if (r->lines)
      std::fclose(r->lines);
  }
}

// The sink keeps a reference to its Radar, so this object must outlive it. A failure to open is
// not reported here: it is kept in the Radar's error and comes out of commit().
VerdictSink VerdictFiles::sinkFor(const RadarRun& run)
{
  // Allocated on its own, so the reference that the sink holds stays good when radars_ grows for
  // the next radar.
  radars_.emplace_back(new Radar);
  Radar& r = *radars_.back();
  r.path = dir_ + "/verdicts_" + run.radar_num + ".csv";
  r.temporary = r.path + ".partial-" + std::to_string(::getpid());
  std::error_code error_code;
  // create_directories also returns false for a folder that already exists; only error_code tells
  // that from a failure.
  if (!std::filesystem::create_directories(dir_, error_code) && error_code)
    r.error = "cannot create the folder " + dir_ + ": " + error_code.message();
  else if (!(r.csv = std::fopen(r.temporary.c_str(), "w")))
    r.error = "cannot write " + r.path + ": " + std::strerror(errno);
  else if (lines_ && !(r.lines = std::tmpfile()))
    r.error = std::string("cannot create a temporary file: ") + std::strerror(errno);
  // Held as the first text to write, so a radar without verdicts still gets a CSV with its header.
  r.text = csvHeader(verdictColumns()) + "\n";
  return [this, &r](const radar_check_msgs::Verdict& v, const radar_summary::FrameFacts&)
  {
    if (!r.error.empty())
      return;
    appendCsvRow(r.text, verdictColumns(), v);
    // The test follows the append, so whole rows are written: with 65500 bytes held, a row of 100
    // makes 65600, past the limit of 65536, and all of it goes out at once.
    if (r.text.size() >= Radar::kFlushBytes)
    {
      r.put(r.csv, r.text);
      r.text.clear();
    }
    if (r.lines)
      r.put(r.lines, verdictLine(v) + "\n");
  };
}

// Finishes the radars one by one: the held rows are written, the file closed, then renamed. A
// radar that fails does not keep the others from being committed; the first error in the order of
// radars_ is returned. No verdict may reach a sink after this, since the CSV is closed.
std::string VerdictFiles::commit()
{
  std::string error;
  for (const std::unique_ptr<Radar>& r : radars_)
  {
    if (r->csv)
    {
      r->put(r->csv, r->text);
      r->text.clear();
      // Closing flushes what stdio still buffers, so a full disk may show up only here; hence the
      // check before the rename.
      if (std::fclose(r->csv) != 0 && r->error.empty())
        r->error = "cannot write " + r->path + ": " + std::strerror(errno);
      r->csv = nullptr;
      // The rename replaces an older CSV in one step, so a reader finds either the old file or the
      // whole new one.
      if (r->error.empty() && std::rename(r->temporary.c_str(), r->path.c_str()) != 0)
        r->error = "cannot write " + r->path + ": " + std::strerror(errno);
      if (!r->error.empty())
        ::unlink(r->temporary.c_str());
    }
    if (error.empty())
      error = r->error;
  }
  return error;
}

// Hands over the verdict lines radar by radar, in the order of the sinkFor calls, not merged by
// time. The line files stay open after commit() and are read from the start, so this may be called
// more than once. Without `lines` in the constructor there is nothing to hand over.
std::string VerdictFiles::forEachLine(const std::function<void(const std::string&)>& line)
{
  for (const std::unique_ptr<Radar>& r : radars_)
  {
    if (!r->lines)
      continue;
    // Also needed to switch the stream from writing to reading, which C allows only after a flush
    // or a reposition.
    std::rewind(r->lines);
    char* text = nullptr;
    size_t size = 0;
    ssize_t n;
    // getline allocates and grows `text` itself, hence the free below. It returns -1 at the end
    // and on an error alike, so ferror decides afterwards. For "ab\n" n is 3 and two characters
    // are passed on.
    while ((n = ::getline(&text, &size, r->lines)) > 0)
      line(std::string(text, static_cast<size_t>(n) - (text[n - 1] == '\n' ? 1 : 0)));
    std::free(text);
    if (std::ferror(r->lines))
      return std::string("cannot read a temporary file: ") + std::strerror(errno);
  }
  return "";
}

// Rows come grouped by radar, in the report's order; a radar without a summary row adds none, and
// with no passes at all the file is just the header.
void writePassesCsv(std::ostream& out, const BagReport& report)
{
  const std::vector<CsvColumn<PassesRow>>& columns = passesColumns();
  std::string text = csvHeader(columns) + "\n";
  for (const RadarRun& run : report.radars)
    if (const radar_summary::RadarRow* row = rowOf(report, run))
      for (const radar_summary::PassRow& p : row->passes)
        appendCsvRow(text, columns, PassesRow{*row, p});
  out << text;
}

// The widths in the heading and in the rows below must be changed together, or the columns no
// longer line up.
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
    const Spread pairing = run.pairing_offsets.spread();
    // The spreads are in seconds and the columns in milliseconds: a median of 0.0125 prints as
    // 12.50.
    out << std::left << std::setw(16) << radar_names::radarTopic(run.radar_num) << std::right << std::setw(8)
        << run.verdicts << std::fixed << std::setprecision(2) << std::setw(14) << pairing.median * 1e3 << std::setw(14)
        << pairing.largest * 1e3 << std::setw(8) << run.kept_dx.size();
    // With no kept targets there is no median to show. The size of kept_dx stands for all three
    // offsets here, so kept_dy and kept_dv have to be filled along with it.
    if (run.kept_dx.size() == 0)
      out << std::setw(10) << "-" << std::setw(10) << "-" << std::setw(10) << "-";
    else
      out << std::setprecision(3) << std::setw(10) << run.kept_dx.spread().median << std::setw(10)
          << run.kept_dy.spread().median << std::setw(10) << run.kept_dv.spread().median;
    // std::fixed sticks to the stream, unlike setw, and would change how the caller's later
    // numbers print.
    out << std::defaultfloat << "\n";
  }
}

void writeSummary(std::ostream& out, const BagReport& report, const std::string& bag)
{
  const std::vector<std::string> problems = setupProblemLines(report);
  // The section comes first, so that problems are seen before the figures they may explain;
  // without problems neither the heading nor its blank line appears.
  if (!problems.empty())
  {
    out << "SET-UP PROBLEMS of " << bag << " (the gate warns about them at start-up):\n";
    for (const std::string& problem : problems)
      out << "  " << problem << "\n";
    out << "\n";
  }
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
  // Matched by position with the list of counts in the loop below: a new cause needs an entry at
  // the same place in both.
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

// Gives one row per radar of the report, even where the summary knows nothing of it; the pass
// figures then keep the values a new RollupRow starts with.
std::vector<RollupRow> rollupRows(const BagReport& report, const std::string& bag, const std::string& folder)
{
  std::vector<RollupRow> rows;
  for (const RadarRun& run : report.radars)
  {
    RollupRow r;
    r.bag = bag;
    r.folder = folder;
    r.radar = radar_names::radarTopic(run.radar_num);
    // Joins the problems into one field: "a" and "b" become "a; b".
    for (const std::string& problem : run.setup_problems)
      r.setup_problems += (r.setup_problems.empty() ? "" : "; ") + problem;
    if (const radar_summary::RadarRow* row = rowOf(report, run))
    {
      r.passes = row->passes.size();
      r.frames = row->frames;
      r.in_view = row->modelled_in_view;
      r.pass_ratio_in_view = row->passRatioInView();
    }
    const radar_mounting::MountingEstimate& m = run.mounting_estimate;
    // Degrees with three decimals, m with four; empty where not observable.
    const auto difference = [](double v, int places)
    { return std::isfinite(v) ? numberText(v, decimals(places)) : std::string(); };
    r.yaw_difference = difference(m.yawDifference(), 3);
    r.pitch_difference = difference(m.pitchDifference(), 3);
    r.x_difference = difference(m.xDifference(), 4);
    r.y_difference = difference(m.yDifference(), 4);
    rows.push_back(r);
  }
  return rows;
}

// The names in this header have to be found in rollupColumns() too, since readRollupCsv refuses a
// name it does not find there.
void writeRollupCsv(std::ostream& out, const std::vector<RollupRow>& rows)
{
  const std::vector<CsvColumn<RollupRow>>& columns = rollupCsvColumns();
  std::string text = csvHeader(columns) + "\n";
  for (const RollupRow& r : rows)
    appendCsvRow(text, columns, r);
  out << text;
}

// All or nothing: `rows` is extended only after the whole text has been read, so a false leaves it
// as it was. Columns may stand in any order, as the header decides which reader each field goes
// to. An unknown or repeated name, a record of another length, or a field its column refuses makes
// the text unreadable.
bool readRollupCsv(const std::string& text, const std::string& folder, std::vector<RollupRow>& rows)
{
  const std::vector<std::vector<std::string>> records = radar_history::csvRecords(text);
  if (records.empty())
    return false;
  // The header's names, each a column of the roll-up; the first six are
  // needed (earlier roll-ups have no mounting differences).
  const std::vector<RollupColumn>& all = rollupColumns();
  std::vector<const RollupColumn*> columns;
  for (const std::string& name : records[0])
  {
    const auto c = std::find_if(all.begin(), all.end(), [&](const RollupColumn& k) { return name == k.csv.name; });
    if (c == all.end() || std::find(columns.begin(), columns.end(), &*c) != columns.end())
      return false;
    columns.push_back(&*c);
  }
  // Goes by position in rollupColumns(), so a new column that older files lack must be placed
  // after the first six, or those files are refused.
  for (size_t i = 0; i < 6; ++i)
    if (std::find(columns.begin(), columns.end(), &all[i]) == columns.end())
      return false;
  std::vector<RollupRow> read;
  // Record 0 is the header; a text with nothing else reads as true with no rows.
  for (size_t i = 1; i < records.size(); ++i)
  {
    if (records[i].size() != columns.size())
      return false;
    RollupRow r;
    r.folder = folder;
    for (size_t k = 0; k < columns.size(); ++k)
      if (!columns[k]->read(r, records[i][k]))
        return false;
    read.push_back(r);
  }
  rows.insert(rows.end(), read.begin(), read.end());
  return true;
}

// Works in two passes, since a column whose table_width is 0 is as wide as its longest text, which
// is known only after looking at all rows. A non-zero table_width is taken as it is and means
// right-aligned.
std::string rollupTable(const std::vector<RollupRow>& rows)
{
  const std::vector<RollupColumn>& columns = rollupColumns();
  std::ostringstream s;
  s << "Roll-up\n";
  std::vector<int> widths;
  for (const RollupColumn& c : columns)
  {
    size_t width = c.table_width;
    if (width == 0)
    {
      // The heading counts too: a heading of 5 characters over texts of 3 and 12 gives a width of
      // 12.
      width = std::strlen(c.table_heading);
      for (const RollupRow& r : rows)
        width = std::max(width, c.table_text(r).size());
    }
    widths.push_back(static_cast<int>(width));
  }
  // A left-aligned column after the first is set off by two blanks; the
  // last, left-aligned, is not padded.
  const auto cell = [&](size_t k, const std::string& text)
  {
    if (k > 0 && !columns[k].table_width)
      s << "  ";
    // setw(0) prints the text at its own length: "abc" in a column 12 wide gets nine blanks after
    // it in the middle of a line and none at its end.
    const bool padded = columns[k].table_width || k + 1 < columns.size();
    s << (columns[k].table_width ? std::right : std::left) << std::setw(padded ? widths[k] : 0) << text;
  };
  for (size_t k = 0; k < columns.size(); ++k)
    cell(k, columns[k].table_heading);
  s << "\n";
  for (const RollupRow& r : rows)
  {
    for (size_t k = 0; k < columns.size(); ++k)
      cell(k, columns[k].table_text(r));
    s << "\n";
  }
  return s.str();
}

// The folder must exist already. If mounting.csv fails, no residuals are written.
std::string writeMountingFiles(const BagReport& report, const std::string& dir)
{
  const std::string csv_path = dir + "/mounting.csv";
  std::ofstream csv(csv_path);
  radar_mounting::writeMountingCsv(csv, mountingEstimates(report));
  // Testing after the flush catches a file that did not open as well as data that could not be
  // written.
  if (!csv.flush())
    return "cannot write " + csv_path;
  // Each radar's residuals on a thread of its own.
  std::vector<std::string> errors(report.radars.size());
  // No lock is needed: each task only reads the report and writes its own file and its own
  // errors[i]. This rests on the radar numbers being different, as the number names the file.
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
  // Picks the error by the radars' order, not by which thread failed first, so the message does
  // not depend on timing.
  for (const std::string& error : errors)
    if (!error.empty())
      return error;
  return "";
}

// The input is read whole before the result gets its name, so out_file may be calib_file itself.
// Until the rename succeeds an existing out_file is untouched.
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
    // A failed write must be caught before the rename, or a cut-off calibration would replace a
    // good one. Leaving the block closes the file first.
    if (!out.flush())
    {
      std::remove(temp.c_str());
      return "cannot write " + temp;
    }
  }
  if (std::rename(temp.c_str(), out_file.c_str()) != 0)
  {
    // Saved before the remove, which may set errno itself.
    const std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    return "cannot write " + out_file + ": " + reason;
  }
  return "";
}
// The text goes to a neighbouring file that is then renamed, so `path` holds either its old
// content or the whole new text. The process id keeps two processes apart, but not two threads
// writing the same path.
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

// The order matters: the folder is made, an old report.html removed, the other files written on
// two threads, and the new report.html written last. A run that stops on the way thus leaves a
// folder without report.html.
std::string writeReportFiles(const BagReport& report, const std::string& dir, const GateSetup& setup,
                             const PageSetup& page, const std::string& folder)
{
  std::error_code error_code;
  if (!std::filesystem::create_directories(dir, error_code) && error_code)
    return "cannot create the folder " + dir + ": " + error_code.message();
  ::unlink((dir + "/report.html").c_str());  // an older report stops counting as complete
  auto write = [&](const std::string& name, const std::function<void(std::ostream&)>& fill)
  {
    // Written straight under the final name, not through a temporary file; the missing report.html
    // marks the folder as unfinished meanwhile.
    std::ofstream out(dir + "/" + name);
    fill(out);
    return out.flush() ? std::string() : "cannot write " + dir + "/" + name;
  };
  // The mounting files, and the other files with the page's text, each on a
  // thread of its own; report.html is written once every other file is.
  std::string errors[2];
  // Set by the second task alone and read after onThreads has returned. It stays empty if an
  // earlier file of that task failed, but then the error keeps it from being written.
  std::string html;
  onThreads(2,
            [&](size_t i)
            {
              if (i == 0)
                errors[0] = writeMountingFiles(report, dir);
              else
              {
                // Each step runs only if the one before it succeeded, so the first failure is the
                // one reported.
                std::string& error = errors[1];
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
  // The mounting files' error first, else the summary's.
  std::string error = errors[0].empty() ? errors[1] : errors[0];
  if (error.empty())
    error = writeFileAtomically(dir + "/report.html", html);
  return error;
}
}  // namespace radar_report
