/*
 * Answers questions about paths, creates folders, measures files and folder trees, and copies
 * files through POSIX calls. Most functions that reach the file system by path first pass the
 * length check, then turn a failed call into false, 0 or a negative code. The two folder totals
 * share one directory walk, which hands each child to a callback that may start the walk again one
 * level down.
 */
#include "common/utils/file_help.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

const size_t kPathBuffer = 260;

bool fits(const char* path) {
  // strnlen stops after 260 bytes, so an overlong path is refused without being read to its end;
  // 259 characters still leave room for the terminator.
  return path != nullptr && strnlen(path, kPathBuffer) < kPathBuffer;
}

bool stat_mode(const char* path, mode_t& mode, bool follow = true) {
  struct stat st;
  if (!fits(path) || (follow ? stat(path, &st) : lstat(path, &st)) != 0) return false;
  mode = st.st_mode;
  return true;
}

// The kind of a directory entry, asking lstat when the listing does not say.
unsigned char entry_type(const std::string& child, const dirent* entry) {
  if (entry->d_type != DT_UNKNOWN) return entry->d_type;
  struct stat st;
  // lstat describes a link itself, as d_type does, so links are neither counted as files nor
  // entered as folders, and a link to a parent cannot make the walk loop.
  if (lstat(child.c_str(), &st) != 0) return DT_UNKNOWN;
  if (S_ISDIR(st.st_mode)) return DT_DIR;
  if (S_ISREG(st.st_mode)) return DT_REG;
  return DT_UNKNOWN;
}

bool is_dot_entry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

bool made(int r) {
  // errno is meaningful only straight after the failed mkdir, so no other call may come between.
  // EEXIST covers a folder that another process made first.
  return r == 0 || errno == EEXIST;
}

// Calls visit(child path, entry kind) for every entry of the folder but "."
// and ".."; false when the folder cannot be read.
template <typename Visit>
bool for_each_entry(const char* folder, Visit visit) {
  if (!fits(folder)) return false;
  DIR* dir = opendir(folder);
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    if (is_dot_entry(entry->d_name)) continue;
    const std::string child = std::string(folder) + "/" + entry->d_name;
    // The folder stays open during the visit, so a recursive walk holds one open directory per
    // level.
    visit(child, entry_type(child, entry));
  }
  closedir(dir);
  return true;
}

}  // namespace

bool check_file(const char* path) {
  return fits(path) && access(path, F_OK) == 0;
}

bool is_dir(const char* path) {
  mode_t m;
  return stat_mode(path, m) && S_ISDIR(m);
}

bool is_file(const char* path) {
  mode_t m;
  return stat_mode(path, m) && S_ISREG(m);
}

bool is_device(const char* path) {
  mode_t m;
  return stat_mode(path, m) && S_ISCHR(m);
}

bool is_link(const char* path) {
  mode_t m;
  return stat_mode(path, m, false) && S_ISLNK(m);
}

bool is_hidden(const char* path) {
  return path != nullptr && get_file_name(path)[0] == '.';
}

bool check_access_able(const char* path) {
  return fits(path) && access(path, R_OK) == 0;
}

bool check_modify_able(const char* path) {
  return fits(path) && access(path, R_OK | W_OK) == 0;
}

bool check_execute_able(const char* path) {
  // On a folder the execute bit means permission to enter it, so folders are ruled out first.
  return fits(path) && !is_dir(path) && access(path, X_OK) == 0;
}

bool check_path(const char* path) {
  if (!fits(path)) return false;
  char work[kPathBuffer];
  std::strcpy(work, path);
  size_t n = std::strlen(work);
  if (n == 0) return true;
  if (work[n - 1] == '/') {
    // An existing folder ends the recursion. For "a/b/c.txt" the file name is cut off, "a/b/"
    // calls again with "a/", and then "a" and "a/b" are made in that order.
    if (is_dir(work)) return true;
    while (n > 0 && work[n - 1] == '/') work[--n] = 0;
    if (n == 0) return true;  // the root
    char* slash = std::strrchr(work, '/');
    if (slash != nullptr) {
      const char saved = slash[1];
      slash[1] = 0;
      check_path(work);
      slash[1] = saved;
    }
    // The result for the parent was not looked at, because this mkdir fails anyway when the parent
    // is missing.
    return made(mkdir(work, 0777));
  }
  char* slash = std::strrchr(work, '/');
  if (slash == nullptr) return true;
  slash[1] = 0;
  return check_path(work);
}

bool create_file_folder(const char* path) {
  if (!fits(path)) return false;
  std::string work(path);
  if (work.empty()) return false;
  // The loop makes a folder at each '/', so the added one brings in the last component: "a/b"
  // makes "a", then "a/b". Index 0 is skipped because the prefix before a leading '/' is empty.
  if (work.back() != '/') work += '/';
  for (size_t i = 0; i < work.size(); ++i) {
    if (work[i] != '/' || i == 0) continue;
    const std::string prefix = work.substr(0, i);
    if (access(prefix.c_str(), F_OK) != 0 && mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
      return false;
  }
  return true;
}

int get_file_size(const char* path) {
  if (!fits(path)) return 0;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return 0;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size < 0 ? 0 : static_cast<int>(size);
}

long get_stream_size(FILE* stream) {
  if (stream == nullptr) return -1;
  const long here = std::ftell(stream);
  std::fseek(stream, 0, SEEK_END);
  const long size = std::ftell(stream);
  // Puts the caller's position back, so measuring does not disturb later reads or writes; the
  // stream must be seekable.
  std::fseek(stream, here, SEEK_SET);
  return size;
}

int get_folder_file_count(const char* folder, bool recursive) {
  int count = 0;
  const bool read = for_each_entry(folder, [&](const std::string& child, unsigned char type) {
    if (type == DT_REG) {
      ++count;
    } else if (type == DT_DIR && recursive) {
      const int sub = get_folder_file_count(child.c_str(), true);
      // A subfolder that cannot be read gives -1, which must not lower the count; only the top
      // folder's failure reaches the caller.
      if (sub > 0) count += sub;
    }
  });
  return read ? count : -1;
}

int64_t get_folder_size(const char* folder, int* file_count, int* folder_count) {
  int64_t total = 0;
  const bool read = for_each_entry(folder, [&](const std::string& child, unsigned char type) {
    if (type == DT_REG) {
      if (file_count) ++*file_count;
      struct stat st;
      if (stat(child.c_str(), &st) == 0) total += st.st_size;
    } else if (type == DT_DIR) {
      if (folder_count) ++*folder_count;
      // The same counters go down the tree, so they add up over all levels; the starting folder
      // itself is not counted.
      const int64_t sub = get_folder_size(child.c_str(), file_count, folder_count);
      if (sub > 0) total += sub;
    }
  });
  return read ? total : -1;
}

bool disk_space_info(const char* path, uint64_t* total, uint64_t* available, uint64_t* free_space) {
  struct statfs st;
  if (!fits(path) || statfs(path, &st) != 0) return false;
  const uint64_t block = static_cast<uint64_t>(st.f_bsize);
  // Widening before the product avoids overflow where the fields are 32 bits, and dividing last
  // keeps small blocks from rounding to zero: 3 blocks of 512 bytes give 1 KB.
  if (total) *total = static_cast<uint64_t>(st.f_blocks) * block / 1024;
  if (available) *available = static_cast<uint64_t>(st.f_bavail) * block / 1024;
  if (free_space) *free_space = static_cast<uint64_t>(st.f_bfree) * block / 1024;
  return true;
}

int copy_file(const char* source, const char* target) {
  if (!fits(source) || !fits(target)) return -108;
  const int in = open(source, O_RDONLY);
  if (in < 0) return -108;
  struct stat st;
  if (fstat(in, &st) != 0) {
    close(in);
    return -108;
  }
  // The source is already open here, so a missing source never creates or empties the target.
  const int out = open(target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    close(in);
    return -108;
  }
  static const size_t kBlock = 65536;
  char* block = new char[kBlock];
  int result = 0;
  for (;;) {
    const ssize_t got = read(in, block, kBlock);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      result = -104;
      break;
    }
    ssize_t done = 0;
    while (done < got) {
      const ssize_t put = write(out, block + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      // write may take only part of the block, so the loop goes on from done; a result of 0 must
      // end it or it could spin forever.
      if (put <= 0) break;
      done += put;
    }
    if (done < got) {
      result = -105;
      break;
    }
  }
  delete[] block;
  if (fchown(out, st.st_uid, st.st_gid) != 0) {
    // Not being allowed to give the copy the source's owner is not a failure.
  }
  // The mode is set after the owner because changing the owner can clear the set-user-ID and
  // set-group-ID bits.
  fchmod(out, st.st_mode & 07777);
  close(out);
  close(in);
  return result;
}

const char* get_extension(const char* path) {
  if (path == nullptr) return "";
  const char* name = get_file_name(path);
  const char* dot = std::strrchr(name, '.');
  // Without an extension the result points at the path's own terminator, so it reads as empty yet
  // still lies inside path. Names with a leading dot count as having none.
  if (dot == nullptr || name[0] == '.') return path + std::strlen(path);
  return dot;
}

const char* get_file_name(const char* path) {
  if (path == nullptr) return "";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

int get_file_full_path(const char*, char*) {
  return 0;
}

void get_module_dir(char*, int) {}

int get_file_access_date(const char*) {
  return 0;
}

int get_disk_space(const char*) {
  return 0;
}

int find_disk_dir(const char*) {
  return 0;
}

void delete_empty_dirs(const char*) {}
