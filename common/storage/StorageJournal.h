// The write-ahead journal of an open storage file. While the store has a
// file open its commits go to a journal beside it ("-wal", with its index
// "-shm"), and reads run on a second connection of their own, beside the
// one that writes, without waiting for a commit. Once the store closes the
// file, everything is back in the main file and the file is the plain
// rollback-journal database it was.
#pragma once

struct sqlite3;

// Moves the writer's connection to the write-ahead journal and opens the
// read connection beside it. None, with a log line, when the folder has no
// room for the journal's files (read-only, full): the file then keeps the
// rollback journal and the writer's connection serves the reads too.
sqlite3* storage_open_reader(sqlite3* writer, const char* path);

// Copies the journal into the main file and empties it, so the main file
// alone holds every commit. Call with no read in progress.
bool storage_checkpoint(sqlite3* writer);

// Before the writer's connection closes, the read connection closed
// already: the journal copied in and the file back to the rollback journal.
void storage_leave_journal(sqlite3* writer);
