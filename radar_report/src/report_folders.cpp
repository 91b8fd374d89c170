// The report folders of bags and their completion marks.
#include "radar_report/report_folders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "radar_report/recorded_setup.h"
#include "radar_report/report_files.h"

namespace fs = std::filesystem;

namespace radar_report
{
// Decides which folder a bag's report belongs in and whether a report already there still holds. A
// mark in the folder records the bag's path, size and modification time, and folderState compares
// it with the bag as it is now. planBags finds the folders of bags reported before through their
// marks and names new ones for the rest; collectRollup merges the roll-up parts of folders whose
// mark still matches. As the mark stands for a whole report, it has to be written after the
// report's other files. installFolder puts a finished folder in place of an older one.
const char kCompletionMark[] = "report_complete.txt";

namespace
{
// Eight hexadecimal digits of the 64-bit FNV-1a hash of `text`.
std::string shortHash(const std::string& text)
{
  // The start value and the factor are the standard 64-bit FNV constants. Changing them, or the
  // order of xor and multiply, gives the same bag another folder suffix than before.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text)
  {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  // The shift keeps the upper 32 bits, which %08llx prints as exactly eight digits, with leading
  // zeros.
  std::snprintf(out, sizeof out, "%08llx", static_cast<unsigned long long>(h >> 32));
  return out;
}

// `ok` is false when the file does not open. An empty file sets the fail bit of `text`, not of
// `in`, and so counts as read.
std::string readText(const std::string& path, bool& ok)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  ok = static_cast<bool>(in);
  return text.str();
}

// The bags' canonical paths (into `paths`); an empty string, else the
// reason (a bag given twice).
std::string canonicalPaths(const std::vector<std::string>& bags, std::vector<std::string>& paths)
{
  paths.clear();
  std::map<std::string, size_t> first_of;
  for (const std::string& bag : bags)
  {
    paths.push_back(canonicalPath(bag));
    // emplace leaves an earlier entry in place, so on a repeat seen.first holds the index of the
    // first spelling: "a.bag" and "./a.bag" lead back to index 0.
    const auto seen = first_of.emplace(paths.back(), paths.size() - 1);
    if (!seen.second)
      return "the bag " + bag + " is given twice (as " + bags[seen.first->second] + ")";
  }
  return "";
}

// The folder names of `bags` (canonical paths `paths`): the file's name
// without ".bag"; a name that several of them share, or one of `taken`, or
// a name of the roll-up's files, gets a hash of the bag's path; a name still
// shared after that, a hash of the path and a salt, until every name is
// unique.
std::vector<std::string> folderNames(const std::vector<std::string>& bags, const std::vector<std::string>& paths,
                                     const std::set<std::string>& taken)
{
  std::vector<std::string> names;
  for (const std::string& bag : bags)
  {
    std::string name = fs::path(bag).filename().string();
    // "run1.bag" becomes "run1". The size test keeps a bare ".bag" from becoming empty; the next
    // step turns it into "bag.bag".
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bag") == 0)
      name.resize(name.size() - 4);
    if (name.empty() || name[0] == '.')
      name = "bag" + name;  // never hidden: hidden names are work in progress
    names.push_back(name);
  }
  // Repeats until a round changes nothing. For /a/run.bag and /b/run.bag round 0 counts "run"
  // twice and adds a hash to both, and round 1 normally finds them unique. The counts are taken
  // before any name changes, so all sharers get a hash, not just the later ones.
  for (int salt = 0;; ++salt)
  {
    std::map<std::string, int> uses;
    for (const std::string& name : names)
      ++uses[name];
    bool unique = true;
    for (size_t i = 0; i < names.size(); ++i)
      if (uses[names[i]] > 1 || isReportFile(names[i], true) || taken.count(names[i]))
      {
        unique = false;
        names[i] += "~" + shortHash(salt ? paths[i] + "#" + std::to_string(salt) : paths[i]);
      }
    if (unique)
      return names;
  }
}

// The mark's text: "size <bytes>", "mtime_ns <n>", then "bag <path>" to the
// end of the file (a path may hold any character but NUL).
std::string markText(const BagIdentity& b)
{
  // The path stands last because it may hold line breaks; readMark takes all that follows "bag "
  // except the final newline.
  return "size " + std::to_string(b.size) + "\nmtime_ns " + std::to_string(b.mtime_ns) + "\nbag " + b.path + "\n";
}

// Leaves `b` untouched unless the whole mark reads.
bool readMark(const std::string& dir, BagIdentity& b)
{
  bool ok = false;
  const std::string text = readText(dir + "/" + kCompletionMark, ok);
  unsigned long long size = 0;
  long long mtime = 0;
  int used = 0;
  // %n stores how many characters were consumed and does not count in the result, so 2 is a full
  // match; `used` stays 0 if the text stops fitting before the path. The final newline shows that
  // the mark was not cut off.
  if (!ok || std::sscanf(text.c_str(), "size %llu\nmtime_ns %lld\nbag %n", &size, &mtime, &used) != 2 || used == 0 ||
      text.size() < static_cast<size_t>(used) + 1 || text.back() != '\n')
    return false;
  b.size = size;
  b.mtime_ns = mtime;
  // For "size 10\nmtime_ns 5\nbag /a\n" `used` is 23 of 26 characters, which leaves 26 - 23 - 1 =
  // 2 for "/a".
  b.path = text.substr(static_cast<size_t>(used), text.size() - static_cast<size_t>(used) - 1);
  return true;
}
}  // namespace

// weakly_canonical resolves links in the part of the path that exists and accepts a missing rest,
// so a deleted bag or a folder yet to be made still gets a comparable path.
std::string canonicalPath(const std::string& path)
{
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::absolute(path).lexically_normal().string() : canonical.string();
}

// The path is set even when the result is false; folderState needs it for a bag that is gone.
bool identifyBag(const std::string& bag, BagIdentity& identity)
{
  std::error_code error;
  identity.path = canonicalPath(bag);
  identity.size = fs::file_size(bag, error);
  if (error)
    return false;
  const fs::file_time_type t = fs::last_write_time(bag, error);
  // Counted from the file clock's own epoch, which need not be that of Unix time.
  identity.mtime_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return !error;
}

// Names folders from the bags alone, without looking at what out_dir already holds, unlike
// planBags. `dirs` follows the order of `bags` and is empty on an error.
std::string reportDirs(const std::vector<std::string>& bags, const std::string& out_dir, std::vector<std::string>& dirs)
{
  dirs.clear();
  if (bags.size() == 1)
  {
    dirs.push_back(out_dir);
    return "";
  }
  std::vector<std::string> paths;
  const std::string error = canonicalPaths(bags, paths);
  if (!error.empty())
    return error;
  for (const std::string& name : folderNames(bags, paths, {}))
    dirs.push_back(out_dir + "/" + name);
  return "";
}

FolderState folderState(const std::string& dir, const std::string& bag, std::string* marked)
{
  BagIdentity mark, now;
  if (!readMark(dir, mark))
  {
    if (marked)
      marked->clear();
    return FolderState::kToDo;
  }
  if (marked)
    *marked = mark.path;
  const bool readable = identifyBag(bag, now);
  // Compared before `readable` is looked at: a missing bag with the same path is kChanged, while
  // another path is kOtherBag whether or not that bag can be read.
  if (mark.path != now.path)
    return FolderState::kOtherBag;
  return readable && mark == now ? FolderState::kComplete : FolderState::kChanged;
}

// Records the bag as it is at this moment. The atomic write keeps a half-written mark from being
// seen.
std::string writeCompletionMark(const std::string& dir, const std::string& bag)
{
  BagIdentity identity;
  if (!identifyBag(bag, identity))
    return "cannot look at the bag " + bag;
  return writeFileAtomically(dir + "/" + kCompletionMark, markText(identity));
}

// True also when there was no mark, since fs::remove does not treat a missing file as an error.
bool removeCompletionMark(const std::string& dir)
{
  std::error_code error;
  fs::remove(dir + "/" + kCompletionMark, error);
  return !error;
}

// A bag reported before keeps its folder, found by the path in the mark, even if its name would
// now come out differently. A single bag without folder_per_bag uses out_dir itself.
std::string planBags(const std::vector<std::string>& bags, const std::string& out_dir, bool folder_per_bag,
                     std::vector<PlannedBag>& plan)
{
  plan.clear();
  if (bags.size() == 1 && !folder_per_bag)
  {
    PlannedBag p;
    p.bag = bags[0];
    p.dir = out_dir;
    p.state = folderState(p.dir, p.bag, &p.marked);
    plan.push_back(p);
    return "";
  }
  std::vector<std::string> paths;
  const std::string error = canonicalPaths(bags, paths);
  if (!error.empty())
    return error;
  // The folders that hold a complete report, by the bag each was made of.
  std::map<std::string, std::string> folder_of;
  std::set<std::string> taken;
  std::vector<std::string> unmarked;
  for (const std::string& dir : completeFolders(out_dir, unmarked))
  {
    BagIdentity mark;
    const std::string name = fs::path(dir).filename().string();
    // Reserved even if the mark then does not read, so that no new bag lands in that folder.
    // Unmarked folders are not reserved: an unfinished report's name can be used again.
    taken.insert(name);
    if (readMark(dir, mark))
      folder_of.emplace(mark.path, name);
  }
  std::vector<std::string> new_bags, new_paths;
  for (size_t i = 0; i < bags.size(); ++i)
    if (!folder_of.count(paths[i]))
    {
      new_bags.push_back(bags[i]);
      new_paths.push_back(paths[i]);
    }
  const std::vector<std::string> names = folderNames(new_bags, new_paths, taken);
  // k advances only for bags without a folder, in the order new_bags was filled. If the second of
  // three bags has one, `names` holds two entries and the third bag takes names[1].
  for (size_t i = 0, k = 0; i < bags.size(); ++i)
  {
    PlannedBag p;
    p.bag = bags[i];
    const auto found = folder_of.find(paths[i]);
    p.dir = out_dir + "/" + (found != folder_of.end() ? found->second : names[k++]);
    p.state = folderState(p.dir, p.bag, &p.marked);
    plan.push_back(p);
  }
  return "";
}

std::string planLine(const PlannedBag& bag, const std::string& out_dir)
{
  const char* state = bag.state == FolderState::kComplete   ? "done"
                      : bag.state == FolderState::kChanged  ? "changed"
                      : bag.state == FolderState::kOtherBag ? "other"
                                                            : "todo";
  // The extra 1 skips the slash, so any other dir must be out_dir, a slash and a name, as planBags
  // builds it.
  const std::string folder = bag.dir == out_dir ? "." : bag.dir.substr(out_dir.size() + 1);
  return std::string(state) + "\t" + folder + "\t" + bag.bag;
}

// Sorts by whether a mark exists, not by whether it reads or still fits the bag; callers check
// that. An out_dir that cannot be opened gives two empty lists.
std::vector<std::string> completeFolders(const std::string& out_dir, std::vector<std::string>& unmarked)
{
  std::vector<std::string> dirs;
  unmarked.clear();
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator(out_dir, error))
  {
    const std::string name = e.path().filename().string();
    // Hidden names are skipped, which leaves out work in progress and the older reports that
    // installFolder moves aside.
    if (name[0] == '.' || !e.is_directory(error))
      continue;
    const std::string dir = out_dir + "/" + name;
    (fs::exists(dir + "/" + kCompletionMark, error) ? dirs : unmarked).push_back(dir);
  }
  // The directory is listed in no set order; sorting makes the roll-up and the choice between
  // folders repeatable.
  std::sort(dirs.begin(), dirs.end());
  std::sort(unmarked.begin(), unmarked.end());
  return dirs;
}

// A folder that fails adds a message to `errors` and is passed over, so the rows of the others are
// still returned, in the order of `dirs`.
std::vector<RollupRow> collectRollup(const std::vector<std::string>& dirs, const std::string& out_dir,
                                     std::vector<std::string>& errors)
{
  std::vector<RollupRow> rows;
  for (const std::string& dir : dirs)
  {
    BagIdentity mark;
    if (!readMark(dir, mark))
    {
      errors.push_back(dir + ": its completion mark " + kCompletionMark + " does not read; report its bag again");
      continue;
    }
    if (folderState(dir, mark.path) != FolderState::kComplete)
    {
      errors.push_back(mark.path + ": its report in " + dir +
                       " is of the bag as it was (the bag changed or is gone since); report the bag again");
      continue;
    }
    bool ok = false;
    const std::string text = readText(dir + "/rollup.csv", ok);
    const std::string folder = dir == out_dir ? "." : dir.substr(out_dir.size() + 1);
    std::vector<RollupRow> own;
    if (ok && readRollupCsv(text, folder, own))
      rows.insert(rows.end(), own.begin(), own.end());
    else
      errors.push_back(mark.path + ": the roll-up part " + dir + "/rollup.csv " +
                       (ok ? "does not read" : "cannot be read") + "; report the bag again");
  }
  return rows;
}

// `top` asks about the files beside the bags' folders, otherwise about those inside one. A new
// report file must be added here, or inputWrittenOver will not notice an input of that name.
bool isReportFile(const std::string& name, bool top)
{
  const auto ends = [&](const char* prefix, const char* suffix)
  {
    const size_t p = std::strlen(prefix), q = std::strlen(suffix);
    // The strict comparison asks for at least one character between the two: "verdicts_1.csv" has
    // 14 against 9 + 4 and matches, "verdicts_.csv" does not.
    return name.size() > p + q && name.compare(0, p, prefix) == 0 && name.compare(name.size() - q, q, suffix) == 0;
  };
  if (top)
    return name == "rollup.csv" || name == "index.html";
  for (const char* file : {"passes.csv", "summary.txt", "rollup.csv", "report.html", "mounting.csv",
                           kRecordedCalibration, kCompletionMark})
    if (name == file)
      return true;
  return ends("verdicts_", ".csv") || ends("mounting_residuals_", ".csv");
}

// With own_folders an input anywhere inside a bag's folder counts, whatever its name, as does a
// roll-up file directly in out_dir. Without it, only report file names directly in the bag's
// folder count. Inputs with an empty path are skipped.
std::string inputWrittenOver(const std::vector<InputFile>& inputs, const std::vector<PlannedBag>& plan,
                             const std::string& out_dir, bool own_folders)
{
  const fs::path out = canonicalPath(out_dir);
  for (const InputFile& input : inputs)
  {
    if (input.path.empty())
      continue;
    const fs::path path = canonicalPath(input.path);
    const std::string name = path.filename().string();
    bool over = own_folders && path.parent_path() == out && isReportFile(name, true);
    for (const PlannedBag& bag : plan)
    {
      const fs::path dir = canonicalPath(bag.dir);
      // Compares whole path components: /out/b/x.yaml relative to /out/b is "x.yaml", so inside,
      // while /out/b2/x.yaml gives "../b2/x.yaml".
      const fs::path relative = path.lexically_relative(dir);
      const bool inside = !relative.empty() && *relative.begin() != "..";
      over = over || (own_folders ? inside : path.parent_path() == dir && isReportFile(name, false));
    }
    if (over)
      return input.what + " " + input.path + " is a file the report writes in " + out_dir +
             ": copy it elsewhere or report into another --out";
  }
  return "";
}

// Moves by renaming, so `work` and `dir` must be on one file system. A missing or empty `dir` is
// replaced by the first rename.
std::string installFolder(const std::string& work, const std::string& dir)
{
  std::error_code error;
  fs::rename(work, dir, error);
  if (!error)
    return "";
  // Systems may report a target that is not empty by either code; other errors would not be cured
  // by moving the old folder away.
  if (error != std::errc::directory_not_empty && error != std::errc::file_exists)
    return "cannot rename " + work + " to " + dir + ": " + error.message();
  // An older report: moved aside, replaced, then removed.
  const fs::path final_path(dir);
  // Next to the old folder, so that the move is a plain rename, and hidden, so that
  // completeFolders passes over it.
  const fs::path old = final_path.parent_path() / ("." + final_path.filename().string() + ".old-" + shortHash(work));
  fs::remove_all(old, error);
  fs::rename(dir, old, error);
  if (!error)
    fs::rename(work, dir, error);
  if (error)
    return "cannot replace " + dir + ": " + error.message();
  // Its outcome is ignored, since the new report is already in place.
  fs::remove_all(old, error);
  return "";
}
}  // namespace radar_report
