// A team's database: a PostgreSQL server reached with a libpq URI; writers
// take the history's advisory lock for their transaction, one at a time.
#include <libpq-fe.h>

#include <memory>

#include "radar_history/connection.h"

namespace radar_history
{
namespace
{
// The key of the advisory lock every writer of the history takes.
constexpr const char* kWriteLockKey = "7242011";

// Runs the history's statements on a PostgreSQL server, one libpq connection per object, opened by
// the constructor and closed by the destructor. Statements arrive with "?" placeholders and are
// renumbered for libpq; values travel as text in both directions, with null kept apart from empty
// text. A failed connection or statement is thrown as a HistoryError with libpq's message on one
// line. A writer calls beginWrite first, which holds other writers back until its transaction
// ends.
class PostgresConnection : public Connection
{
public:
  PostgresConnection(const std::string& url, const std::string& name) : Connection(name)
  {
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK)
    {
      // Copied before PQfinish frees the connection that owns the message. The handle is released
      // here because the destructor does not run when a constructor throws.
      const std::string reason = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw HistoryError("cannot reach the database " + name + ": " + trimmed(reason));
    }
    query("SET client_min_messages TO warning");
  }

  ~PostgresConnection() override { PQfinish(conn_); }

  std::vector<Row> execute(const std::string& sql, const std::vector<Value>& params) override
  {
    // "?" to "$1", "$2", ...: the history's statements hold no "?" else.
    std::string numbered;
    // "a = ? AND b = ?" becomes "a = $1 AND b = $2", in the order of params.
    int n = 0;
    for (char ch : sql)
      numbered += ch == '?' ? "$" + std::to_string(++n) : std::string(1, ch);
    // The pointers borrow the strings of params, which outlive the call; a null pointer is SQL's
    // NULL.
    std::vector<const char*> values;
    for (const Value& v : params)
      values.push_back(v ? v->c_str() : nullptr);
    // The unique_ptr clears the result also when the status check below throws. Without given
    // types the server infers them, and the final 0 asks for text results.
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(
        PQexecParams(conn_, numbered.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                     0),
        PQclear);
    // A statement without rows to return ends in the first status; a SELECT or an INSERT with
    // RETURNING ends in the second, even with no row.
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw HistoryError("database " + name() + ": " + trimmed(PQerrorMessage(conn_)) + " (in: " + sql.substr(0, 60) +
                         ")");
    std::vector<Row> rows;
    for (int r = 0; r < PQntuples(result.get()); ++r)
    {
      Row row;
      // PQgetvalue gives an empty string for null too, so null has to be asked for separately.
      for (int c = 0; c < PQnfields(result.get()); ++c)
        row.push_back(PQgetisnull(result.get(), r, c)
                          ? Value()
                          : Value(std::string(PQgetvalue(result.get(), r, c), PQgetlength(result.get(), r, c))));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void beginWrite() override
  {
    // The lock belongs to the transaction, so BEGIN comes first; without it the lock would end
    // with its own statement. Commit or rollback releases it.
    query("BEGIN");
    query(std::string("SELECT pg_advisory_xact_lock(") + kWriteLockKey + ")");
  }

  Dialect dialect() const override { return Dialect::postgresql; }

private:
  // libpq's message on one line.
  static std::string trimmed(const std::string& text)
  {
    std::string line;
    // A run of line breaks and tabs becomes one space, and none is left at the end: "a\n\tb\n"
    // gives "a b".
    for (char ch : text)
      if (ch == '\n' || ch == '\t')
      {
        if (!line.empty() && line.back() != ' ')
          line += ' ';
      }
      else
        line += ch;
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    return line;
  }

  PGconn* conn_ = nullptr;
};
}  // namespace

std::unique_ptr<Connection> connectPostgres(const std::string& url, const std::string& name)
{
  return std::make_unique<PostgresConnection>(url, name);
}
}  // namespace radar_history
