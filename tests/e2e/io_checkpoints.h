#pragma once
// Stopping points inside a process's SQLite work, for the crash test's child. Every file
// operation of the engine that changes something on disk or in the locks (open, write,
// truncate, sync, lock, unlock, close, delete), the start and the end of every statement and
// the start of every connection close pass through one listener, numbered from 1 in the order
// they happen. The listener may block there, so that the process is killed at that very point.
#include <functional>
#include <string>

namespace kestrel::e2e {

// What the engine is doing at a point, from the statement that runs it.
enum class PointKind {
    Update,         // inside an INSERT or UPDATE (Recordset::Update)
    Delete,         // inside a DELETE (Recordset::Delete)
    BetweenDeletes, // at the start or end of a DELETE: whole deletes before, none running
    Close,          // inside a connection close
    Read,           // inside a SELECT
    Other,          // opening a connection, settings, between statements
};

const char* pointKindName(PointKind kind);

struct Point {
    int number = 0; // from 1
    PointKind kind = PointKind::Other;
    std::string what; // e.g. "write journal 512@0 in DELETE FROM ..."
};

// Makes a file layer that reports each point to listener the default one, and traces every
// connection opened from now on. Call once, before the first connection is opened.
void installIoCheckpoints(std::function<void(const Point&)> listener);

} // namespace kestrel::e2e
