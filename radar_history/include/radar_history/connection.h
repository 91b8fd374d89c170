// A connection to the history's database, SQLite or PostgreSQL, behind one
// small interface: statements with "?" parameters, rows of text, and a
// write transaction that keeps other writers out until it ends.
#ifndef RADAR_HISTORY_CONNECTION_H
#define RADAR_HISTORY_CONNECTION_H

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace radar_history
{
// Every failure of the history: the message names the database or file.
class HistoryError : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// A value of a statement's parameter or of a result's column; none is NULL.
using Value = std::optional<std::string>;
using Row = std::vector<Value>;

enum class Dialect
{
  sqlite,
  postgresql
};

class Connection
{
public:
  virtual ~Connection() = default;
  // Runs one statement, "?" marking its parameters, and returns its rows
  // (every value as text, numbers written so that they read back exactly).
  std::vector<Row> query(const std::string& sql, const std::vector<Value>& params = {}) { return execute(sql, params); }
  // Begins a transaction that holds the database's write lock from its
  // start (SQLite: BEGIN IMMEDIATE, waiting out other writers;
  // PostgreSQL: BEGIN and the history's advisory lock).
  virtual void beginWrite() = 0;
  virtual Dialect dialect() const = 0;
  void commit() { query("COMMIT"); }
  void rollback() { query("ROLLBACK"); }
  // The database as the user named it (a password left out).
  const std::string& name() const { return name_; }

protected:
  explicit Connection(std::string name) : name_(std::move(name)) {}
  virtual std::vector<Row> execute(const std::string& sql, const std::vector<Value>& params) = 0;

private:
  std::string name_;
};

// Whether a missing SQLite file is made (for storing) or refused (for
// questions: a mistyped path is no empty history).
enum class Missing
{
  create,
  refuse
};

// Opens the database `url`: sqlite:///PATH or a path ending in .db or
// .sqlite (WAL mode, a busy timeout), or a libpq URI postgresql://... (or
// postgres://...). Throws HistoryError naming the database when it cannot
// be opened or reached, or is not a database.
std::unique_ptr<Connection> connect(const std::string& url, Missing missing = Missing::create);

// The SQLite file a URL names; empty when it names none.
std::string sqlitePath(const std::string& url);

std::unique_ptr<Connection> connectSqlite(const std::string& path, const std::string& name, Missing missing);
std::unique_ptr<Connection> connectPostgres(const std::string& url, const std::string& name);

// Commits on commit(), rolls back when left otherwise (an exception).
class WriteTransaction
{
public:
  explicit WriteTransaction(Connection& c) : c_(c) { c_.beginWrite(); }
  ~WriteTransaction();
  void commit();

private:
  Connection& c_;
  bool open_ = true;
};
}  // namespace radar_history

#endif  // RADAR_HISTORY_CONNECTION_H
