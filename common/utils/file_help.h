#pragma once
// File and folder helpers. Paths are NUL-terminated with '/' separators and
// at most 259 bytes (the working buffers hold 260): longer paths are refused
// like missing ones. Nothing here logs or keeps state.
#include <cstdint>
#include <cstdio>

bool check_file(const char* path);  // exists
bool is_dir(const char* path);
bool is_file(const char* path);
bool is_device(const char* path);           // character device
bool is_link(const char* path);             // the path itself is a symbolic link
bool is_hidden(const char* path);           // the file name starts with '.'
bool check_access_able(const char* path);   // readable
bool check_modify_able(const char* path);   // readable and writable
bool check_execute_able(const char* path);  // not a folder, executable

// Creates the missing folders of a path (mode 0777 before the umask). A path
// ending in '/' names a folder, which is created too; otherwise the last
// component is a file and only the folders before it are made.
bool check_path(const char* path);
// Creates every folder of the path, the last component included (0755).
bool create_file_folder(const char* path);

int get_file_size(const char* path);  // 0 when it cannot be opened
long get_stream_size(FILE* stream);   // -1 for a null stream
// Regular files in a folder (and its subfolders when recursive); -1 when the
// folder cannot be opened.
int get_folder_file_count(const char* folder, bool recursive);
// Total size of the regular files below a folder; -1 when it cannot be
// opened. The counters (not reset) count the files and folders met.
int64_t get_folder_size(const char* folder, int* file_count = nullptr, int* folder_count = nullptr);
// Total, available and free space in KB of the file system holding path.
bool disk_space_info(const char* path, uint64_t* total, uint64_t* available, uint64_t* free_space);

// 0 copied; -108 the source cannot be opened or the target created (or a
// path is too long); -105 a short write; -104 a read error.
int copy_file(const char* source, const char* target);

// The extension with its dot (pointer into path), or an empty text.
const char* get_extension(const char* path);
// The part after the last '/' (pointer into path).
const char* get_file_name(const char* path);

// Not supported on this platform; they do nothing.
int get_file_full_path(const char* path, char* out);
void get_module_dir(char* out, int size);
int get_file_access_date(const char* path);
int get_disk_space(const char* path);
int find_disk_dir(const char* path);
void delete_empty_dirs(const char* path);
