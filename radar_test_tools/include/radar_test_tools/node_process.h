// A node program run as a child process for a test: standard output and
// standard error go to files that the test reads; it is stopped by its PID.
#ifndef RADAR_TEST_TOOLS_NODE_PROCESS_H
#define RADAR_TEST_TOOLS_NODE_PROCESS_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace radar_test_tools
{
class NodeProcess
{
public:
  // Runs `program` with `args` in `workdir` (the current folder when empty),
  // with the environment of this process. The child gets SIGTERM when the
  // thread that created it ends (endWithParent), so create it on a thread
  // that outlives it, such as the test's main thread.
  NodeProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workdir = "");
  // Kills the child if it still runs.
  ~NodeProcess();
  NodeProcess(const NodeProcess&) = delete;
  NodeProcess& operator=(const NodeProcess&) = delete;

  std::string out() const;  // everything written to standard output so far
  std::string err() const;  // everything written to standard error so far

  // Waits until standard output (or standard error) contains `text`.
  bool waitForOut(const std::string& text, double timeout_s) const;
  bool waitForErr(const std::string& text, double timeout_s) const;

  // Waits for the child to end; returns its exit status, 128 + signal when a
  // signal ended it, or -1 when it still runs after `timeout_s`.
  int wait(double timeout_s);
  // Waits for the child to end however long it takes, asleep in waitpid
  // (for timing a program without a poller taking CPU beside it); returns
  // as wait() does.
  int waitToEnd();
  // Sends SIGINT, as Ctrl-C would, and waits as wait() does.
  int interrupt(double timeout_s);
  bool running();
  // The child's peak resident memory so far (VmHWM), in bytes; 0 when it
  // cannot be read.
  size_t peakResidentBytes() const;
  // Once the child has ended and is reaped: its peak resident memory over
  // its whole life as wait4 reports it (ru_maxrss: the largest of the
  // child's own and of the children it reaped itself), in KiB; 0 before.
  long endPeakResidentKib() const { return end_peak_kib_; }

  pid_t pid = -1;
  std::string out_path;
  std::string err_path;

private:
  // Reaps the child with waitpid's `options`; true once it is reaped (or
  // there is none).
  bool reap(int options);

  int status_ = -1;
  bool reaped_ = false;
  long end_peak_kib_ = 0;
};

// Absolute path of a program built in this workspace's devel space:
// <devel>/lib/<package>/<name>.
std::string develProgram(const std::string& package, const std::string& name);

// Starts the devel program <package>/<program> as node `node` (`args` get
// "__name:=<node>"): private parameters set on the command line stay on the
// master, so one node name per test keeps them apart.
std::unique_ptr<NodeProcess> startAsNode(const std::string& package, const std::string& program,
                                         const std::string& node, std::vector<std::string> args);

std::string readFile(const std::string& path);

// A memory figure of a running process from /proc/<pid>/status, in KiB:
// "VmRSS" (resident now) or "VmHWM" (largest resident so far); 0 when the
// process or the figure is not there.
long memoryKib(pid_t pid, const std::string& figure);
void writeFile(const std::string& path, const std::string& text);
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_NODE_PROCESS_H
