// Choosing the database from its URL, and the write transaction.
#include "radar_history/connection.h"

namespace radar_history
{
namespace
{
bool endsWith(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The URL with its password left out: "scheme://user:password@host" and
// "?password=..." (libpq's URIs take both).
std::string withoutPassword(std::string url)
{
  const size_t scheme = url.find("://");
  const size_t at = scheme == std::string::npos ? scheme : url.find('@', scheme + 3);
  const size_t colon = scheme == std::string::npos ? scheme : url.find(':', scheme + 3);
  if (at != std::string::npos && colon != std::string::npos && colon < at)
    url = url.substr(0, colon) + ":***" + url.substr(at);
  for (size_t p = url.find("password="); p != std::string::npos; p = url.find("password=", p + 1))
    if (p > 0 && (url[p - 1] == '?' || url[p - 1] == '&'))
    {
      const size_t end = url.find('&', p);
      url = url.substr(0, p) + "password=***" + (end == std::string::npos ? "" : url.substr(end));
    }
  return url;
}
}  // namespace

std::string sqlitePath(const std::string& url)
{
  if (startsWith(url, "sqlite://"))
    return url.substr(9);
  if (url.find("://") == std::string::npos && (endsWith(url, ".db") || endsWith(url, ".sqlite")))
    return url;
  return "";
}

std::unique_ptr<Connection> connect(const std::string& url, Missing missing)
{
  const std::string path = sqlitePath(url);
  if (!path.empty())
    return connectSqlite(path, url, missing);
  if (startsWith(url, "postgresql://") || startsWith(url, "postgres://"))
    return connectPostgres(url, withoutPassword(url));
  throw HistoryError("cannot open the database " + withoutPassword(url) +
                     ": not sqlite:///PATH, a path ending in .db or .sqlite, or postgresql://...");
}

WriteTransaction::~WriteTransaction()
{
  if (!open_)
    return;
  try
  {
    c_.rollback();
  }
  catch (const HistoryError&)
  {
    // the connection is gone; so is the transaction
  }
}

void WriteTransaction::commit()
{
  c_.commit();
  open_ = false;
}
}  // namespace radar_history
