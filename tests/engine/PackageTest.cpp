// The application package (a real zip built here with minizip), the file
// utilities' path rules and reads, and the asset-store seam.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/AssetReadHook.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/PackageReader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipPackageWriter.h"

using namespace engine;

namespace {

// Bytes that deflate only a little, so the entry spans many chunks.
std::string bigContent(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every run and
    // platform.
    x = x * 1103515245u + 12345u;
    // Only values 0 to 63 occur: six of eight bits carry data, so compression can save roughly a
    // quarter and the entry stays large.
    s[i] = static_cast<char>((x >> 16) & 0x3f);
  }
  return s;
}

// size by reference: read after the call that fills it.
std::string take(unsigned char* data, const unsigned long& size) {
  // Takes ownership, so the buffer must come from new[] and must not be used after the call. The
  // text "<null>" keeps a missing result apart from an empty one.
  std::unique_ptr<unsigned char[]> owned(data);
  return data ? std::string(reinterpret_cast<char*>(data), size) : std::string("<null>");
}

struct PackageTest : ::testing::Test {
  void SetUp() override {
    big = bigContent(100000);
    zipPath = dir.file("game.apk");
    // The entries cover a small file, a large one, an empty one, one outside the ui folder and one
    // outside "assets/". A failed ASSERT here keeps the test body from running.
    ASSERT_TRUE(qztest::writeZip(zipPath, {{"assets/ui/title.txt", "hello package"},
                                           {"assets/ui/big.bin", big},
                                           {"assets/empty.txt", ""},
                                           {"assets/store/master.spk", "STORAGE"},
                                           {"lib/other.so", "not an asset"}}));
    // Names passed to the reader are relative to this prefix: "ui/title.txt" means the entry
    // "assets/ui/title.txt".
    ASSERT_TRUE(reader.open(zipPath, "assets/"));
  }
  // Declared before the reader, so it is destroyed after it and the zip's folder outlives the
  // reader that has it open.
  QZTempDir dir{"qzengine"};
  std::string zipPath;
  std::string big;
  PackageReader reader;
};

// A store that holds "ui/title.txt" (shadowing the package) and an empty "ui/none.txt".
bool fakeStore(const char* name, unsigned char** data, unsigned long* size) {
  // Names arrive without the package prefix, in the same form the callers of getFileData use.
  std::string n(name);
  if (n == "ui/title.txt") {
    // An array rather than a pointer, so that sizeof gives the length: 15 bytes with the
    // terminator, 14 without.
    static const char kText[] = "from the store";
    *size = sizeof kText - 1;
    *data = new unsigned char[*size];
    std::memcpy(*data, kText, *size);
    return true;
  }
  // The return value alone decides between hit and miss. A size of 0 with true is a hit, and the
  // caller still has a buffer to delete.
  if (n == "ui/none.txt") {
    *data = new unsigned char[1];
    *size = 0;
    return true;
  }
  // A miss leaves both outputs untouched, and the read goes on to the disk or the package.
  return false;
}

}  // namespace

TEST_F(PackageTest, WholeEntriesUnderThePrefix) {
  unsigned long size = 99;
  EXPECT_EQ(take(reader.getFileData("ui/title.txt", &size), size), "hello package");
  EXPECT_EQ(take(reader.readEntry("ui/big.bin", &size), size), big);
  // This is the size after decompression, not the space taken in the zip.
  EXPECT_EQ(reader.getEntrySize("ui/big.bin"), 100000);
  unsigned char* empty = reader.readEntry("empty.txt", &size);
  ASSERT_NE(empty, nullptr);  // an empty entry is there
  EXPECT_EQ(size, 0u);
  delete[] empty;
  EXPECT_TRUE(reader.hasEntry("ui/title.txt"));
  EXPECT_FALSE(reader.hasEntry("lib/other.so"));  // outside the prefix
}

TEST_F(PackageTest, AMissingEntryGivesNothing) {
  // A nonzero start value shows that a failed read really writes 0 to the size.
  unsigned long size = 99;
  EXPECT_EQ(reader.getFileData("ui/missing.png", &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(reader.openEntry("ui/missing.png"));
  EXPECT_EQ(reader.getEntrySize("ui/missing.png"), -1);
  char buf[16];
  EXPECT_LT(reader.readChunk(buf, sizeof buf), 0);  // nothing open
}

TEST_F(PackageTest, ChunkedReadsAreAtMost16384Bytes) {
  ASSERT_TRUE(reader.openEntry("ui/big.bin"));
  // Large enough for the whole entry, so the limit on a chunk comes from the reader and not from
  // this buffer.
  std::vector<char> buffer(100000);
  std::string got;
  int chunks = 0;
  // readChunk returns the number of bytes read, 0 at the end of the entry and a negative value on
  // an error. Only 0 ends the loop, so the ASSERT below has to catch a negative value.
  for (int n; (n = reader.readChunk(buffer.data(), static_cast<unsigned>(buffer.size()))) != 0;) {
    ASSERT_GT(n, 0);
    EXPECT_LE(n, 16384);
    got.append(buffer.data(), static_cast<size_t>(n));
    // Stops a reader that never reports the end; the entry needs far fewer than 100 chunks.
    ASSERT_LT(++chunks, 100);
  }
  reader.closeEntry();
  EXPECT_EQ(got, big);
  // 100000 / 16384 is a little over 6, so at least 7 chunks are needed.
  EXPECT_GE(chunks, 7);
}

TEST_F(PackageTest, ExportCopiesAnEntryToAFile) {
  std::string out = dir.file("copy.bin");
  EXPECT_TRUE(reader.fileExport("ui/big.bin", out.c_str()));
  EXPECT_EQ(QZTempDir::read(out), big);

  QZLogCapture log;
  std::string none = dir.file("none.bin");
  EXPECT_FALSE(reader.fileExport("ui/missing.bin", none.c_str()));
  // A failed export must not leave an empty file behind, which could later pass for a real one.
  EXPECT_FALSE(QZTempDir::exists(none));
  // The entry exists but the target folder does not, so this failure comes from the output side.
  EXPECT_FALSE(reader.fileExport("ui/title.txt", dir.file("no/such/folder/x").c_str()));
  EXPECT_TRUE(log.contains("engine", "package export"));
}

TEST_F(PackageTest, ADamagedEntryIsAnErrorNotACrash) {
  std::string path = dir.file("damaged.apk");
  // Stored without compression, the text stands in the zip byte for byte, which lets the search
  // below find it.
  ASSERT_TRUE(
      qztest::writeZip(path, {{"assets/a.txt", std::string(4000, 'x') + "tail"}}, /*stored=*/true));
  std::string bytes = QZTempDir::read(path);
  size_t at = bytes.find("tail");
  ASSERT_NE(at, std::string::npos);
  // One byte is swapped for another, so all lengths and offsets in the zip stay right and only the
  // checksum can show the damage.
  bytes[at] = 'T';  // the stored bytes no longer match their CRC
  dir.write("damaged.apk", bytes);
  PackageReader damaged;
  ASSERT_TRUE(damaged.open(path, "assets/"));
  QZLogCapture log;
  unsigned long size = 1;
  EXPECT_EQ(damaged.readEntry("a.txt", &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(damaged.fileExport("a.txt", dir.file("a.out").c_str()));
  EXPECT_TRUE(log.contains("engine", "damaged"));

  dir.write("junk.apk", "this is not a zip file");
  // The reader was open on another archive. A failed open leaves it closed rather than on the old
  // one.
  EXPECT_FALSE(damaged.open(dir.file("junk.apk"), "assets/"));
  EXPECT_FALSE(damaged.isOpen());
}

TEST_F(PackageTest, FullPathRules) {
  PackageFileUtils files;
  ASSERT_TRUE(files.openApplicationPackage(zipPath));
  EXPECT_EQ(PackageReader::getApplicationPackagePath(), zipPath);
  std::string writable = dir.path() + "/writable";
  dir.write("writable/ui/downloaded.png", "png");
  // The paths are tried in order: first the folder on disk, then "ui", which is relative and so
  // refers to the package.
  files.setSearchPaths({writable, "ui"});

  struct Case {
    const char* name;
    std::string expected;
  };
  // For "title.txt" the first path finds no file on disk, the second gives "ui/title.txt", which
  // the package has as "assets/ui/title.txt", so that relative name is the result.
  const Case cases[] = {
      {"ui/downloaded.png", writable + "/ui/downloaded.png"},  // on disk: absolute
      {"title.txt", "ui/title.txt"},                 // in the package under a relative search path
      {"store/master.spk", "store/master.spk"},      // only at the package root: stays relative
      {"ui/nowhere.png", "ui/nowhere.png"},          // nowhere: stays relative
      {"/abs/elsewhere.png", "/abs/elsewhere.png"},  // absolute stays
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files.fullPathForFilename(c.name), c.expected);
  }
  EXPECT_TRUE(files.isFileExist("ui/downloaded.png"));
  EXPECT_TRUE(files.isFileExist("store/master.spk"));
  EXPECT_FALSE(files.isFileExist("ui/nowhere.png"));
  files.setWritablePath(writable);
  // The slash is added when it is missing, so callers can append a file name directly.
  EXPECT_EQ(files.getWritablePath(), writable + "/");
}

TEST_F(PackageTest, FileDataFromDiskAndPackage) {
  PackageFileUtils files;
  ASSERT_TRUE(files.openApplicationPackage(zipPath));
  std::string disk = dir.path() + "/disk";
  dir.write("disk/conf.txt", "a=1");
  files.setSearchPaths({disk});
  unsigned long size = 0;
  unsigned char* data = files.getFileData("conf.txt", "rb", &size);
  ASSERT_NE(data, nullptr);
  // The buffer is one byte longer than the reported size, so text can be used as a C string. The
  // size does not count that byte.
  EXPECT_EQ(data[size], 0);  // a terminator follows
  EXPECT_EQ(take(data, size), "a=1");
  // The only search path is the disk folder, which lacks this file, so the read falls back to the
  // package root.
  EXPECT_EQ(take(files.getFileData("ui/title.txt", "rb", &size), size), "hello package");
  size = 5;
  EXPECT_EQ(files.getFileData("ui/missing.txt", "rb", &size), nullptr);
  EXPECT_EQ(size, 0u);

  std::string out = dir.file("master.spk");
  EXPECT_TRUE(files.fileExport("store/master.spk", out.c_str()));
  EXPECT_EQ(QZTempDir::read(out), "STORAGE");
  // The base class reads no package, so the same export that worked above gives false here.
  FileUtils base;
  EXPECT_FALSE(base.fileExport("store/master.spk", dir.file("other.spk").c_str()));
}

TEST_F(PackageTest, EveryReadAsksTheAssetStoreFirst) {
  PackageFileUtils files;
  ASSERT_TRUE(files.openApplicationPackage(zipPath));
  // The hook is global to the process, so it must be cleared before the test ends or later tests
  // would read from this store. The checks up to that point are EXPECTs, which do not leave the
  // function early.
  setAssetReadHook(&fakeStore);
  unsigned long size = 0;
  EXPECT_EQ(take(files.getFileData("ui/title.txt", "rb", &size), size), "from the store");
  // The reader's getFileData asks the hook too, while readEntry below goes straight to the zip.
  EXPECT_EQ(take(reader.getFileData("ui/title.txt", &size), size), "from the store");
  EXPECT_EQ(take(reader.readEntry("ui/title.txt", &size), size),
            "hello package");  // the package itself
  size = 7;
  unsigned char* empty = files.getFileData("ui/none.txt", "rb", &size);
  EXPECT_NE(empty, nullptr);  // a stored asset of 0 bytes is a hit
  EXPECT_EQ(size, 0u);
  delete[] empty;
  EXPECT_EQ(take(files.getFileData("ui/big.bin", "rb", &size), size), big);  // a miss falls through
  setAssetReadHook(nullptr);
  // With the hook cleared the same name reaches the package again, so the earlier answer was not
  // cached.
  EXPECT_EQ(take(files.getFileData("ui/title.txt", "rb", &size), size), "hello package");
}
