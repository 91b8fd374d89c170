// The history's tables and their versions: a database of an older version
// is brought up to this one, a newer one is refused.
#ifndef RADAR_HISTORY_SCHEMA_H
#define RADAR_HISTORY_SCHEMA_H

#include "radar_history/connection.h"

namespace radar_history
{
// The schema's version this library reads and writes.
// 1: bags (with the vehicle and the set-up), radars (the roll-up's figures),
//    passes; 2: the mounting estimate per figure with its standard error.
constexpr int kSchemaVersion = 2;

// The version a database holds; 0 when it holds no history yet.
int schemaVersion(Connection& c);

// Brings the database to version `target` (one write transaction, so that
// writers starting at once on a new database make its tables once). Throws
// HistoryError naming the database when it holds a newer version.
void migrate(Connection& c, int target = kSchemaVersion);
}  // namespace radar_history

#endif  // RADAR_HISTORY_SCHEMA_H
