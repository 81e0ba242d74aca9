// Writes an update manifest for the asset store.
//
//   qz_make_manifest OUT LIST [DIGEST]
//       LIST: one asset per line, "type<TAB>length<TAB>checksum<TAB>path"
//   qz_make_manifest OUT --folder DIR [DIGEST]
//       every file under DIR, data type 0, its length and CRC-32, its path
//       relative to DIR with "/" between folders
//
// The digest defaults to the MD5 of the decoded body in hexadecimal. The
// body is compressed with the foundation's LzmaUtil.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/encrypt/CRC32.h"
#include "common/encrypt/md5.h"
#include "common/utils/LzmaUtil.h"

namespace {

struct Entry {
  uint32_t type, length, checksum;
  std::string path;
};

bool read_whole(const std::string& path, std::vector<unsigned char>& out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char chunk[65536];
  size_t n;
  out.clear();
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  const bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool walk(const std::string& root, const std::string& rel, std::vector<Entry>& out) {
  DIR* dir = opendir((root + rel).c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = rel + name;
    struct stat st;
    if (lstat((root + path).c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      if (!walk(root, path + "/", out)) return false;
    } else if (S_ISREG(st.st_mode)) {
      std::vector<unsigned char> bytes;
      if (!read_whole(root + path, bytes)) return false;
      out.push_back({0, static_cast<uint32_t>(bytes.size()),
                     calc_crc32(bytes.data(), static_cast<unsigned int>(bytes.size())), path});
    }
  }
  return true;
}

bool read_list(const char* file, std::vector<Entry>& out) {
  FILE* f = fopen(file, "r");
  if (!f) return false;
  char line[4096];
  bool ok = true;
  while (ok && fgets(line, sizeof line, f)) {
    line[strcspn(line, "\r\n")] = 0;
    if (!*line || *line == '#') continue;
    unsigned long type, length, checksum;
    int used = 0;
    if (sscanf(line, "%lu\t%lu\t%lu\t%n", &type, &length, &checksum, &used) != 3 || !line[used])
      ok = false;
    else
      out.push_back({static_cast<uint32_t>(type), static_cast<uint32_t>(length),
                     static_cast<uint32_t>(checksum), line + used});
  }
  fclose(f);
  return ok;
}

void put_u32(std::vector<unsigned char>& out, uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(v >> (8 * b)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s OUT LIST [DIGEST] | %s OUT --folder DIR [DIGEST]\n", argv[0],
            argv[0]);
    return 2;
  }
  std::vector<Entry> entries;
  int next = 3;
  if (!strcmp(argv[2], "--folder")) {
    if (argc < 4) return 2;
    std::string root = argv[3];
    if (root.back() != '/') root += '/';
    if (!walk(root, "", entries)) {
      fprintf(stderr, "cannot read folder %s\n", argv[3]);
      return 1;
    }
    next = 4;
  } else if (!read_list(argv[2], entries)) {
    fprintf(stderr, "cannot read list %s\n", argv[2]);
    return 1;
  }

  std::vector<unsigned char> body;
  put_u32(body, static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    put_u32(body, e.type);
    put_u32(body, e.length);
    put_u32(body, e.checksum);
    body.insert(body.end(), e.path.begin(), e.path.end());
    body.push_back(0);
  }
  std::string digest;
  if (argc > next) {
    digest = argv[next];
  } else {
    char hex[33] = {0};
    MD5Encode(hex, body.data(), static_cast<unsigned int>(body.size()));
    digest = hex;
  }
  if (digest.size() != 32) {
    fprintf(stderr, "the digest must have 32 characters\n");
    return 2;
  }

  static const char kMagic[] = "dovrant_assets_manifest:";
  std::vector<unsigned char> file(kMagic, kMagic + sizeof kMagic);
  file.insert(file.end(), digest.begin(), digest.end());
  std::vector<unsigned char> packed(body.size() + body.size() / 2 + 1024);
  uint32_t packedLength = static_cast<uint32_t>(packed.size());
  if (!LzmaUtil().compress(body.data(), static_cast<uint32_t>(body.size()), packed.data(),
                           &packedLength)) {
    fprintf(stderr, "compression failed\n");
    return 1;
  }
  file.insert(file.end(), packed.begin(), packed.begin() + packedLength);
  if (!LzmaUtil::write_buffer_to_file(argv[1], file.data(), static_cast<uint32_t>(file.size()))) {
    fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  printf("%s: %zu assets, digest %s, %zu bytes\n", argv[1], entries.size(), digest.c_str(),
         file.size());
  return 0;
}
