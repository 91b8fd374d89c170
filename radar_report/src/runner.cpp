// The parent and worker processes of drive_report.
#include "radar_report/runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <ros/console.h>

#include "radar_report/bag_report.h"
#include "radar_report/gate_setup.h"
#include "radar_report/recorded_setup.h"
#include "radar_report/report_files.h"
#include "radar_report/report_mounting.h"

namespace radar_report
{
namespace
{
// Messages from a worker, one a line: "P <done> <total>" (progress),
// "L <text>" (a line for standard output), "E <reason>" (the bag failed).
const char kProgress = 'P';
const char kLine = 'L';
const char kError = 'E';

const int kBarWidth = 30;
const double kProgressInterval = 0.05;  // s between progress reports of a bag
const double kRedrawInterval = 0.1;     // s between redraws of the bars

struct Job
{
  std::string bag;
  std::string dir;       // the report folder's final name
  std::string work_dir;  // where the worker writes it
  pid_t pid = -1;
  int fd = -1;
  std::string pending;  // bytes read, not yet a whole message
  std::string out;      // text for standard output
  std::string error;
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

// The bag's path made absolute and, where it exists, free of links; "."
// and ".." and repeated slashes taken out as written where it does not.
std::string canonicalPath(const std::string& path)
{
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved))
    return resolved;
  char cwd[PATH_MAX];
  const std::string absolute =
      !path.empty() && path[0] == '/' ? path : std::string(::getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + path;
  std::vector<std::string> parts;
  std::istringstream in(absolute);
  for (std::string part; std::getline(in, part, '/');)
    if (part == "..")
    {
      if (!parts.empty())
        parts.pop_back();
    }
    else if (!part.empty() && part != ".")
      parts.push_back(part);
  std::string out;
  for (const std::string& part : parts)
    out += "/" + part;
  return out.empty() ? "/" : out;
}

// Eight hexadecimal digits of the 64-bit FNV-1a hash of `text`.
std::string shortHash(const std::string& text)
{
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text)
  {
    h ^= c;
    h *= 1099511628211ull;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%08llx", static_cast<unsigned long long>(h >> 32));
  return out;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void removeTree(const std::string& dir) { ::nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

bool isDir(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Puts the complete folder `work` in place of `dir` (replacing an older
// report there). Returns an empty string, else the reason.
std::string installFolder(const std::string& work, const std::string& dir)
{
  if (::rename(work.c_str(), dir.c_str()) == 0)
    return "";
  if (errno != ENOTEMPTY && errno != EEXIST)
    return "cannot rename " + work + " to " + dir + ": " + std::strerror(errno);
  // An older report: moved aside, replaced, then removed.
  const size_t slash = dir.find_last_of('/');
  std::string old = dir.substr(0, slash + 1) + "." + dir.substr(slash + 1) + ".old-XXXXXX";
  if (!::mkdtemp(&old[0]) || ::rename(dir.c_str(), old.c_str()) != 0 || ::rename(work.c_str(), dir.c_str()) != 0)
    return "cannot replace " + dir + ": " + std::strerror(errno);
  removeTree(old);
  return "";
}

// The roll-up rows of the complete report folders `dirs` (those without a
// readable rollup.csv are left out), each named relative to `out_dir`.
std::vector<RollupRow> collectRollup(const std::vector<std::string>& dirs, const std::string& out_dir)
{
  std::vector<RollupRow> rows;
  for (const std::string& dir : dirs)
  {
    std::ifstream in(dir + "/rollup.csv");
    std::stringstream text;
    text << in.rdbuf();
    if (in && isFile(dir + "/report.html"))
      readRollupCsv(text.str(), dir.substr(out_dir.size() + 1), rows);
  }
  return rows;
}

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
  const std::vector<std::string> args = workerArguments(options, job.bag, job.work_dir, fds[1]);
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
      job.out += body + "\n";
    else if (message[0] == kError)
      job.error = body;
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

// Processes the one bag of `options` into options.out_dir: its report files
// and, with --lines, its verdict lines and summary for standard output (into
// `lines`). Tells `progress` the frames read so far and in all, at most every
// kProgressInterval and once the bag is read. Returns an empty string, else
// the reason the bag could not be processed.
std::string reportBag(const ReportOptions& options, const std::string& default_calib, const ProgressFn& progress,
                      std::vector<std::string>& lines)
{
  const std::string& bag = options.bags.front();
  // Opened once for the recorded set-up and the frames.
  rosbag::Bag open_bag;
  std::string error = openBag(bag, open_bag);
  ReportSetup chosen;
  if (error.empty())
    error = chooseSetup(options, default_calib, chosen, &open_bag);
  if (error.empty() && chosen.use_recorded)
    error = applyReportOptions(options, chosen.gate);
  const GateSetup& setup = chosen.gate;
  BagReport report;
  if (error.empty())
  {
    size_t reported = 0;
    auto last = std::chrono::steady_clock::now();
    error = processOpenBag(open_bag, bag, setup, options.radars, report,
                           [&](size_t done, size_t total)
                           {
                             const auto now = std::chrono::steady_clock::now();
                             if (done != total && std::chrono::duration<double>(now - last).count() < kProgressInterval)
                               return;
                             last = now;
                             reported = done;
                             progress(done, total);
                           });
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
    error = writeReportFiles(report, options.out_dir, setup, page, "");
  if (error.empty() && !options.write_calib.empty())
    error = writeCorrectedCalibration(report, setup.calib_file, options.write_calib);
  if (!error.empty() || !options.lines)
    return error;
  for (const RadarRun& run : report.radars)
    for (const std::string& line : run.lines())
      lines.push_back(line);
  std::ostringstream check;
  writeSummary(check, report, bag);
  std::istringstream summary(check.str());
  for (std::string line; std::getline(summary, line);)
    lines.push_back(line);
  return "";
}

// Processes the bag of `job` in this process as a worker would, showing its
// progress; what the gate's calibration reader prints goes with the
// diagnostics meanwhile.
void runHere(Job& job, const ReportOptions& options, Display& display)
{
  ReportOptions one = options;
  one.bags = {job.bag};
  one.out_dir = job.work_dir;
  const std::vector<Job*> running = {&job};
  display.update(running, true);
  std::cout << std::flush;
  std::fflush(stdout);
  const int out = ::dup(STDOUT_FILENO);
  if (out >= 0)
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
  std::vector<std::string> lines;
  job.error = reportBag(
      one, options.default_calib,
      [&](size_t done, size_t total)
      {
        job.done = done;
        job.total = total;
        display.update(running, false);
      },
      lines);
  std::cout << std::flush;
  std::fflush(stdout);
  if (out >= 0)
  {
    ::dup2(out, STDOUT_FILENO);
    ::close(out);
  }
  for (const std::string& line : lines)
    job.out += line + "\n";
}
}  // namespace

std::string reportDirs(const std::vector<std::string>& bags, const std::string& out_dir, std::vector<std::string>& dirs)
{
  dirs.clear();
  if (bags.size() == 1)
  {
    dirs.push_back(out_dir);
    return "";
  }
  std::vector<std::string> paths, names;
  std::map<std::string, size_t> first_of;
  for (const std::string& bag : bags)
  {
    paths.push_back(canonicalPath(bag));
    const auto seen = first_of.emplace(paths.back(), paths.size() - 1);
    if (!seen.second)
      return "the bag " + bag + " is given twice (as " + bags[seen.first->second] + ")";
    std::string name = baseName(bag);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bag") == 0)
      name.resize(name.size() - 4);
    if (name.empty() || name[0] == '.')
      name = "bag" + name;  // never hidden: hidden names are work in progress
    names.push_back(name);
  }
  // Names shared by several bags (or with a file of the top folder) get a
  // hash of the bag's path; a name still shared after that, a hash of the
  // path and a salt, until every name is unique.
  for (int salt = 0;; ++salt)
  {
    std::map<std::string, int> uses;
    for (const std::string& name : names)
      ++uses[name];
    bool unique = true;
    for (size_t i = 0; i < names.size(); ++i)
      if (uses[names[i]] > 1 || names[i] == "rollup.csv" || names[i] == "index.html")
      {
        unique = false;
        names[i] += "~" + shortHash(salt ? paths[i] + "#" + std::to_string(salt) : paths[i]);
      }
    if (unique)
      break;
  }
  for (const std::string& name : names)
    dirs.push_back(out_dir + "/" + name);
  return "";
}

bool reportComplete(const std::string& dir, bool own_folder)
{
  return own_folder ? isDir(dir) : isFile(dir + "/report.html");
}

int runRollup(const ReportOptions& options)
{
  std::vector<std::string> dirs;
  if (DIR* d = ::opendir(options.out_dir.c_str()))
  {
    while (const dirent* e = ::readdir(d))
      if (e->d_name[0] != '.' && isDir(options.out_dir + "/" + e->d_name))
        dirs.push_back(options.out_dir + "/" + e->d_name);
    ::closedir(d);
  }
  else
  {
    ROS_ERROR_STREAM("drive_report: cannot read the folder " << options.out_dir << ": " << std::strerror(errno));
    return 1;
  }
  std::sort(dirs.begin(), dirs.end());
  const std::vector<RollupRow> rows = collectRollup(dirs, options.out_dir);
  if (rows.empty())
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
  return 0;
}

int runBags(const ReportOptions& options, const std::string& program)
{
  if (options.rollup_only)
    return runRollup(options);
  std::vector<std::string> dirs;
  const std::string dir_error = reportDirs(options.bags, options.out_dir, dirs);
  if (!dir_error.empty())
  {
    ROS_ERROR_STREAM("drive_report: " << dir_error);
    return 1;
  }
  const bool own_folders = options.bags.size() > 1;
  if (own_folders && !makeDirs(options.out_dir))
  {
    ROS_ERROR_STREAM("drive_report: cannot create the folder " << options.out_dir << ": " << std::strerror(errno));
    return 1;
  }
  std::vector<Job> jobs(options.bags.size());
  for (size_t i = 0; i < jobs.size(); ++i)
  {
    jobs[i].bag = options.bags[i];
    jobs[i].dir = dirs[i];
    jobs[i].work_dir = dirs[i];
  }

  Display display(::isatty(STDERR_FILENO) == 1);
  std::vector<Job*> running;
  size_t next = 0;
  int failed = 0;
  auto report = [&](Job& job, bool ok)
  {
    if (ok && job.work_dir != job.dir)
      job.error = installFolder(job.work_dir, job.dir);
    if (!ok && job.work_dir != job.dir)
      removeTree(job.work_dir);
    ok = ok && job.error.empty();
    std::cout << job.out << std::flush;
    if (ok)
      display.note(baseName(job.bag) + ": done, " + std::to_string(job.total) + " frames, report in " + job.dir, false);
    else
    {
      ++failed;
      display.note("drive_report: " + job.bag + ": " + job.error, true);
    }
  };

  while (next < jobs.size() || !running.empty())
  {
    while (next < jobs.size() && running.size() < static_cast<size_t>(options.jobs))
    {
      Job& job = jobs[next++];
      if (options.resume && reportComplete(job.dir, own_folders))
      {
        display.note(baseName(job.bag) + ": complete in " + job.dir + ", skipped", false);
        continue;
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
          continue;
        }
      }
      if (jobs.size() == 1)
      {
        runHere(job, options, display);
        report(job, job.error.empty());
      }
      else if (startJob(job, options, program))
        running.push_back(&job);
      else
        report(job, false);
    }
    if (running.empty())
      continue;
    display.update(running, true);

    std::vector<pollfd> fds;
    for (Job* j : running)
      fds.push_back(pollfd{j->fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR)
      break;
    std::vector<Job*> still, ended_jobs;
    for (size_t i = 0; i < running.size(); ++i)
    {
      Job& job = *running[i];
      bool ended = false;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
      {
        char buf[65536];
        const ssize_t n = ::read(job.fd, buf, sizeof buf);
        if (n > 0)
        {
          job.pending.append(buf, static_cast<size_t>(n));
          takeMessages(job);
        }
        else if (n == 0 || errno != EINTR)
          ended = true;
      }
      (ended ? ended_jobs : still).push_back(&job);
    }
    running.swap(still);
    display.update(running, false);
    for (Job* job : ended_jobs)
      report(*job, finishJob(*job));
  }

  // The roll-up of every complete folder of these bags.
  std::vector<std::string> complete;
  for (const Job& job : jobs)
    if (reportComplete(job.dir, own_folders))
      complete.push_back(job.dir);
  std::vector<RollupRow> rows;
  if (own_folders)
  {
    rows = collectRollup(complete, options.out_dir);
    const std::string error = writeRollup(rows, options.out_dir);
    if (!error.empty())
    {
      ROS_ERROR_STREAM("drive_report: " << error);
      ++failed;
    }
  }
  else if (!complete.empty())
  {
    std::ifstream in(options.out_dir + "/rollup.csv");
    std::stringstream text;
    text << in.rdbuf();
    readRollupCsv(text.str(), ".", rows);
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
  std::vector<std::string> lines;
  const std::string error = reportBag(
      options, default_calib,
      [&](size_t done, size_t total)
      {
        send(parent, kProgress, std::to_string(done) + " " + std::to_string(total));
        std::fflush(parent);
      },
      lines);
  if (!error.empty())
  {
    send(parent, kError, error);
    std::fclose(parent);
    return 1;
  }
  for (const std::string& line : lines)
    send(parent, kLine, line);
  return std::fclose(parent) == 0 ? 0 : 1;
}

}  // namespace radar_report
