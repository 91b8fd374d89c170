// A PostgreSQL server of the test's own (see postgres_server.h).
#include "postgres_server.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "radar_history/connection.h"

namespace history_test
{
namespace fs = std::filesystem;

namespace
{
// Debian's server programs: /usr/lib/postgresql/<version>/bin.
std::string serverBin()
{
  // With the error code, a missing folder gives an empty loop instead of an exception, and the
  // result is "". Where several versions are installed, the first in directory order is taken.
  std::error_code error;
  for (const fs::directory_entry& e : fs::directory_iterator("/usr/lib/postgresql", error))
    if (fs::exists(e.path() / "bin" / "pg_ctl"))
      return (e.path() / "bin").string();
  return "";
}
}  // namespace

// Each step needs the one before: folder, cluster, server, PID. After a failure dir_ may already
// be set, and stop() or the destructor removes what was made.
bool PostgresServer::start(std::string& why)
{
  const std::string bin = serverBin();
  if (bin.empty())
  {
    why = "no PostgreSQL server installed (/usr/lib/postgresql/*/bin/pg_ctl; Debian's package postgresql)";
    return false;
  }
  char dir[] = "/tmp/radar_history_pg.XXXXXX";
  if (!::mkdtemp(dir))
  {
    why = "cannot make a temporary folder";
    return false;
  }
  dir_ = dir;
  std::string as_user;
  // PostgreSQL refuses to run as root, so the commands are run as the postgres user, who must own
  // the folder to write in it.
  if (::geteuid() == 0)
  {
    const passwd* pw = ::getpwnam("postgres");
    if (!pw || ::chown(dir, pw->pw_uid, pw->pw_gid) != 0)
    {
      why = "running as root, and there is no postgres user to run the server as";
      return false;
    }
    as_user = "runuser -u postgres -- ";
  }
  const std::string log = dir_ + "/server.log";
  const std::string initdb = as_user + bin + "/initdb -D " + dir_ + "/data -A trust -U postgres -E UTF8 --no-sync > " +
                             dir_ + "/initdb.log 2>&1";
  if (std::system(initdb.c_str()) != 0)
  {
    why = "initdb failed (" + dir_ + "/initdb.log)";
    return false;
  }
  // -w returns only once the server accepts connections, so callers can connect straight away.
  // Without TCP the port merely names the socket file, so another server on 5432 does not clash.
  const std::string pg_ctl = as_user + bin + "/pg_ctl -D " + dir_ + "/data -l " + log + " -w -t 60 -o \"-k " + dir_ +
                             " -c listen_addresses='' -p 5432 -c fsync=off\" start > " + dir_ + "/pg_ctl.log 2>&1";
  if (std::system(pg_ctl.c_str()) != 0)
  {
    why = "the server did not start (" + log + ")";
    return false;
  }
  std::ifstream pid_file(dir_ + "/data/postmaster.pid");
  // The file's first line is the postmaster's PID.
  if (!(pid_file >> pid_) || pid_ <= 0)
  {
    pid_ = 0;
    why = "the server left no postmaster.pid";
    return false;
  }
  return true;
}

// May be called repeatedly, as the destructor does after an explicit stop: both members are reset
// once dealt with.
void PostgresServer::stop()
{
  if (pid_ > 0)
  {
    ::kill(pid_, SIGINT);  // a fast shutdown
    // Signal 0 only tests whether the process exists. The wait lasts at most 600 × 50 ms, or 30 s,
    // before the folder is removed.
    for (int i = 0; i < 600 && ::kill(pid_, 0) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pid_ = 0;
  }
  if (!dir_.empty())
  {
    std::error_code error;
    fs::remove_all(dir_, error);
    dir_.clear();
  }
}

std::string PostgresServer::url(const std::string& name) const
{
  // libpq takes a host beginning with a slash as the folder of a unix socket.
  return "postgresql:///" + name + "?host=" + dir_ + "&port=5432&user=postgres";
}

std::string PostgresServer::newDatabase()
{
  const std::string name = "history_" + std::to_string(++databases_);
  // A database has to be created from a connection to another one, here the "postgres" database
  // that initdb makes. The counter gives history_1, history_2 and so on.
  radar_history::connect(url("postgres"))->query("CREATE DATABASE " + name);
  return url(name);
}

PostgresServer* sharedServer(std::string& why)
{
  static std::string reason;
  // Runs once; a failed start is not tried again, and later calls get the same nullptr and reason.
  // The static server is stopped by its destructor when the program exits.
  static PostgresServer* server = []
  {
    static PostgresServer s;
    return s.start(reason) ? &s : (s.stop(), nullptr);
  }();
  why = reason;
  return server;
}
}  // namespace history_test
