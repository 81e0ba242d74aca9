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
#include "tools/cli/QZCommandLine.h"

namespace {

// One record of the manifest body, which stores the fields in this order.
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
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart. After a
  // failure out may hold part of the file.
  const bool ok = !ferror(f);
  fclose(f);
  return ok;
}

// root must end with a slash, and rel must be empty or end with one, because names are appended
// directly. With root "data/" and rel "ui/", the file a.png is read from data/ui/a.png and listed
// as ui/a.png.
bool walk(const std::string& root, const std::string& rel, std::vector<Entry>& out) {
  DIR* dir = opendir((root + rel).c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir))
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
  // Closed before descending, so a deep tree does not hold one open handle per level.
  closedir(dir);
  // readdir promises no order. Sorting gives an unchanged folder the same body, and so the same
  // default digest, on each run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = rel + name;
    struct stat st;
    // lstat does not follow symbolic links, so they match neither branch below and are left out. A
    // link to a parent folder therefore cannot cause endless recursion.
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
    // Cuts at the first CR or LF, so both line ending styles are accepted.
    line[strcspn(line, "\r\n")] = 0;
    if (!*line || *line == '#') continue;
    unsigned long type, length, checksum;
    int used = 0;
    // %n stores the characters read so far and is not counted in the result, hence 3. For
    // "0<TAB>12<TAB>99<TAB>ui/a.png" used becomes 8, where the path starts; the path runs to the
    // end of the line and may contain spaces. A line with no path fails the second test, and one
    // bad line fails the whole list.
    if (sscanf(line, "%lu\t%lu\t%lu\t%n", &type, &length, &checksum, &used) != 3 || !line[used])
      ok = false;
    else
      out.push_back({static_cast<uint32_t>(type), static_cast<uint32_t>(length),
                     static_cast<uint32_t>(checksum), line + used});
  }
  fclose(f);
  return ok;
}

// Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void put_u32(std::vector<unsigned char>& out, uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(v >> (8 * b)));
}

}  // namespace

int main(int argc, char** argv) {
  std::string outPath, listPath, digest, folder;
  qzcli::QZCommandLine cli(argv[0],
                           "Writes an update manifest for the asset store: from a LIST of assets "
                           "(one a line, \"type<TAB>length<TAB>checksum<TAB>path\"), or from "
                           "every file under --folder DIR.");
  cli.addPositional("OUT", "the manifest file to write", &outPath);
  cli.addPositional("LIST", "the list of assets (not with --folder)", &listPath, false);
  cli.addPositional("DIGEST", "the version digest, 32 characters", &digest, false);
  cli.addFolder("--folder", "take every file under DIR, type 0, its length and CRC-32", &folder);
  // A negative result means carry on; anything else is the exit code.
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  std::vector<Entry> entries;
  if (!folder.empty()) {
    // With a folder the second argument is the digest.
    if (cli.given("DIGEST")) return cli.fail(listPath, "LIST and --folder exclude each other");
    digest = listPath;
    std::string root = folder;
    // walk appends names directly to root. The folder is not empty in this branch, so back() has a
    // character to read.
    if (root.back() != '/') root += '/';
    if (!walk(root, "", entries)) return cli.failFile(folder, "cannot read the folder");
  } else if (listPath.empty()) {
    return cli.fail("LIST", "missing (or give --folder DIR)");
  } else if (!read_list(listPath.c_str(), entries)) {
    return cli.failFile(listPath, "cannot read the list");
  }

  std::vector<unsigned char> body;
  // The count comes first, so an empty folder still gives a body of four zero bytes.
  put_u32(body, static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    put_u32(body, e.type);
    put_u32(body, e.length);
    put_u32(body, e.checksum);
    body.insert(body.end(), e.path.begin(), e.path.end());
    // No path length is stored; the zero byte marks where the path ends.
    body.push_back(0);
  }
  // The digest is taken before compression, so it depends on the entries and not on how they are
  // packed. hex has room for 32 digits and the closing zero.
  if (digest.empty()) {
    char hex[33] = {0};
    MD5Encode(hex, body.data(), static_cast<unsigned int>(body.size()));
    digest = hex;
  }
  // The digest is stored without a length, so another size would shift the packed body behind it.
  if (digest.size() != 32) return cli.fail(digest, "the digest must have 32 characters");

  static const char kMagic[] = "dovrant_assets_manifest:";
  // sizeof includes the closing zero, so 25 bytes are written for the 24 characters. With the
  // digest, the packed body starts at byte 57.
  std::vector<unsigned char> file(kMagic, kMagic + sizeof kMagic);
  file.insert(file.end(), digest.begin(), digest.end());
  // Leaves room for data that grows when packed: a body of 4 bytes gets 4 + 2 + 1024 = 1030.
  std::vector<unsigned char> packed(body.size() + body.size() / 2 + 1024);
  // Goes in as the buffer's capacity and comes back as the packed size, which limits what is
  // appended below.
  uint32_t packedLength = static_cast<uint32_t>(packed.size());
  if (!LzmaUtil().compress(body.data(), static_cast<uint32_t>(body.size()), packed.data(),
                           &packedLength)) {
    fprintf(stderr, "%s: compression failed\n", cli.program().c_str());
    return 1;
  }
  file.insert(file.end(), packed.begin(), packed.begin() + packedLength);
  if (!LzmaUtil::write_buffer_to_file(outPath.c_str(), file.data(),
                                      static_cast<uint32_t>(file.size())))
    return cli.failFile(outPath, "cannot write");
  printf("%s: %zu assets, digest %s, %zu bytes\n", outPath.c_str(), entries.size(), digest.c_str(),
         file.size());
  return 0;
}
