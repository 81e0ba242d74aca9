// Writes a map file from an ASCII picture: one text line per cell row, top
// row first; '.' free, '#' blocked, 'h' hidden, 'x' blocked and hidden.
// Block-origin cells get their block number as tile image number.
//
//   qz_make_map OUT PICTURE [--cell W H] [--block BW BH] [--file-id N]
//               [--trailing N]
//
// The game reads maps as "clientdata/map/" + name + ".dkm".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/MapWriter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: qz_make_map OUT PICTURE [--cell W H] [--block BW BH] [--file-id N] "
               "[--trailing N]\n");
  return 2;
}

bool number(const char* s, long lo, long hi, long& out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (end == s || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "qz_make_map: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) rows.push_back(line);
  }
  if (rows.empty() || rows.size() > 32767 || rows[0].size() > 32767) {
    std::fprintf(stderr, "qz_make_map: the picture needs 1 to 32767 rows and columns\n");
    return 1;
  }
  qztest::MapSpec spec = qztest::MapSpec::fromPicture(rows);
  for (int i = 3; i < argc; ++i) {
    long a = 0, b = 0;
    if (std::strcmp(argv[i], "--cell") == 0 && i + 2 < argc && number(argv[i + 1], 1, 65535, a) &&
        number(argv[i + 2], 1, 65535, b)) {
      spec.cellWidth = uint16_t(a);
      spec.cellHeight = uint16_t(b);
      i += 2;
    } else if (std::strcmp(argv[i], "--block") == 0 && i + 2 < argc &&
               number(argv[i + 1], 1, 255, a) && number(argv[i + 2], 1, 255, b)) {
      spec.tileHBlock = uint8_t(a);
      spec.tileVBlock = uint8_t(b);
      i += 2;
    } else if (std::strcmp(argv[i], "--file-id") == 0 && i + 1 < argc &&
               number(argv[i + 1], 0, 65535, a)) {
      spec.fileId = uint16_t(a);
      ++i;
    } else if (std::strcmp(argv[i], "--trailing") == 0 && i + 1 < argc &&
               number(argv[i + 1], 0, 32767, a)) {
      spec.trailing = int16_t(a);
      ++i;
    } else {
      return usage();
    }
  }
  std::string bytes = qztest::mapFile(spec);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (bytes.empty() || !out) {
    std::fprintf(stderr, "qz_make_map: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
