// Where each bag's report goes and when it is complete: the one rule that
// drive_report (--jobs, --resume, --rollup, --plan) and the fleet's scripts
// (through drive_report --plan) follow.
//
// A report is complete when its completion mark, report_complete.txt, is in
// its folder: written last, after every other file, it names the bag it was
// made from (its canonical path) and the bag's size and modification time
// then, so that a bag replaced since (or another bag of the same name) is no
// longer complete.
#ifndef RADAR_REPORT_REPORT_FOLDERS_H
#define RADAR_REPORT_REPORT_FOLDERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "radar_report/report_page.h"

namespace radar_report
{
// The completion mark's file name in a report folder.
extern const char kCompletionMark[];

// What the mark records of a bag.
struct BagIdentity
{
  std::string path;  // canonical: absolute, links resolved
  uintmax_t size = 0;
  int64_t mtime_ns = 0;  // modification time, ns since the epoch

  bool operator==(const BagIdentity& o) const { return path == o.path && size == o.size && mtime_ns == o.mtime_ns; }
};

// The bag at `bag` as it is now; false when it cannot be looked at.
bool identifyBag(const std::string& bag, BagIdentity& identity);

// The bag's path made absolute and, where it exists, free of links; "." and
// ".." and repeated slashes taken out as written where it does not.
std::string canonicalPath(const std::string& path);

// Where the report of each bag goes (into `dirs`): `out_dir` itself for one
// bag, else a folder per bag in `out_dir`, named after the bag's file
// without ".bag"; a name that several bags of the set share gets "~" and
// eight hexadecimal digits of a hash of the bag's canonical path, so that
// every bag has a folder of its own and its name depends only on its path
// and the set of bags. A name never starts with "." (those are folders in
// the making). Returns an empty string, or the reason (a bag given twice).
std::string reportDirs(const std::vector<std::string>& bags, const std::string& out_dir,
                       std::vector<std::string>& dirs);

// The state of one bag's report folder.
enum class FolderState
{
  kToDo,      // no complete report (no folder, or no completion mark)
  kComplete,  // the mark names the bag as it is now
  kChanged,   // the mark names the bag, but its size or time has changed since
  kOtherBag,  // the mark names another bag (reported into the same --out before)
};

// The state of the report in `dir` for the bag `bag`; `marked` receives the
// bag the mark names (empty without a mark).
FolderState folderState(const std::string& dir, const std::string& bag, std::string* marked = nullptr);

// The completion mark of the report of `bag` in `dir`, written last.
// Returns an empty string, else the reason.
std::string writeCompletionMark(const std::string& dir, const std::string& bag);

// Removes the completion mark in `dir` (the folder's report stops counting
// as complete); true when there is none afterwards.
bool removeCompletionMark(const std::string& dir);

// One bag of a plan: its folder and its state.
struct PlannedBag
{
  std::string bag;
  std::string dir;
  FolderState state = FolderState::kToDo;
  std::string marked;  // the bag the folder's mark names
};

// Where each of `bags` is reported and the state of its folder. One bag
// (unless `folder_per_bag`) is reported into `out_dir` itself. Otherwise a
// bag whose complete report is in a folder of `out_dir` (its mark names the
// bag, as it is now or as it was) keeps that folder; the others get folders
// named as reportDirs names them, a name already holding a complete report
// of another bag counting as shared, so that no report of another bag is
// ever written over. Returns an empty string, or the reason (a bag given
// twice).
std::string planBags(const std::vector<std::string>& bags, const std::string& out_dir, bool folder_per_bag,
                     std::vector<PlannedBag>& plan);

// The plan's line of a bag, as drive_report --plan prints it: the state
// ("todo", "done", "changed" or "other"), the folder's name relative to
// --out ("." for one bag), the bag as given, separated by tabs.
std::string planLine(const PlannedBag& bag, const std::string& out_dir);

// The complete report folders in `out_dir` (not hidden, with a completion
// mark), sorted; `unmarked` receives the other folders that are not hidden.
std::vector<std::string> completeFolders(const std::string& out_dir, std::vector<std::string>& unmarked);

// The roll-up rows of the complete report folders `dirs`, each named
// relative to `out_dir` ("." for out_dir itself). A folder that is not
// complete after all (its mark does not read, or its bag changed since the
// report) or whose rollup.csv does not read is an error of `errors`
// ("<bag>: ...", the folder for a mark that does not read) and left out.
std::vector<RollupRow> collectRollup(const std::vector<std::string>& dirs, const std::string& out_dir,
                                     std::vector<std::string>& errors);

// Whether a file named `name` is one that a report writes into its folder
// (or, `top`, one of the roll-up's at the top of --out).
bool isReportFile(const std::string& name, bool top);

// A file the run reads, named for a message ("the calibration file").
struct InputFile
{
  std::string what;
  std::string path;
};

// The first of `inputs` that the reports of `plan` would write over: a
// report file of a bag reported into --out itself, any file in a bag's
// folder of its own (`own_folders`: replaced whole) or the roll-up's files
// at the top of --out. Returns the refusal's reason, or an empty string.
std::string inputWrittenOver(const std::vector<InputFile>& inputs, const std::vector<PlannedBag>& plan,
                             const std::string& out_dir, bool own_folders);

// Puts the complete folder `work` in place of `dir` (replacing an older
// report there). Returns an empty string, else the reason.
std::string installFolder(const std::string& work, const std::string& dir);
}  // namespace radar_report

#endif  // RADAR_REPORT_REPORT_FOLDERS_H
