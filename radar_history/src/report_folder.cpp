// Reading a finished report folder of drive_report, and its bag, into the
// record the history stores.
#include "radar_history/report_folder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <rosbag/bag.h>
#include <rosbag/view.h>

#include "radar_history/connection.h"
#include "radar_history/csv_records.h"
#include "radar_history/drive_setup_reader.h"

namespace radar_history
{
namespace fs = std::filesystem;

namespace
{
// Gathers a finished report folder and the bag it names into one BagRecord. The report page and
// the summary come first: the summary names the bag, whose bytes are hashed and whose messages
// give the time span and the recorded set-up. The set-up used is taken from the page's text, and
// the CSV files then supply the figures per radar, with passes and mounting rows matched to a
// radar by name. What is needed and cannot be read ends the whole call with a HistoryError, so no
// partly filled record is returned.
bool readText(const fs::path& path, std::string& text)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

std::string mustRead(const fs::path& path)
{
  std::string text;
  if (!readText(path, text))
    throw HistoryError("cannot read " + path.string() + " (not a finished report folder of drive_report)");
  return text;
}

// A CSV file's rows as maps of column name to field.
class CsvTable
{
public:
  // The required columns are checked once here, so a missing one is named at once and not as an
  // empty field later. Columns not in the list may be absent and read as empty.
  CsvTable(const fs::path& path, const std::string& text, const std::vector<std::string>& required) : path_(path)
  {
    std::vector<std::vector<std::string>> records = csvRecords(text);
    if (records.empty())
      throw HistoryError(path.string() + " is empty");
    header_ = records[0];
    for (const std::string& name : required)
      if (column(name) < 0)
        throw HistoryError(path.string() + " has no column " + name);
    // The header is left out, so row 0 is the first line of data; the messages count from 1.
    rows_.assign(records.begin() + 1, records.end());
  }

  size_t size() const { return rows_.size(); }

  // The field of column `name` in row `row`; empty when the file has no such column.
  std::string field(size_t row, const std::string& name) const
  {
    // A row shorter than the header also reads as empty at the columns it lacks.
    const int c = column(name);
    return c < 0 || static_cast<size_t>(c) >= rows_[row].size() ? "" : rows_[row][c];
  }

  // For fields that must hold a number: an empty one is an error here, while optionalReal takes it
  // as absent.
  double real(size_t row, const std::string& name) const
  {
    const std::optional<double> v = optionalReal(row, name);
    if (!v)
      throw HistoryError(path_.string() + ": no " + name + " in row " + std::to_string(row + 1));
    return *v;
  }

  std::optional<double> optionalReal(size_t row, const std::string& name) const
  {
    const std::string text = field(row, name);
    if (text.empty())
      return std::nullopt;
    try
    {
      // stod stops at the first character that does not fit, so the whole text must be used up:
      // "12abc" yields 12 with 3 characters left and is refused.
      size_t used = 0;
      const double v = std::stod(text, &used);
      if (used == text.size())
        return v;
    }
    catch (const std::logic_error&)
    {
    }
    throw HistoryError(path_.string() + ": " + name + " \"" + text + "\" in row " + std::to_string(row + 1) +
                       " is not a number");
  }

  int64_t integer(size_t row, const std::string& name) const
  {
    const double v = real(row, name);
    // The value is read as a real first, so "3.0" passes as 3 and "3.5" is refused.
    if (v != static_cast<double>(static_cast<int64_t>(v)))
      throw HistoryError(path_.string() + ": " + name + " in row " + std::to_string(row + 1) + " is not a count");
    return static_cast<int64_t>(v);
  }

private:
  int column(const std::string& name) const
  {
    for (size_t i = 0; i < header_.size(); ++i)
      if (header_[i] == name)
        return static_cast<int>(i);
    return -1;
  }

  fs::path path_;
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> rows_;
};

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
  // The search goes on behind the text just put in, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The set-up section of report.html as lines of tab-separated cells, the
// rows that name files (paths that differ between runs of one set-up) and
// the recorded set-up's notes left out.
std::string usedSetup(const std::string& page, const fs::path& path)
{
  const size_t start = page.find("<h2>Set-up</h2>");
  if (start == std::string::npos)
    throw HistoryError(path.string() + " has no set-up section");
  // Searching from start + 1 passes over the section's own heading; when no other follows, the
  // section runs to the end of the page.
  const size_t end = page.find("<h2>", start + 1);
  std::string html = page.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // The closing tags become separators before the tags are dropped, or the cells would run
  // together: <tr><td>a</td><td>5</td></tr> ends as "a", tab, "5", tab and a line break.
  replaceAll(html, "</tr>", "\n");
  replaceAll(html, "</td>", "\t");
  replaceAll(html, "</th>", "\t");
  replaceAll(html, "</h2>", "\n");
  replaceAll(html, "</h3>", "\n");
  std::string text;
  // Skips to the ">" of each tag, which the loop then steps over; a tag that is not closed drops
  // the rest.
  for (size_t i = 0; i < html.size(); ++i)
    if (html[i] == '<')
      i = html.find('>', i) == std::string::npos ? html.size() : html.find('>', i);
    else
      text += html[i];
  // Decoded after the tags are gone, so a "<" from the text is not taken for one. "&amp;" comes
  // last: "&amp;lt;" must become "&lt;" and not "<".
  for (const auto& entity : std::vector<std::pair<const char*, const char*>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&deg;", "\u00b0"}, {"&amp;", "&"}})
    replaceAll(text, entity.first, entity.second);
  std::istringstream lines(text);
  std::string line, kept;
  // The tab at the end makes the label match the whole first cell, so a row whose name only begins
  // the same way is kept.
  const std::vector<std::string> file_rows = {"gate parameters\t", "calibration file\t", "sensors\t",
                                              "recorded set-up\t"};
  while (std::getline(lines, line))
  {
    bool names_file = false;
    for (const std::string& f : file_rows)
      names_file = names_file || line.rfind(f, 0) == 0;
    if (!names_file && !line.empty())
      kept += line + "\n";
  }
  return kept;
}

// The bag's path as drive_report was given it: the summary's first line.
std::string bagOf(const std::string& summary, const fs::path& path)
{
  const std::string title = "Drive summary of ";
  const std::string first = summary.substr(0, summary.find('\n'));
  // The rest of this line is the bag's path, so any other opening is refused rather than read as a
  // path.
  if (first.rfind(title, 0) != 0)
    throw HistoryError(path.string() + " does not open with \"" + title + "BAG\"");
  return first.substr(title.size());
}

void readBag(const std::string& path, BagRecord& record, radar_check_msgs::DriveSetup& setup, bool& has_setup)
{
  try
  {
    rosbag::Bag bag(path, rosbag::bagmode::Read);
    rosbag::View all(bag);
    // Checked before the times are asked for, since an empty bag has no first or last message.
    if (all.size() == 0)
      throw HistoryError("the bag " + path + " holds no message");
    record.start_stamp_s = all.getBeginTime().toSec();
    record.end_stamp_s = all.getEndTime().toSec();
    // A bag without a readable set-up is no error; the flag tells the caller to leave the recorded
    // texts empty.
    has_setup = recordedDriveSetup(bag, setup);
  }
  catch (const rosbag::BagException& e)
  {
    throw HistoryError("cannot read the bag " + path + ": " + e.what());
  }
}
}  // namespace

BagRecord readReportFolder(const std::string& folder_name, const std::string& vehicle)
{
  // Absolute and normalised, so that "a/../b" and "b" store the same folder.
  const fs::path folder = fs::absolute(fs::path(folder_name)).lexically_normal();
  BagRecord record;
  record.report_folder = folder.string();
  // Normalising keeps a trailing slash: "/x/b/" becomes "/x/b", and the root "/" stays.
  if (!record.report_folder.empty() && record.report_folder.back() == '/' && record.report_folder.size() > 1)
    record.report_folder.pop_back();
  const std::string page = mustRead(folder / "report.html");  // written last: the folder is complete
  const std::string summary = mustRead(folder / "summary.txt");

  // The bag: as given to drive_report, relative to where it ran (here).
  const fs::path bag = fs::absolute(fs::path(bagOf(summary, folder / "summary.txt"))).lexically_normal();
  record.bag_path = bag.string();
  // The hash is of the file's bytes and not its path, so a bag that was moved or renamed is still
  // recognised as the same.
  record.content_hash = sha256HexOfFile(record.bag_path);
  radar_check_msgs::DriveSetup recorded;
  bool has_setup = false;
  readBag(record.bag_path, record, recorded, has_setup);
  record.drive_date = dateOf(record.start_stamp_s);

  SetupRecord& s = record.setup;
  if (has_setup)
  {
    // Stops at the shorter of the two lists. The line with the radar's number ties each parameter
    // text to its radar, so exchanging the texts of two radars changes the hash.
    for (size_t i = 0; i < recorded.radars.size() && i < recorded.gate_parameters.size(); ++i)
      s.parameters += "# radar " + std::to_string(recorded.radars[i]) + "\n" + recorded.gate_parameters[i] + "\n";
    s.calibration = recorded.calib_file_text;
  }
  s.parameters_hash = sha256Hex(s.parameters);
  s.calibration_hash = sha256Hex(s.calibration);
  s.used = usedSetup(page, folder / "report.html");
  // Hashes the set-up the report used and not the recorded one, so a what-if run of the same bag
  // gets another hash. Together with content_hash it decides which record History::store replaces.
  s.setup_hash = sha256Hex(s.used);
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Set-up: ", 0) == 0)
    {
      s.notes += line + "\n";
      // One line that reports a difference marks the record as a what-if, which trend() leaves
      // out; later lines cannot take the mark back.
      s.what_if = s.what_if || line.rfind("Set-up: differs from the recorded set-up", 0) == 0;
    }

  // A name given by the caller wins over the recorded one; with neither, the record is refused.
  record.vehicle = vehicle.empty() ? recorded.vehicle : vehicle;
  if (record.vehicle.empty())
    throw HistoryError("no vehicle for " + record.bag_path +
                       ": none recorded in its set-up (record.launch vehicle:=NAME); give --vehicle NAME");

  const fs::path rollup_path = folder / "rollup.csv";
  // The yaw, pitch, x and y differences are not required here; a rollup without these columns
  // gives absent figures.
  const CsvTable rollup(rollup_path, mustRead(rollup_path),
                        {"bag", "radar", "passes", "frames", "in_view", "pass_ratio_in_view"});
  const fs::path passes_path = folder / "passes.csv";
  const CsvTable passes(passes_path, mustRead(passes_path),
                        {"radar", "pass", "start_stamp", "end_stamp", "closest_m", "frames", "in_view", "passed_frames",
                         "pass_ratio_in_view", "nearest_pass_m", "farthest_pass_m"});
  // Reports made before the mounting estimate have no mounting.csv.
  const fs::path mounting_path = folder / "mounting.csv";
  std::string mounting_text;
  // Only a file that cannot be opened counts as no mounting; one that opens but lacks a column is
  // still an error.
  const std::optional<CsvTable> mounting =
      readText(mounting_path, mounting_text)
          ? std::optional<CsvTable>(
                CsvTable(mounting_path, mounting_text,
                         {"radar", "figure", "estimate", "std_err", "calib", "difference", "detections"}))
          : std::nullopt;

  for (size_t i = 0; i < rollup.size(); ++i)
  {
    RadarFigures f;
    f.radar = rollup.field(i, "radar");
    f.passes = rollup.integer(i, "passes");
    f.frames = rollup.integer(i, "frames");
    f.in_view = rollup.integer(i, "in_view");
    f.pass_ratio_in_view = rollup.optionalReal(i, "pass_ratio_in_view");
    f.yaw_difference_deg = rollup.optionalReal(i, "yaw_difference_deg");
    f.pitch_difference_deg = rollup.optionalReal(i, "pitch_difference_deg");
    f.x_difference_m = rollup.optionalReal(i, "x_difference_m");
    f.y_difference_m = rollup.optionalReal(i, "y_difference_m");
    for (size_t k = 0; k < passes.size(); ++k)
    {
      // Each radar scans all passes for its own name, so their order in the file is kept. A pass
      // of a radar that the rollup does not list enters no record.
      if (passes.field(k, "radar") != f.radar)
        continue;
      PassFigures p;
      p.pass = passes.integer(k, "pass");
      p.start_stamp_s = passes.real(k, "start_stamp");
      p.end_stamp_s = passes.real(k, "end_stamp");
      p.closest_m = passes.real(k, "closest_m");
      p.frames = passes.integer(k, "frames");
      p.in_view = passes.integer(k, "in_view");
      p.passed_frames = passes.integer(k, "passed_frames");
      // These three may be empty in the file and stay absent, while an empty field in those above
      // is an error.
      p.pass_ratio_in_view = passes.optionalReal(k, "pass_ratio_in_view");
      p.nearest_pass_m = passes.optionalReal(k, "nearest_pass_m");
      p.farthest_pass_m = passes.optionalReal(k, "farthest_pass_m");
      f.pass_rows.push_back(p);
    }
    // The test of `mounting` stands first, so without the file the loop ends before its size is
    // asked.
    for (size_t k = 0; mounting && k < mounting->size(); ++k)
    {
      if (mounting->field(k, "radar") != f.radar)
        continue;
      MountingFigure m;
      m.figure = mounting->field(k, "figure");
      m.estimate = mounting->optionalReal(k, "estimate");
      m.std_err = mounting->optionalReal(k, "std_err");
      m.calib = mounting->optionalReal(k, "calib");
      m.difference = mounting->optionalReal(k, "difference");
      const std::optional<double> detections = mounting->optionalReal(k, "detections");
      // An empty field leaves the count as the struct starts it; a fraction would be cut off, as
      // this does not go through integer().
      if (detections)
        m.detections = static_cast<int64_t>(*detections);
      f.mounting.push_back(m);
    }
    record.radars.push_back(f);
  }
  return record;
}
}  // namespace radar_history
