// The parent and worker processes of drive_report.
#include "radar_report/runner.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <radar_history/drive_setup_reader.h>
#include <radar_history/history.h>
#include <radar_history/report_folder.h>
#include <ros/console.h>

#include "radar_report/bag_report.h"
#include "radar_report/gate_setup.h"
#include "radar_report/on_threads.h"
#include "radar_report/recorded_setup.h"
#include "radar_report/report_folders.h"
#include "radar_report/report_files.h"
#include "radar_report/report_mounting.h"

namespace radar_report
{
namespace
{
// Messages from a worker, one a line: "P <done> <total>" (progress),
// "L <text>" (a line for standard output), "E <reason>" (the bag failed),
// "H <reason>" (its complete report could not be stored in the history).
const char kProgress = 'P';
const char kLine = 'L';
const char kError = 'E';
const char kHistoryError = 'H';

const int kBarWidth = 30;
const double kProgressInterval = 0.05;  // s between progress reports of a bag
const double kRedrawInterval = 0.1;     // s between redraws of the bars

// Text for standard output held until its bag is done, in a temporary file
// (a bag's verdict lines are as long as its drive).
class HeldText
{
public:
  HeldText() = default;
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;
  ~HeldText()
  {
    if (file_)
      std::fclose(file_);
  }

  void add(const std::string& text)
  {
    if (!file_)
      file_ = std::tmpfile();
    if (!file_ || std::fwrite(text.data(), 1, text.size(), file_) != text.size())
      lost_ = true;
  }

  // Writes the text held to `out`; false when some of it was lost.
  bool writeTo(std::ostream& out)
  {
    if (file_)
    {
      std::rewind(file_);
      char buf[65536];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
        out.write(buf, static_cast<std::streamsize>(n));
      lost_ = lost_ || std::ferror(file_);
    }
    out << std::flush;
    return !lost_;
  }

private:
  std::FILE* file_ = nullptr;
  bool lost_ = false;
};

struct Job
{
  std::string bag;
  std::string dir;       // the report folder's final name
  std::string work_dir;  // where the worker writes it
  pid_t pid = -1;
  int fd = -1;
  std::string pending;  // bytes read, not yet a whole message
  HeldText out;         // text for standard output
  std::string error;
  std::string history_error;  // why its complete report is not in the history
  size_t done = 0, total = 0;
  int printed_tenth = -1;  // plain progress: last tenth printed
};

std::string baseName(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Progress on standard error: bars redrawn in place on a terminal, plain
// lines otherwise.
class Display
{
public:
  explicit Display(bool terminal) : terminal_(terminal) {}

  // A line that stays, printed above the bars.
  void note(const std::string& line, bool is_error)
  {
    clear();
    if (is_error)
      ROS_ERROR_STREAM(line);
    else
      std::cerr << line << std::endl;
    draw();
  }

  void update(const std::vector<Job*>& running, bool force)
  {
    running_ = running;
    if (!terminal_)
    {
      for (Job* j : running_)
      {
        if (j->total == 0)
          continue;  // the worker has not counted the bag's frames yet
        const int tenth = static_cast<int>(10 * j->done / j->total);
        if (tenth > j->printed_tenth)
        {
          j->printed_tenth = tenth;
          // One write, so that diagnostics of a bag processed here do not
          // land inside the line.
          std::cerr << baseName(j->bag) + ": " + std::to_string(10 * tenth) + "% (" + std::to_string(j->done) + " of " +
                           std::to_string(j->total) + " frames)\n"
                    << std::flush;
        }
      }
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!force && std::chrono::duration<double>(now - last_draw_).count() < kRedrawInterval)
      return;
    clear();
    draw();
  }

private:
  void clear()
  {
    if (!terminal_)
      return;
    for (int i = 0; i < drawn_; ++i)
      std::cerr << "\033[1A\r\033[2K";
    drawn_ = 0;
  }

  void draw()
  {
    if (!terminal_)
      return;
    for (const Job* j : running_)
    {
      const size_t filled = j->total ? kBarWidth * j->done / j->total : 0;
      std::cerr << "[" << std::string(filled, '#') << std::string(kBarWidth - filled, '.') << "] " << j->done << "/"
                << j->total << " frames  " << baseName(j->bag) << "\n";
      ++drawn_;
    }
    std::cerr << std::flush;
    last_draw_ = std::chrono::steady_clock::now();
  }

  bool terminal_;
  int drawn_ = 0;
  std::vector<Job*> running_;
  std::chrono::steady_clock::time_point last_draw_;
};

// Writes rollup.csv and index.html at the top of `out_dir`.
std::string writeRollup(const std::vector<RollupRow>& rows, const std::string& out_dir)
{
  std::ostringstream csv;
  writeRollupCsv(csv, rows);
  std::string error = writeFileAtomically(out_dir + "/rollup.csv", csv.str());
  if (error.empty())
    error = writeFileAtomically(out_dir + "/index.html", indexPage(rows));
  return error;
}

bool startJob(Job& job, const ReportOptions& options, const std::string& program)
{
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
  {
    job.error = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  const std::vector<std::string> args = workerArguments(options, job.bag, job.work_dir, job.dir, fds[1]);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  job.pid = ::fork();
  if (job.pid == 0)
  {
    ::fcntl(fds[1], F_SETFD, 0);  // the worker's end stays open across exec
    ::execv(program.c_str(), argv.data());
    std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (job.pid < 0)
  {
    ::close(fds[0]);
    job.error = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  job.fd = fds[0];
  return true;
}

void takeMessages(Job& job)
{
  size_t end;
  while ((end = job.pending.find('\n')) != std::string::npos)
  {
    const std::string message = job.pending.substr(0, end);
    job.pending.erase(0, end + 1);
    if (message.size() < 2)
      continue;
    const std::string body = message.substr(2);
    if (message[0] == kLine)
      job.out.add(body + "\n");
    else if (message[0] == kError)
      job.error = body;
    else if (message[0] == kHistoryError)
      job.history_error = body;
    else if (message[0] == kProgress)
    {
      std::istringstream in(body);
      in >> job.done >> job.total;
    }
  }
}

// Waits for the worker and returns whether the bag was processed.
bool finishJob(Job& job)
{
  ::close(job.fd);
  job.fd = -1;
  int status = 0;
  while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok && job.error.empty())
    job.error = WIFSIGNALED(status) ? "the worker was ended by signal " + std::to_string(WTERMSIG(status))
                                    : "the worker failed with status " + std::to_string(WEXITSTATUS(status));
  return ok && job.error.empty();
}

// A message to the parent; false when the parent is gone.
bool send(FILE* parent, char kind, const std::string& body)
{
  return std::fprintf(parent, "%c %s\n", kind, body.c_str()) > 0;
}

// The one step after every file of a bag's report is written: the
// completion mark, last of the files, then with --db the finished report
// stored in the history (under the folder's final name). Returns an empty
// string, else why the report is not complete; `history_error` receives why
// the complete report could not be stored.
std::string reportComplete(const ReportOptions& options, std::string& history_error)
{
  const std::string error = writeCompletionMark(options.out_dir, options.bags.front());
  if (!error.empty() || options.db.empty())
    return error;
  try
  {
    radar_history::BagRecord record = radar_history::readReportFolder(options.out_dir, options.vehicle);
    if (!options.report_folder.empty())
      record.report_folder = std::filesystem::absolute(options.report_folder).lexically_normal().string();
    radar_history::History(options.db).store(record);
  }
  catch (const radar_history::HistoryError& e)
  {
    history_error = std::string("the report is not stored in the history: ") + e.what();
  }
  return "";
}

// Processes the one bag of `options` into options.out_dir: its report files
// and, with --lines, its verdict lines and summary for standard output (each
// line to `line`). Tells `progress` the frames read so far and in all, at most every
// kProgressInterval and once the bag is read. Returns an empty string, else
// the reason the bag could not be processed; `history_error` receives why
// its complete report could not be stored (--db).
std::string reportBag(const ReportOptions& options, const std::string& default_calib, const ProgressFn& progress,
                      const std::function<void(const std::string&)>& line, std::string& history_error)
{
  const std::string& bag = options.bags.front();
  // An older report in the folder stops counting as complete.
  if (!removeCompletionMark(options.out_dir))
    return "cannot remove the completion mark in " + options.out_dir;
  // Opened once for the recorded set-up and the frames.
  rosbag::Bag open_bag;
  std::string error = openBag(bag, open_bag);
  ReportSetup chosen;
  radar_check_msgs::DriveSetup recorded;
  if (error.empty())
    error = chooseSetup(options, default_calib,
                        radar_history::recordedDriveSetup(open_bag, recorded) ? &recorded : nullptr, chosen);
  if (error.empty() && chosen.use_recorded)
    error = applyReportOptions(options, chosen.gate);
  const GateSetup& setup = chosen.gate;
  BagReport report;
  VerdictFiles verdict_files(options.out_dir, options.lines);
  if (error.empty())
  {
    size_t reported = 0;
    auto last = std::chrono::steady_clock::now();
    error = processOpenBag(
        open_bag, bag, setup, options.radars, report,
        [&](size_t done, size_t total)
        {
          const auto now = std::chrono::steady_clock::now();
          if (done != total && std::chrono::duration<double>(now - last).count() < kProgressInterval)
            return;
          last = now;
          reported = done;
          progress(done, total);
        },
        [&](const RadarRun& run) { return verdict_files.sinkFor(run); });
    if (error.empty() && reported != report.frames)
      progress(report.frames, report.frames);
  }
  PageSetup page;
  page.bag = bag;
  page.changed = chosen.changed;
  page.params_file = chosen.use_recorded ? recordedSetupName(chosen.recorded) : options.params_file;
  page.sensors_file = options.sensors_file;
  if (error.empty())
    report.setup_notes = setupNotes(chosen, report);
  page.notes = report.setup_notes;
  if (error.empty())
    error = verdict_files.commit();
  if (error.empty())
    error = writeReportFiles(report, options.out_dir, setup, page, "");
  if (error.empty() && !options.write_calib.empty())
    error = writeCorrectedCalibration(report, setup.calib_file, options.write_calib);
  if (error.empty())
    error = reportComplete(options, history_error);
  if (!error.empty() || !options.lines)
    return error;
  error = verdict_files.forEachLine(line);
  std::ostringstream check;
  writeSummary(check, report, bag);
  std::istringstream summary(check.str());
  for (std::string text; std::getline(summary, text);)
    line(text);
  return error;
}

// Processes the bag of `job` in this process as a worker would, showing its
// progress; what the gate's calibration reader prints goes with the
// diagnostics meanwhile.
void runHere(Job& job, const ReportOptions& options, Display& display)
{
  ReportOptions one = options;
  one.bags = {job.bag};
  one.out_dir = job.work_dir;
  // The folder's final name, unless a caller that moves it names another.
  if (one.report_folder.empty())
    one.report_folder = job.dir;
  const std::vector<Job*> running = {&job};
  display.update(running, true);
  std::cout << std::flush;
  std::fflush(stdout);
  const int out = ::dup(STDOUT_FILENO);
  if (out >= 0)
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
  job.error = reportBag(
      one, options.default_calib,
      [&](size_t done, size_t total)
      {
        job.done = done;
        job.total = total;
        display.update(running, false);
      },
      [&](const std::string& line) { job.out.add(line + "\n"); }, job.history_error);
  std::cout << std::flush;
  std::fflush(stdout);
  if (out >= 0)
  {
    ::dup2(out, STDOUT_FILENO);
    ::close(out);
  }
}
}  // namespace

int runRollup(const ReportOptions& options)
{
  std::error_code error_code;
  if (!std::filesystem::is_directory(options.out_dir, error_code))
  {
    ROS_ERROR_STREAM("drive_report: cannot read the folder " << options.out_dir << ": "
                                                             << (error_code ? error_code.message() : "not a folder"));
    return 1;
  }
  std::vector<std::string> unmarked, errors;
  const std::vector<std::string> dirs = completeFolders(options.out_dir, unmarked);
  for (const std::string& dir : unmarked)
    errors.push_back(dir + " holds no complete report (no " + kCompletionMark +
                     "): its bag is not in the roll-up; report it again (--resume)");
  const std::vector<RollupRow> rows = collectRollup(dirs, options.out_dir, errors);
  for (const std::string& error : errors)
    ROS_ERROR_STREAM("drive_report: " << error);
  if (rows.empty() && errors.empty())
  {
    ROS_ERROR_STREAM("drive_report: no complete bag report folder in " << options.out_dir);
    return 1;
  }
  const std::string error = writeRollup(rows, options.out_dir);
  if (!error.empty())
  {
    ROS_ERROR_STREAM("drive_report: " << error);
    return 1;
  }
  std::cout << rollupTable(rows) << std::flush;
  return errors.empty() ? 0 : 1;
}

int runPlan(const ReportOptions& options)
{
  std::vector<PlannedBag> plan;
  const std::string error = planBags(options.bags, options.out_dir, options.folder_per_bag, plan);
  if (!error.empty())
  {
    ROS_ERROR_STREAM("drive_report: " << error);
    return 1;
  }
  for (const PlannedBag& bag : plan)
    std::cout << planLine(bag, options.out_dir) << "\n";
  std::cout << std::flush;
  return 0;
}

int runBags(const ReportOptions& options, const std::string& program, const std::string& calib_file)
{
  if (options.rollup_only)
    return runRollup(options);
  if (options.plan)
    return runPlan(options);
  std::vector<PlannedBag> plan;
  const std::string dir_error = planBags(options.bags, options.out_dir, options.folder_per_bag, plan);
  if (!dir_error.empty())
  {
    ROS_ERROR_STREAM("drive_report: " << dir_error);
    return 1;
  }
  std::vector<InputFile> inputs = {{"the calibration file", calib_file},
                                   {"the parameter file", options.params_file},
                                   {"the sensors file", options.sensors_file}};
  for (const std::string& bag : options.bags)
    inputs.push_back({"the bag", bag});
  const bool own_folders = options.bags.size() > 1 || options.folder_per_bag;
  const std::string over = inputWrittenOver(inputs, plan, options.out_dir, own_folders);
  if (!over.empty())
  {
    ROS_ERROR_STREAM("drive_report: " << over);
    return 1;
  }
  std::error_code error_code;
  if (own_folders && !std::filesystem::create_directories(options.out_dir, error_code) && error_code)
  {
    ROS_ERROR_STREAM("drive_report: cannot create the folder " << options.out_dir << ": " << error_code.message());
    return 1;
  }
  std::vector<Job> jobs(options.bags.size());
  for (size_t i = 0; i < jobs.size(); ++i)
  {
    jobs[i].bag = options.bags[i];
    jobs[i].dir = plan[i].dir;
    jobs[i].work_dir = plan[i].dir;
  }

  Display display(::isatty(STDERR_FILENO) == 1);
  std::mutex shown;  // the display, standard output, `running` and `failed`
  std::vector<Job*> running;
  int failed = 0;
  const auto report = [&](Job& job, bool ok)
  {
    std::error_code ignored;
    if (ok && job.work_dir != job.dir)
      job.error = installFolder(job.work_dir, job.dir);
    if (!ok && job.work_dir != job.dir)
      std::filesystem::remove_all(job.work_dir, ignored);
    ok = ok && job.error.empty();
    std::lock_guard<std::mutex> lock(shown);
    running.erase(std::remove(running.begin(), running.end(), &job), running.end());
    display.update(running, false);
    if (!job.out.writeTo(std::cout) && job.error.empty())
      job.error = "some of its output was lost: no room for a temporary file";
    if (ok)
      display.note(baseName(job.bag) + ": done, " + std::to_string(job.total) + " frames, report in " + job.dir, false);
    // A report written but not stored fails the run, the report kept.
    if (ok && !job.history_error.empty())
    {
      ++failed;
      display.note("drive_report: " + job.bag + ": " + job.history_error, true);
    }
    else if (!ok)
    {
      ++failed;
      display.note("drive_report: " + job.bag + ": " + job.error, true);
    }
  };
  // Up to --jobs bags at once, each watched from a thread of its own while
  // its worker process works (a single bag processed here).
  onThreads(jobs.size(), static_cast<size_t>(options.jobs),
            [&](size_t index)
            {
              Job& job = jobs[index];
              if (options.resume && plan[index].state == FolderState::kComplete)
              {
                std::lock_guard<std::mutex> lock(shown);
                display.note(baseName(job.bag) + ": complete in " + job.dir + ", skipped", false);
                return;
              }
              if (own_folders)
              {
                const size_t slash = job.dir.find_last_of('/');
                job.work_dir = job.dir.substr(0, slash + 1) + "." + job.dir.substr(slash + 1) + ".partial-XXXXXX";
                if (!::mkdtemp(&job.work_dir[0]))
                {
                  job.error = "cannot create a folder in " + options.out_dir + ": " + std::strerror(errno);
                  job.work_dir = job.dir;
                  report(job, false);
                  return;
                }
              }
              if (jobs.size() == 1)
              {
                runHere(job, options, display);
                report(job, job.error.empty());
                return;
              }
              if (!startJob(job, options, program))
              {
                report(job, false);
                return;
              }
              {
                std::lock_guard<std::mutex> lock(shown);
                running.push_back(&job);
                display.update(running, true);
              }
              char buf[65536];
              for (;;)
              {
                const ssize_t n = ::read(job.fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR)
                  continue;
                if (n <= 0)
                  break;
                std::lock_guard<std::mutex> lock(shown);
                job.pending.append(buf, static_cast<size_t>(n));
                takeMessages(job);
                display.update(running, false);
              }
              report(job, finishJob(job));
            });

  // The roll-up of every complete report of these bags.
  std::vector<std::string> complete, errors;
  for (const Job& job : jobs)
    if (folderState(job.dir, job.bag) == FolderState::kComplete)
      complete.push_back(job.dir);
  const std::vector<RollupRow> rows = collectRollup(complete, options.out_dir, errors);
  for (const std::string& error : errors)
    ROS_ERROR_STREAM("drive_report: " << error);
  failed += static_cast<int>(errors.size());
  if (own_folders)
  {
    const std::string error = writeRollup(rows, options.out_dir);
    if (!error.empty())
    {
      ROS_ERROR_STREAM("drive_report: " << error);
      ++failed;
    }
  }
  if (!rows.empty())
    std::cout << rollupTable(rows) << std::flush;
  return failed ? 1 : 0;
}

int runWorker(const ReportOptions& options, const std::string& default_calib)
{
  FILE* parent = ::fdopen(options.worker_fd, "w");
  if (!parent)
    return 1;
  ::fcntl(options.worker_fd, F_SETFD, FD_CLOEXEC);
  // What the gate's calibration reader prints goes with the diagnostics.
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  std::string history_error;
  const std::string error = reportBag(
      options, default_calib,
      [&](size_t done, size_t total)
      {
        send(parent, kProgress, std::to_string(done) + " " + std::to_string(total));
        std::fflush(parent);
      },
      [&](const std::string& line) { send(parent, kLine, line); }, history_error);
  if (!error.empty())
  {
    send(parent, kError, error);
    std::fclose(parent);
    return 1;
  }
  if (!history_error.empty())
    send(parent, kHistoryError, history_error);
  return std::fclose(parent) == 0 ? 0 : 1;
}

}  // namespace radar_report
