// A ROS master of a test's own, on a free loopback port. It never touches a
// master that the user runs, and it is stopped by the PID it was started with.
#ifndef RADAR_TEST_TOOLS_PRIVATE_MASTER_H
#define RADAR_TEST_TOOLS_PRIVATE_MASTER_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace radar_test_tools
{
class PrivateMaster
{
public:
  // Starts rosmaster and waits until it accepts connections; throws
  // std::runtime_error when it does not come up.
  PrivateMaster();
  ~PrivateMaster();
  PrivateMaster(const PrivateMaster&) = delete;
  PrivateMaster& operator=(const PrivateMaster&) = delete;

  // Points this process (and every child it starts later) at this master:
  // ROS_MASTER_URI, ROS_IP=127.0.0.1 and ROS_HOME / ROS_LOG_DIR in a
  // temporary folder.
  void exportEnvironment() const;

  int port = 0;
  std::string uri;
  std::string home;  // temporary ROS_HOME, removed on destruction
  pid_t pid = -1;
};

// In a child just forked from `parent` (before exec): the child gets SIGTERM
// when the forking thread of `parent` ends, so a test program that aborts
// (a sanitizer report, a watchdog) leaves no master or node behind.
void endWithParent(pid_t parent);

// A TCP port on 127.0.0.1 that nothing listens on right now.
int freeLoopbackPort();

// Creates a fresh temporary folder and returns its path.
std::string makeTempDir(const std::string& prefix);

// Removes a folder and everything below it.
void removeTree(const std::string& path);

// The names in a folder, hidden ones included, sorted, without "." and "..";
// none when it cannot be read.
std::vector<std::string> entriesOf(const std::string& dir);
}  // namespace radar_test_tools

#endif  // RADAR_TEST_TOOLS_PRIVATE_MASTER_H
