/*
 * Starts a rosmaster on a loopback port with its own ROS home directory, and removes both when the
 * object is destroyed. The constructor picks a port, forks, and polls until the port accepts a
 * connection. A caller then exports the master's address into its own environment, which has to
 * happen before ros::init reads it. The process and file helpers here also work on their own.
 */
#include "radar_test_tools/private_master.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace radar_test_tools
{
namespace
{
bool canConnect(int port)
{
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  close(fd);
  return ok;
}

}  // namespace

// Runs rm in a child and waits for it, ignoring its result. The "--" keeps a path that starts with
// a dash from being read as an option.
void removeTree(const std::string& path)
{
  if (path.empty())
    return;
  pid_t child = fork();
  if (child == 0)
  {
    execlp("rm", "rm", "-rf", "--", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child > 0)
    waitpid(child, nullptr, 0);
}

// Sorted, because readdir gives no fixed order. Hidden entries are included, and a directory that
// cannot be opened gives an empty list.
std::vector<std::string> entriesOf(const std::string& dir)
{
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str()))
  {
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Call this in the child right after fork, with the PID the parent read before forking. The death
// signal setting survives the later exec of an ordinary program.
void endWithParent(pid_t parent)
{
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent)  // the parent ended before the line above
    _exit(1);
}

int freeLoopbackPort()
{
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    throw std::runtime_error("socket() failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the kernel choose; getsockname then tells which port it chose. The socket is
  // closed before returning, so the port is not reserved for the caller.
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
  {
    close(fd);
    throw std::runtime_error("no free loopback port");
  }
  close(fd);
  return ntohs(addr.sin_port);
}

std::string makeTempDir(const std::string& prefix)
{
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, so `templ` ends up
  // holding the real path.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  if (!mkdtemp(&templ[0]))
    throw std::runtime_error("mkdtemp failed for " + templ);
  return templ;
}

PrivateMaster::PrivateMaster()
{
  home = makeTempDir("radar_test_ros_home_");
  // A port can be taken between the probe and rosmaster's bind: try a few.
  for (int attempt = 0; attempt < 5 && pid < 0; ++attempt)
  {
    port = freeLoopbackPort();
    const std::string port_text = std::to_string(port);
    const pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0)
      throw std::runtime_error("fork failed");
    if (child == 0)
    {
      endWithParent(parent);
      setenv("ROS_HOME", home.c_str(), 1);
      setenv("ROS_LOG_DIR", (home + "/log").c_str(), 1);
      setenv("ROS_IP", "127.0.0.1", 1);
      setenv("ROS_MASTER_URI", ("http://127.0.0.1:" + port_text).c_str(), 1);
      const std::string log = home + "/rosmaster_" + port_text + ".log";
      // The second open appends, because "w" would truncate the log that stdout has just opened.
      if (freopen(log.c_str(), "w", stdout) == nullptr || freopen(log.c_str(), "a", stderr) == nullptr)
        _exit(126);
      execlp("rosmaster", "rosmaster", "--core", "-p", port_text.c_str(), "-w", "3", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 400; ++i)  // up to 20 s
    {
      if (canConnect(port))
      {
        // Set once the port answers, so a negative `pid` means "not up yet" to the loops and
        // checks around it.
        pid = child;
        break;
      }
      if (waitpid(child, nullptr, WNOHANG) == child)
        break;  // died, likely on the port: try another
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A result of 0 means the child is still running after the 20 s, so it is killed and reaped
    // before the next attempt. A child already reaped above gives -1 and is skipped.
    if (pid < 0 && waitpid(child, nullptr, WNOHANG) == 0)
    {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
  }
  if (pid < 0)
  {
    // The destructor does not run when the constructor throws, so the directory has to be removed
    // here.
    removeTree(home);
    throw std::runtime_error("rosmaster did not come up on a loopback port");
  }
  uri = "http://127.0.0.1:" + std::to_string(port);
}

PrivateMaster::~PrivateMaster()
{
  if (pid > 0)
  {
    kill(pid, SIGINT);
    bool ended = false;
    // Allows 100 steps of 50 ms, about 5 s, for a clean end before SIGKILL.
    for (int i = 0; i < 100 && !ended; ++i)
    {
      ended = waitpid(pid, nullptr, WNOHANG) == pid;
      if (!ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended)
    {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  removeTree(home);
}

void PrivateMaster::exportEnvironment() const
{
  setenv("ROS_MASTER_URI", uri.c_str(), 1);
  setenv("ROS_IP", "127.0.0.1", 1);
  // roscpp prefers ROS_HOSTNAME to ROS_IP, so an inherited value would override the loopback
  // address.
  unsetenv("ROS_HOSTNAME");
  setenv("ROS_HOME", home.c_str(), 1);
  setenv("ROS_LOG_DIR", (home + "/log").c_str(), 1);
}
}  // namespace radar_test_tools
