// Writes a map file from an ASCII picture: one text line per cell row, top
// row first; '.' free, '#' blocked, 'h' hidden, 'x' blocked and hidden.
// Block-origin cells get their block number as tile image number.
//
//   qz_make_map OUT PICTURE [--cell W H] [--block BW BH] [--file-id N]
//               [--trailing N]
//
// The game reads maps as "clientdata/map/" + name + ".dkm".
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/MapWriter.h"
#include "tools/cli/QZCommandLine.h"

namespace {

// A pair of whole numbers in lo..hi, as "--cell W H" takes them.
qzcli::QZCommandLine::Taker pairOf(long lo, long hi, long* a, long* b) {
  return [=](const std::vector<std::string>& v) {
    if (!qzcli::readNumber(v[0], lo, hi, a) || !qzcli::readNumber(v[1], lo, hi, b))
      return "expected two whole numbers from " + std::to_string(lo) + " to " + std::to_string(hi);
    return std::string();
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::string outPath, picturePath;
  long cellW = 32, cellH = 32, blockW = 8, blockH = 8, fileId = 1, trailing = 0;
  qzcli::QZCommandLine cli(argv[0],
                           "Writes a map file from an ASCII picture ('.' free, '#' blocked, "
                           "'h' hidden, 'x' blocked and hidden).");
  cli.addPositional("OUT", "the map file to write", &outPath);
  cli.addPositional("PICTURE", "text file, one line per cell row, top row first", &picturePath);
  cli.addValue("--cell", "W H", "cell width and height in points, 1 to 65535", "32 32",
               pairOf(1, 65535, &cellW, &cellH), 2);
  cli.addValue("--block", "BW BH", "tile block width and height in cells, 1 to 255", "8 8",
               pairOf(1, 255, &blockW, &blockH), 2);
  cli.addNumber("--file-id", "N", "the map's file id", 0, 65535, "", &fileId);
  cli.addNumber("--trailing", "N", "number of trailing records", 0, 32767, "", &trailing);
  if (const int code = cli.parse(argc, argv); code >= 0) return code;

  std::ifstream in(picturePath);
  if (!in) return cli.failFile(picturePath, std::strerror(errno));
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) rows.push_back(line);
  }
  if (rows.empty() || rows.size() > 32767 || rows[0].size() > 32767)
    return cli.failFile(picturePath, "the picture needs 1 to 32767 rows and columns");
  qztest::MapSpec spec = qztest::MapSpec::fromPicture(rows);
  spec.cellWidth = uint16_t(cellW);
  spec.cellHeight = uint16_t(cellH);
  spec.tileHBlock = uint8_t(blockW);
  spec.tileVBlock = uint8_t(blockH);
  spec.fileId = uint16_t(fileId);
  spec.trailing = int16_t(trailing);
  std::string bytes = qztest::mapFile(spec);
  std::ofstream out(outPath, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (bytes.empty() || !out) return cli.failFile(outPath, "cannot write the map");
  return 0;
}
