#pragma once
// The folder under which downloaded packages and sounds are stored. Set
// once at start, before any download; only read afterwards.

// Copies the path (at most 259 characters); null is ignored.
void setWriteAblePath(const char* path);
const char* getWriteAblePath();

// Stores `length` downloaded bytes under the writable folder at the
// relative path, creating the missing folders. False for a null path or
// data, a path that is absolute or climbs out with "..", a file that cannot
// be opened, or a short write (the partial file is removed).
bool saveDownloadToDisk(const char* relativePath, const void* data, int length);

// True for a caller-given relative path that may become a path under the
// writable folder: not empty, not absolute, no ".." component.
bool isSafeRelativePath(const char* path);
