#include "tests/assets/StoreFaultVfs.h"

#include <sqlite3.h>

#include <atomic>

namespace qztest {

namespace {

std::atomic<int> g_fault{-1};
sqlite3_vfs g_vfs;
sqlite3_vfs* g_pReal = nullptr;
// The real files' methods with the failing ones put in; a file opened
// through this file system gets them in place of its own. The real file
// system keeps one table for the storage files and one for the files
// beside them (which take no locks), so one copy of each serves all.
sqlite3_io_methods g_mainMethods;
sqlite3_io_methods g_journalMethods;
const sqlite3_io_methods* g_pRealMain = nullptr;
const sqlite3_io_methods* g_pRealJournal = nullptr;

int shmMapFull(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  if (g_fault == StoreFaultVfs::kNoSharedMemory) return SQLITE_IOERR_SHMSIZE;
  return g_pRealMain->xShmMap(file, page, size, extend, out);
}

int writeFull(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  if (g_fault == StoreFaultVfs::kJournalWritesFull) return SQLITE_FULL;
  return g_pRealJournal->xWrite(file, data, amount, offset);
}

int openFaulty(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  const bool beside = (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
  if (beside && g_fault == StoreFaultVfs::kNoNewFiles) return SQLITE_CANTOPEN;
  const int rc = g_pReal->xOpen(g_pReal, name, file, flags, outFlags);
  if (rc != SQLITE_OK || !file->pMethods) return rc;
  if (flags & SQLITE_OPEN_MAIN_DB) {
    if (!g_pRealMain) {
      g_pRealMain = file->pMethods;
      g_mainMethods = *file->pMethods;
      g_mainMethods.xShmMap = shmMapFull;
    }
    if (file->pMethods == g_pRealMain) file->pMethods = &g_mainMethods;
  } else if (flags & SQLITE_OPEN_WAL) {
    if (!g_pRealJournal) {
      g_pRealJournal = file->pMethods;
      g_journalMethods = *file->pMethods;
      g_journalMethods.xWrite = writeFull;
    }
    if (file->pMethods == g_pRealJournal) file->pMethods = &g_journalMethods;
  }
  return rc;
}

}  // namespace

StoreFaultVfs::StoreFaultVfs(Fault fault) {
  if (!g_pReal) {
    g_pReal = sqlite3_vfs_find(nullptr);
    g_vfs = *g_pReal;
    g_vfs.zName = "qz-store-fault";
    g_vfs.xOpen = openFaulty;
  }
  g_fault = fault;
  sqlite3_vfs_register(&g_vfs, 1);
}

StoreFaultVfs::~StoreFaultVfs() {
  sqlite3_vfs_unregister(&g_vfs);
  sqlite3_vfs_register(g_pReal, 1);
  g_fault = -1;
}

}  // namespace qztest
