// The parent and worker processes of drive_report.
#include "radar_report/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>

#include <ros/console.h>

#include "radar_report/bag_report.h"
#include "radar_report/gate_setup.h"
#include "radar_report/report_files.h"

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
const double kRedrawInterval = 0.1;  // s between redraws of the bars

struct Job
{
  std::string bag;
  std::string dir;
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
          std::cerr << baseName(j->bag) << ": " << 10 * tenth << "% (" << j->done << " of " << j->total << " frames)"
                    << std::endl;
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

bool startJob(Job& job, const ReportOptions& options, const std::string& program)
{
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
  {
    job.error = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  }
  const std::vector<std::string> args = workerArguments(options, job.bag, job.dir, fds[1]);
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
}  // namespace

std::vector<std::string> reportDirs(const std::vector<std::string>& bags, const std::string& out_dir)
{
  if (bags.size() == 1)
    return {out_dir};
  std::vector<std::string> dirs;
  std::map<std::string, int> uses;
  for (const std::string& bag : bags)
  {
    std::string name = baseName(bag);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bag") == 0)
      name.resize(name.size() - 4);
    if (name.empty() || name == "." || name == "..")
      name = "bag";
    const int n = ++uses[name];
    dirs.push_back(out_dir + "/" + name + (n > 1 ? "_" + std::to_string(n) : ""));
  }
  return dirs;
}

int runBags(const ReportOptions& options, const std::string& program)
{
  std::vector<Job> jobs(options.bags.size());
  const std::vector<std::string> dirs = reportDirs(options.bags, options.out_dir);
  for (size_t i = 0; i < jobs.size(); ++i)
  {
    jobs[i].bag = options.bags[i];
    jobs[i].dir = dirs[i];
  }

  Display display(::isatty(STDERR_FILENO) == 1);
  std::vector<Job*> running;
  size_t next = 0;
  int failed = 0;
  auto report = [&](Job& job, bool ok)
  {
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
      if (startJob(job, options, program))
        running.push_back(&job);
      else
        report(job, false);
    }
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
  return failed ? 1 : 0;
}

int runWorker(const ReportOptions& options, const std::string& default_calib, const std::string& plot_script)
{
  FILE* parent = ::fdopen(options.worker_fd, "w");
  if (!parent)
    return 1;
  ::fcntl(options.worker_fd, F_SETFD, FD_CLOEXEC);  // not for the plot's process
  // What the gate's calibration reader prints goes with the diagnostics.
  ::dup2(STDERR_FILENO, STDOUT_FILENO);

  const std::string& bag = options.bags.front();
  GateSetup setup;
  std::vector<std::string> changed;
  std::string error = setupFromOptions(options, default_calib, setup, changed);
  BagReport report;
  if (error.empty())
  {
    size_t reported = 0;
    auto last = std::chrono::steady_clock::now();
    error = processBag(bag, setup, options.radars, report,
                       [&](size_t done, size_t total)
                       {
                         const auto now = std::chrono::steady_clock::now();
                         if (done != total && std::chrono::duration<double>(now - last).count() < 0.05)
                           return;
                         last = now;
                         reported = done;
                         send(parent, kProgress, std::to_string(done) + " " + std::to_string(total));
                         std::fflush(parent);
                       });
    if (error.empty() && reported != report.frames)
      send(parent, kProgress, std::to_string(report.frames) + " " + std::to_string(report.frames));
  }
  if (error.empty())
    error = writeReportFiles(report, options.out_dir, reportTitle(bag, changed), plot_script);
  if (!error.empty())
  {
    send(parent, kError, error);
    std::fclose(parent);
    return 1;
  }
  for (const RadarRun& run : report.radars)
    for (const std::string& line : run.lines)
      send(parent, kLine, line);
  std::ostringstream check;
  writeSummary(check, report);
  std::istringstream lines(check.str());
  for (std::string line; std::getline(lines, line);)
    send(parent, kLine, line);
  return std::fclose(parent) == 0 ? 0 : 1;
}
}  // namespace radar_report
