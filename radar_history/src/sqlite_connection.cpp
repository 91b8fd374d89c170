// The embedded database: an SQLite file in WAL mode, so that readers never
// wait and writers queue for up to a minute each.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "radar_history/connection.h"

namespace radar_history
{
namespace
{
// Bounds two separate waits: SQLite's own busy handler, and the constructor's retry loop for the
// journal change.
constexpr int kBusyTimeoutMs = 60000;  // how long a writer waits for the others
constexpr int kRetryMs = 10;

// Owns one SQLite handle from construction to destruction. A constructor that throws never gets
// its destructor run, so each failing path in the constructor closes the handle itself.
class SqliteConnection : public Connection
{
public:
  SqliteConnection(const std::string& path, const std::string& name, Missing missing) : Connection(name), path_(path)
  {
    const int rc = sqlite3_open_v2(
        path.c_str(), &db_, SQLITE_OPEN_READWRITE | (missing == Missing::create ? SQLITE_OPEN_CREATE : 0), nullptr);
    if (rc != SQLITE_OK)
    {
      // SQLite normally hands out a handle even when opening fails, and it must still be closed.
      // The handle is null when memory ran out, and then only the code can be put into words. The
      // text is copied first because closing frees it.
      const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      throw HistoryError("cannot open the database " + name + ": " + reason +
                         (missing == Missing::refuse ? " (is the path right? drive_history store makes it)" : ""));
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Read before anything is written: a file that is not an SQLite
    // database is refused here, untouched.
    try
    {
      // Opening does not yet read the file's header; this first query does, so a foreign file
      // shows up here.
      query("SELECT count(*) FROM sqlite_master");
    }
    catch (const HistoryError&)
    {
      // Code and message belong to the handle, so both are taken before it is closed.
      const int code = sqlite3_errcode(db_);
      const std::string reason = sqlite3_errmsg(db_);
      sqlite3_close(db_);
      if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
        throw HistoryError("refusing " + path + ": not an SQLite database or damaged (" + reason +
                           "); it is left as it is");
      throw HistoryError("cannot open the database " + name + ": " + reason);
    }
    // Changing a new file's journal takes the whole file: SQLite answers
    // "busy" at once, without waiting, while another writer does the same.
    for (int waited_ms = 0;; waited_ms += kRetryMs)
      try
      {
        query("PRAGMA journal_mode=WAL");
        break;
      }
      catch (const HistoryError&)
      {
        // The low byte is the primary result code, so extended forms of "busy" count too: 261 &
        // 0xff is 5, SQLITE_BUSY. At 10 ms a round, the loop gives up after 6000 sleeps.
        if ((sqlite3_errcode(db_) & 0xff) != SQLITE_BUSY || waited_ms >= kBusyTimeoutMs)
        {
          sqlite3_close(db_);
          throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
      }
  }

  ~SqliteConnection() override { sqlite3_close(db_); }

  // Runs one statement per call, since prepare compiles only the first in the text. A statement
  // that yields no rows returns an empty vector.
  std::vector<Row> execute(const std::string& sql, const std::vector<Value>& params) override
  {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      fail(sql);
    // Finalizes the statement on every way out, including the throws from fail(); sqlite3_close
    // would refuse to close a handle with statements still open.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(stmt, sqlite3_finalize);
    for (size_t i = 0; i < params.size(); ++i)
    {
      // SQLite numbers its parameters from 1.
      const int at = static_cast<int>(i) + 1;
      const int rc = params[i] ? sqlite3_bind_text(stmt, at, params[i]->c_str(), -1, SQLITE_TRANSIENT)
                               : sqlite3_bind_null(stmt, at);
      if (rc != SQLITE_OK)
        fail(sql);
    }
    std::vector<Row> rows;
    for (;;)
    {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE)
        return rows;
      if (rc != SQLITE_ROW)
        fail(sql);
      Row row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        row.push_back(text(stmt, c));
      rows.push_back(std::move(row));
    }
  }

  // Takes the write lock at the start, where the busy timeout applies. A plain BEGIN would take it
  // at the first write, and a transaction that had read before could then fail at once.
  void beginWrite() override { query("BEGIN IMMEDIATE"); }

  Dialect dialect() const override { return Dialect::sqlite; }

private:
  // Chooses by the type of the stored value, not the column's declared type, because SQLite may
  // hold different types in one column.
  static Value text(sqlite3_stmt* stmt, int c)
  {
    switch (sqlite3_column_type(stmt, c))
    {
      case SQLITE_NULL:
        return std::nullopt;
      case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(stmt, c));
      case SQLITE_FLOAT:
      {
        char number[32];
        // Seventeen significant digits bring back exactly the same double when parsed. The longest
        // such text has 24 characters, so it fits the buffer.
        std::snprintf(number, sizeof number, "%.17g", sqlite3_column_double(stmt, c));
        return std::string(number);
      }
      default:
        // The explicit length keeps zero bytes within the text.
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                           static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
    }
  }

  [[noreturn]] void fail(const std::string& sql)
  {
    // Must be called before anything else uses the handle, since the message describes its latest
    // failed call. The statement is cut to 60 characters.
    throw HistoryError("database " + name() + ": " + sqlite3_errmsg(db_) + " (in: " + sql.substr(0, 60) + ")");
  }

  std::string path_;
  sqlite3* db_ = nullptr;
};
}  // namespace

std::unique_ptr<Connection> connectSqlite(const std::string& path, const std::string& name, Missing missing)
{
  return std::make_unique<SqliteConnection>(path, name, missing);
}
}  // namespace radar_history
