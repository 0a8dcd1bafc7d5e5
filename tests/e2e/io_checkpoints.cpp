/*
 * Wraps SQLite's default file layer in a layer of its own and traces every new connection, so that
 * each write, truncate, sync, lock, unlock, open, close and file delete, and each statement's
 * start and end and each connection close, reaches the listener as a Point with a running number,
 * a kind and a description. The trace callback keeps the running statement and whether a close is
 * under way in the shared Tracker, and the file methods read that state to choose their kind.
 * Reads, size queries, reserved-lock checks and file controls pass straight through and make no
 * point. installIoCheckpoints must run before the connections it should see are opened.
 */
#include "io_checkpoints.h"

#include <sqlite3.h>
#include <stdexcept>
#include <utility>

namespace kestrel::e2e {

namespace {

// A file of the engine as our layer hands it out: the real file follows in the same block.
struct CheckedFile {
    // Must stay the first member: the engine hands out a pointer to it, which checked() casts back
    // to the whole CheckedFile.
    sqlite3_file base;
    // Points into the same block, just past this struct, where the real layer keeps its own file.
    sqlite3_file* real;
    const char* role; // "database", "journal" or "file"
};

// Shared by the trace callback and the file methods. The count rises by one for each point, so the
// first point is 1, and a run that takes the same path numbers its points the same way.
struct Tracker {
    std::function<void(const Point&)> listener;
    int count = 0;
    std::string statement; // the SQL running now, empty between statements
    bool closing = false;  // between a connection close's start and its database file's close
};

Tracker& tracker() {
    static Tracker instance;
    return instance;
}

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs checkedVfs;

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Close wins over any statement. Otherwise the first word of the running statement decides. A
// write during "COMMIT", or between statements, is Other.
PointKind kindOfOperation() {
    const Tracker& t = tracker();
    if (t.closing)
        return PointKind::Close;
    if (startsWith(t.statement, "INSERT") || startsWith(t.statement, "UPDATE"))
        return PointKind::Update;
    if (startsWith(t.statement, "DELETE"))
        return PointKind::Delete;
    if (startsWith(t.statement, "SELECT"))
        return PointKind::Read;
    return PointKind::Other;
}

// A write of 100 bytes at offset 0 of the database during an INSERT becomes "write 100@0 database
// in INSERT ...".
void reach(PointKind kind, std::string what) {
    Tracker& t = tracker();
    if (!t.statement.empty())
        what += " in " + t.statement;
    t.listener(Point{++t.count, kind, std::move(what)});
}

void reachOperation(const CheckedFile* file, const std::string& operation) {
    reach(kindOfOperation(), operation + ' ' + file->role);
}

CheckedFile* checked(sqlite3_file* file) {
    return reinterpret_cast<CheckedFile*>(file);
}

const char* lockName(int level) {
    switch (level) {
    case SQLITE_LOCK_NONE:
        return "NONE";
    case SQLITE_LOCK_SHARED:
        return "SHARED";
    case SQLITE_LOCK_RESERVED:
        return "RESERVED";
    case SQLITE_LOCK_PENDING:
        return "PENDING";
    default:
        return "EXCLUSIVE";
    }
}

// The point comes before the real close, so a stop here leaves the file still open. Closing is
// cleared only after the database file closes, so the journal closes inside a connection close
// also count as Close.
int fileClose(sqlite3_file* file) {
    CheckedFile* f = checked(file);
    reachOperation(f, "close");
    const int rc = f->real->pMethods->xClose(f->real);
    if (std::string(f->role) == "database")
        tracker().closing = false;
    return rc;
}

// Reads change nothing on disk and make no point. Read points come from locks and other operations
// made while a SELECT runs.
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* real = checked(file)->real;
    return real->pMethods->xRead(real, buffer, amount, offset);
}

// The point comes before the bytes are handed on, so a stop here means this write never happened.
int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    CheckedFile* f = checked(file);
    reachOperation(f, "write " + std::to_string(amount) + "@" + std::to_string(offset));
    return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
}

int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    CheckedFile* f = checked(file);
    reachOperation(f, "truncate to " + std::to_string(size));
    return f->real->pMethods->xTruncate(f->real, size);
}

int fileSync(sqlite3_file* file, int flags) {
    CheckedFile* f = checked(file);
    reachOperation(f, "sync");
    return f->real->pMethods->xSync(f->real, flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* real = checked(file)->real;
    return real->pMethods->xFileSize(real, size);
}

// As with writes, the point comes before the real call, so the lock is not yet taken when the
// process stops here.
int fileLock(sqlite3_file* file, int level) {
    CheckedFile* f = checked(file);
    reachOperation(f, std::string("lock ") + lockName(level));
    return f->real->pMethods->xLock(f->real, level);
}

int fileUnlock(sqlite3_file* file, int level) {
    CheckedFile* f = checked(file);
    reachOperation(f, std::string("unlock to ") + lockName(level));
    return f->real->pMethods->xUnlock(f->real, level);
}

int fileCheckReservedLock(sqlite3_file* file, int* result) {
    sqlite3_file* real = checked(file)->real;
    return real->pMethods->xCheckReservedLock(real, result);
}

int fileControl(sqlite3_file* file, int op, void* arg) {
    sqlite3_file* real = checked(file)->real;
    return real->pMethods->xFileControl(real, op, arg);
}

int fileSectorSize(sqlite3_file* file) {
    sqlite3_file* real = checked(file)->real;
    return real->pMethods->xSectorSize(real);
}

int fileDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = checked(file)->real;
    return real->pMethods->xDeviceCharacteristics(real);
}

// Version 1 of the file methods: no shared memory and no memory mapping, which a database in
// rollback-journal mode (the scanner's file) does not use.
const sqlite3_io_methods checkedMethods = {
    1,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The main database flag is tested first. Temporary and other journals are all reported as "file".
const char* roleOf(int flags) {
    if (flags & SQLITE_OPEN_MAIN_DB)
        return "database";
    if (flags & SQLITE_OPEN_MAIN_JOURNAL)
        return "journal";
    return "file";
}

// The engine gives a block of checkedVfs.szOsFile bytes: this struct, then the real file at f + 1.
// pMethods is cleared first, so that a failed open leaves the engine no methods to call on it.
int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    CheckedFile* f = checked(file);
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->role = roleOf(flags);
    reachOperation(f, "open");
    const int rc = realVfs->xOpen(realVfs, name, f->real, flags, outFlags);
    // Without methods the engine never closes the file, which is right after a failed open.
    if (f->real->pMethods != nullptr)
        f->base.pMethods = &checkedMethods;
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDirectory) {
    const std::string path(name);
    // Only a name longer than the 8 characters of "-journal" and ending in them counts as the
    // journal.
    const bool journal = path.size() > 8 && path.compare(path.size() - 8, 8, "-journal") == 0;
    reach(kindOfOperation(), journal ? "delete journal" : "delete file");
    return realVfs->xDelete(realVfs, name, syncDirectory);
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return realVfs->xAccess(realVfs, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}

int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return realVfs->xRandomness(realVfs, size, out);
}

int vfsSleep(sqlite3_vfs*, int microseconds) {
    return realVfs->xSleep(realVfs, microseconds);
}

int vfsCurrentTime(sqlite3_vfs*, double* now) {
    return realVfs->xCurrentTime(realVfs, now);
}

int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return realVfs->xGetLastError(realVfs, size, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return realVfs->xCurrentTimeInt64(realVfs, now);
}

// Keeps each description on a single line, since the child prints one output line per point and
// the parent splits its output on newlines.
std::string firstLine(const char* sql) {
    std::string text(sql != nullptr ? sql : "");
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// A statement's start and end are points of their own. For a DELETE they are BetweenDeletes, so a
// delete-all made of single-row statements has points between its rows, while file writes inside a
// DELETE are Delete through kindOfOperation. The statement is cleared at the end, so later file
// operations count as Other.
int onTrace(unsigned type, void*, void* p, void*) {
    Tracker& t = tracker();
    switch (type) {
    case SQLITE_TRACE_STMT: {
        t.statement = firstLine(sqlite3_sql(static_cast<sqlite3_stmt*>(p)));
        const bool isDelete = startsWith(t.statement, "DELETE");
        const bool isWrite = startsWith(t.statement, "INSERT") || startsWith(t.statement, "UPDATE");
        reach(isDelete  ? PointKind::BetweenDeletes
              : isWrite ? PointKind::Update
                        : PointKind::Other,
              "start");
        break;
    }
    case SQLITE_TRACE_PROFILE: {
        const bool isDelete = startsWith(t.statement, "DELETE");
        const bool isWrite = startsWith(t.statement, "INSERT") || startsWith(t.statement, "UPDATE");
        reach(isDelete  ? PointKind::BetweenDeletes
              : isWrite ? PointKind::Update
                        : PointKind::Other,
              "end");
        t.statement.clear();
        break;
    }
    // Sets closing before the point, so everything up to the database file's own close is counted
    // as Close.
    case SQLITE_TRACE_CLOSE:
        t.statement.clear();
        t.closing = true;
        reach(PointKind::Close, "start of connection close");
        break;
    default:
        break;
    }
    return 0;
}

// Runs as an auto-extension on every connection opened after installation. It returns SQLITE_OK so
// the open goes on.
int traceConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE | SQLITE_TRACE_CLOSE, onTrace,
                     nullptr);
    return SQLITE_OK;
}

} // namespace

const char* pointKindName(PointKind kind) {
    switch (kind) {
    case PointKind::Update:
        return "update";
    case PointKind::Delete:
        return "delete";
    case PointKind::BetweenDeletes:
        return "between-deletes";
    case PointKind::Close:
        return "close";
    case PointKind::Read:
        return "read";
    case PointKind::Other:
        break;
    }
    return "other";
}

// The file block size is the sum of both structs, so the engine allocates room for the wrapper and
// the real file together. Registering with makeDflt 1 makes this layer the default for opens that
// name none. Version 2 adds xCurrentTimeInt64.
void installIoCheckpoints(std::function<void(const Point&)> listener) {
    tracker().listener = std::move(listener);
    realVfs = sqlite3_vfs_find(nullptr);
    if (realVfs == nullptr)
        throw std::runtime_error("no default SQLite file layer");
    checkedVfs = sqlite3_vfs{};
    checkedVfs.iVersion = 2;
    checkedVfs.szOsFile = static_cast<int>(sizeof(CheckedFile)) + realVfs->szOsFile;
    checkedVfs.mxPathname = realVfs->mxPathname;
    checkedVfs.zName = "kestrel-e2e-checkpoints";
    checkedVfs.xOpen = vfsOpen;
    checkedVfs.xDelete = vfsDelete;
    checkedVfs.xAccess = vfsAccess;
    checkedVfs.xFullPathname = vfsFullPathname;
    checkedVfs.xRandomness = vfsRandomness;
    checkedVfs.xSleep = vfsSleep;
    checkedVfs.xCurrentTime = vfsCurrentTime;
    checkedVfs.xGetLastError = vfsGetLastError;
    checkedVfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    if (sqlite3_vfs_register(&checkedVfs, 1) != SQLITE_OK)
        throw std::runtime_error("cannot register the checked file layer");
    // The cast is the one the engine's own interface asks for.
    if (sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection)) != SQLITE_OK)
        throw std::runtime_error("cannot trace new connections");
}

} // namespace kestrel::e2e
