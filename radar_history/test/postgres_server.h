// A PostgreSQL server of a test's own: a cluster made with initdb in a
// temporary folder, listening only on a unix socket in that folder (as the
// postgres user when the test runs as root), stopped by its PID at the end.
#ifndef RADAR_HISTORY_TEST_POSTGRES_SERVER_H
#define RADAR_HISTORY_TEST_POSTGRES_SERVER_H

#include <string>

namespace history_test
{
class PostgresServer
{
public:
  // Starts the server; false, with the reason in `why`, where it cannot.
  bool start(std::string& why);
  // Stops it (by the PID of its postmaster) and removes its folder.
  void stop();
  ~PostgresServer() { stop(); }
  bool running() const { return pid_ > 0; }

  // A new empty database on the server, as a libpq URI.
  std::string newDatabase();
  // The URI of the database `name`.
  std::string url(const std::string& name) const;

private:
  std::string dir_;
  int pid_ = 0;
  int databases_ = 0;
};

// The server every test of the binary shares, started at the first call;
// nullptr, with the reason in `why`, when it cannot start.
PostgresServer* sharedServer(std::string& why);
}  // namespace history_test

#endif  // RADAR_HISTORY_TEST_POSTGRES_SERVER_H
