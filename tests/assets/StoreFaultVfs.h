// A SQLite file system over the default one that fails the way a read-only
// or a full folder fails the write-ahead journal, for the store's tests.
// While installed it is the default, so every connection opened meanwhile
// (the store's included) goes through it.
#pragma once

namespace qztest {

class StoreFaultVfs {
 public:
  enum Fault {
    // No file can be created beside the storage file, "-journal" and "-wal"
    // alike (a read-only folder).
    kNoNewFiles,
    // The write-ahead journal's index, "-shm", cannot be grown and mapped
    // (a full folder, or a file system without shared memory).
    kNoSharedMemory,
    // Writes to the "-wal" file find the disk full.
    kJournalWritesFull,
  };
  explicit StoreFaultVfs(Fault fault);
  ~StoreFaultVfs();  // the default file system is the real one again
  StoreFaultVfs(const StoreFaultVfs&) = delete;
  StoreFaultVfs& operator=(const StoreFaultVfs&) = delete;
};

}  // namespace qztest
