/*
 * Runs a program as a child process and gives tests its output, exit status and memory use. The
 * child writes stdout and stderr to two files in a temporary directory, which can be read while it
 * runs and are removed with the object. The running, wait and interrupt calls all go through one
 * reaping step, which stores the exit status once, so they can be repeated after the child has
 * ended.
 */
#include "radar_test_tools/node_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "radar_test_tools/private_master.h"
#include "radar_test_tools/wait_until.h"

#ifndef RADAR_TEST_TOOLS_DEVEL_LIB
#error "RADAR_TEST_TOOLS_DEVEL_LIB must name the devel space's lib folder"
#endif

namespace radar_test_tools
{
std::string develProgram(const std::string& package, const std::string& name)
{
  return std::string(RADAR_TEST_TOOLS_DEVEL_LIB) + "/" + package + "/" + name;
}

std::unique_ptr<NodeProcess> startAsNode(const std::string& package, const std::string& program,
                                         const std::string& node, std::vector<std::string> args)
{
  args.push_back("__name:=" + node);
  return std::unique_ptr<NodeProcess>(new NodeProcess(develProgram(package, program), args));
}

// Reads one figure from the process's /proc status. The key includes the colon so that a longer
// name with the same beginning does not match; strtol skips the padding and stops before the unit.
// Gives 0 when the process or the figure is absent.
long memoryKib(pid_t pid, const std::string& figure)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string key = figure + ":";
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, key.size(), key) == 0)
      return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return 0;
}

std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out)
    throw std::runtime_error("cannot write " + path);
}

NodeProcess::NodeProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workdir)
{
  const std::string dir = makeTempDir("radar_test_node_");
  out_path = dir + "/stdout";
  err_path = dir + "/stderr";
  std::vector<std::string> argv_text;
  argv_text.push_back(program);
  argv_text.insert(argv_text.end(), args.begin(), args.end());

  // Taken before the fork, so the child can compare it with getppid() and notice a parent that has
  // already gone.
  const pid_t parent = getpid();
  pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0)
  {
    endWithParent(parent);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(126);
    // Comes after the output files are opened, so a relative temporary path still refers to the
    // caller's directory. A relative `program`, however, is looked up from `workdir`.
    if (!workdir.empty() && chdir(workdir.c_str()) != 0)
      _exit(126);
    std::vector<char*> argv;
    for (std::string& a : argv_text)
      argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Returns only on failure. The parent's constructor does not see that: it shows later as exit
    // status 127, while 126 means the redirection or chdir failed.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

NodeProcess::~NodeProcess()
{
  // This also reaps a child that has already ended, so SIGKILL is not sent to a PID the system may
  // have reused.
  if (running())
  {
    kill(pid, SIGKILL);
    wait(5.0);
  }
  removeTree(out_path.substr(0, out_path.rfind('/')));
}

std::string NodeProcess::out() const { return readFile(out_path); }
std::string NodeProcess::err() const { return readFile(err_path); }

namespace
{
bool waitForText(const std::string& path, const std::string& text, double timeout_s)
{
  return waitUntil([&] { return readFile(path).find(text) != std::string::npos; }, timeout_s, 0.01);
}
}  // namespace

bool NodeProcess::waitForOut(const std::string& text, double timeout_s) const
{
  return waitForText(out_path, text, timeout_s);
}

bool NodeProcess::waitForErr(const std::string& text, double timeout_s) const
{
  return waitForText(err_path, text, timeout_s);
}

bool NodeProcess::reap(int options)
{
  // Once reaped, the PID may belong to another process, so it must not be waited for again.
  if (reaped_ || pid <= 0)
    return true;
  int st = 0;
  rusage usage{};
  pid_t got;
  while ((got = wait4(pid, &st, options, &usage)) < 0 && errno == EINTR)
  {
  }
  // With WNOHANG, wait4 gives 0 while the child is still running.
  if (got != pid)
    return false;
  reaped_ = true;
  end_peak_kib_ = usage.ru_maxrss;
  // An exit with 3 gives 3; an end by SIGINT, signal 2, gives 130, as a shell reports it.
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return true;
}

bool NodeProcess::running() { return !reap(WNOHANG); }

// Needs a live process: once it has ended, its status has no VmHWM line and the result is 0. The
// figure is in KiB, so 2048 becomes 2097152 bytes.
size_t NodeProcess::peakResidentBytes() const
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  size_t kib = 0;
  while (status >> key)
  {
    if (key == "VmHWM:" && status >> kib)
      return kib * 1024;
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

// A timeout gives -1 and leaves the child running, so the caller can wait again or interrupt it.
int NodeProcess::wait(double timeout_s)
{
  return waitUntil([this] { return !running(); }, timeout_s, 0.01) ? status_ : -1;
}

int NodeProcess::waitToEnd() { return reap(0) ? status_ : -1; }

int NodeProcess::interrupt(double timeout_s)
{
  if (running())
    kill(pid, SIGINT);
  return wait(timeout_s);
}
}  // namespace radar_test_tools
