#include "platform/db/SqliteFunctions.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace fx::db {

namespace {

// SQLite 3.40's file layer writes at most 128 KiB at once (it masks the length), and a
// journal kept in memory up to the spill threshold writes its blocks, as large as the
// threshold, in one call each when it goes to its file: past 128 KiB the write is cut and the
// engine answers "database or disk is full". Two journals have that threshold: a statement's
// and the TEMP database's rollback journal (the pager gives a temporary database's journal the
// statements' threshold). Their files get a write that goes in pieces instead.
constexpr int WritePiece = 64 * 1024;
constexpr int SpilledJournals = SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TEMP_JOURNAL;
constexpr const char* JournalVfsName = "fixora";

struct JournalMethods {
    const sqlite3_io_methods* engine;
    sqlite3_io_methods pieces;
};

sqlite3_vfs* engineVfs = nullptr;
sqlite3_vfs journalVfs;

const JournalMethods& methodsOf(const sqlite3_file* f)
{
    return *reinterpret_cast<const JournalMethods*>(
        reinterpret_cast<const char*>(f->pMethods) - offsetof(JournalMethods, pieces));
}

int writeInPieces(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    const JournalMethods& m = methodsOf(f);
    const auto* p = static_cast<const char*>(data);
    while (amount > 0) {
        const int n = std::min(amount, WritePiece);
        if (const int rc = m.engine->xWrite(f, p, n, offset); rc != SQLITE_OK)
            return rc;
        p += n;
        offset += n;
        amount -= n;
    }
    return SQLITE_OK;
}

// The engine's methods with the write in pieces, one copy for each set the engine uses.
const sqlite3_io_methods* inPieces(const sqlite3_io_methods* engine)
{
    static std::mutex lock;
    static std::vector<std::unique_ptr<JournalMethods>> made;
    const std::lock_guard<std::mutex> held(lock);
    for (const auto& m : made)
        if (m->engine == engine)
            return &m->pieces;
    auto m = std::make_unique<JournalMethods>(JournalMethods{engine, *engine});
    m->pieces.xWrite = writeInPieces;
    made.push_back(std::move(m));
    return &made.back()->pieces;
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    const int rc = engineVfs->xOpen(engineVfs, name, f, flags, outFlags);
    if (rc == SQLITE_OK && (flags & SpilledJournals) && f->pMethods)
        f->pMethods = inPieces(f->pMethods);
    return rc;
}

} // namespace

void registerJournalFiles()
{
    engineVfs = sqlite3_vfs_find(nullptr);
    if (!engineVfs)
        return;
    journalVfs = *engineVfs;
    journalVfs.zName = JournalVfsName;
    journalVfs.pNext = nullptr;
    journalVfs.xOpen = openFile;
    sqlite3_vfs_register(&journalVfs, 1);
}

} // namespace fx::db
