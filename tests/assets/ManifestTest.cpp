// The manifest reader on manifests written by the test support's builder:
// a sound one, and cut, short and hostile ones that must fail cleanly.
#include <gtest/gtest.h>

#include "qzcore/core/qzManifest.h"
#include "tests/support/AssetFixtures.h"

namespace {

// Manifests are built in memory, then run through the reader's three stages by one helper, which
// keeps the first failing stage's code for the tests to check. The tests cover a faithful round
// trip, a body that outgrows its first decode buffer, the buffer size rule and a table of damaged
// files. The last test leaves parsing aside: it hands hand-made records to the comparison with
// stored versions and checks its counts, its two output lists and who owns the records afterwards.
const char kDigest[] = "0123456789abcdef0123456789abcdef";

// Owns the records it collects and deletes them when it goes out of scope. A copy would delete the
// same pointers twice, so it is passed by reference.
struct Parsed {
  QZManifest::Result result = QZManifest::kOk;
  std::string digest;
  std::vector<DBFileInfo*> records;
  ~Parsed() {
    for (DBFileInfo* r : records) delete r;
  }
};

// Each stage runs only if the one before it returned kOk, so the result names the stage that
// refused the file and records are read only from a fully decoded body.
void parse(const std::vector<unsigned char>& file, Parsed& out) {
  out.result = QZManifest::readHeader(file.data(), static_cast<uint32_t>(file.size()), out.digest);
  if (out.result != QZManifest::kOk) return;
  std::vector<unsigned char> body;
  out.result = QZManifest::decodeBody(file.data(), static_cast<uint32_t>(file.size()), body);
  if (out.result == QZManifest::kOk) out.result = QZManifest::readRecords(body, out.records);
}

TEST(Manifest, ReadsWhatTheBuilderWrote) {
  // The second entry has a length and a checksum above the signed 32-bit range, and the third is
  // zero throughout, so sign errors or special treatment of zero would show.
  const std::vector<qztest::ManifestEntry> entries = {
      {"ui/a.png", 0, 10, 111}, {"map/1.wwm", 1, 0xFFFFFFFFu, 0x80000000u}, {"readme", 0, 0, 0}};
  Parsed p;
  parse(qztest::build_manifest(kDigest, entries), p);
  ASSERT_EQ(p.result, QZManifest::kOk);
  EXPECT_EQ(p.digest, kDigest);
  ASSERT_EQ(p.records.size(), 3u);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(p.records[i]->file_name, entries[i].path);
    EXPECT_EQ(p.records[i]->data_type, entries[i].data_type);
    EXPECT_EQ(p.records[i]->data_len, entries[i].data_len);
    EXPECT_EQ(p.records[i]->check_sum, entries[i].check_sum);
    const PathHash key(entries[i].path);
    // Neither key sorting before the other means they are equal; this shows the reader derived the
    // key from the path.
    EXPECT_FALSE(key < p.records[i]->key || p.records[i]->key < key);
  }
}

// A list that compresses far better than 4 times fills the first decode
// target before the stream ends: it is decoded again with more room, never
// taken as a cut list.
TEST(Manifest, BodyLargerThanFourTimesTheFileIsDecodedWhole) {
  std::vector<qztest::ManifestEntry> entries;
  // Only ten distinct paths occur, each 300 times, which is what makes the list compress so well.
  for (int i = 0; i < 3000; ++i)
    entries.push_back(
        {"ui/icons/very/long/folder/name/for/a/good/ratio/icon_" + std::to_string(i % 10) + ".png",
         0, 1024, 5});
  const std::vector<unsigned char> file = qztest::build_manifest(kDigest, entries);
  // Guards the test itself: if the body fitted the first capacity, the second decode would never
  // be needed and the test would prove nothing.
  ASSERT_GT(qztest::manifest_body(entries).size(),
            QZManifest::decodeCapacity(static_cast<uint32_t>(file.size())));
  Parsed p;
  parse(file, p);
  ASSERT_EQ(p.result, QZManifest::kOk);
  EXPECT_EQ(p.records.size(), 3000u);
}

TEST(Manifest, DecodeCapacityFollowsTheFileLength) {
  EXPECT_EQ(QZManifest::decodeCapacity(1000), 4000u);
  // Four times would be 240,000,000; a file this long gets only 1.5 times its length.
  EXPECT_EQ(QZManifest::decodeCapacity(60000000), 90000000u);
}

TEST(Manifest, BrokenFilesFail) {
  const std::vector<qztest::ManifestEntry> entries = {{"ui/a.png", 0, 10, 1},
                                                      {"ui/b.png", 0, 20, 2}};
  const std::vector<unsigned char> good = qztest::build_manifest(kDigest, entries);
  auto cut = [&](size_t n) { return std::vector<unsigned char>(good.begin(), good.begin() + n); };
  // Wraps a damaged body in a sound header and compression, so the failure can only come from
  // reading the records.
  auto with_body = [&](const std::vector<unsigned char>& body) {
    return qztest::build_manifest_from_body(kDigest, body);
  };
  std::vector<unsigned char> badMagic = good;
  badMagic[3] = 'X';
  std::vector<unsigned char> noZero = good;
  noZero[24] = ':';  // magic runs into the digest
  std::vector<unsigned char> hugeCount = qztest::manifest_body(entries);
  // The count fills the first four bytes; all ones gives 4294967295 in either byte order.
  hugeCount[0] = hugeCount[1] = hugeCount[2] = hugeCount[3] = 0xFF;
  std::vector<unsigned char> oneMore = qztest::manifest_body(entries);
  // The low byte comes first, so the count goes from 2 to 3 while two records follow.
  oneMore[0] = 3;
  std::vector<unsigned char> unterminated = qztest::manifest_body(entries);
  unterminated.pop_back();

  struct Case {
    const char* what;
    std::vector<unsigned char> file;
    QZManifest::Result expected;
  };
  const Case cases[] = {
      {"empty file", {}, QZManifest::kBadMagic},
      {"shorter than the header", cut(40), QZManifest::kBadMagic},
      {"header only, no body", cut(QZManifest::kHeaderSize), QZManifest::kBadBody},
      {"body cut short", cut(good.size() - 3), QZManifest::kBadBody},
      {"body with only its properties", cut(QZManifest::kHeaderSize + 5), QZManifest::kBadBody},
      {"another magic", badMagic, QZManifest::kBadMagic},
      {"magic without its zero", noZero, QZManifest::kBadMagic},
      {"decoded body of 0 bytes", with_body({}), QZManifest::kBadRecords},
      {"count far beyond the bytes", with_body(hugeCount), QZManifest::kBadRecords},
      {"count one beyond the records", with_body(oneMore), QZManifest::kBadRecords},
      {"last path without its zero", with_body(unterminated), QZManifest::kBadRecords},
  };
  for (const Case& c : cases) {
    Parsed p;
    parse(c.file, p);
    EXPECT_EQ(p.result, c.expected) << c.what;
    // Must hold even where sound records precede the fault, as with the count of 3: no partial
    // list may come out.
    EXPECT_TRUE(p.records.empty()) << c.what;
  }
}

}  // namespace

namespace {

// The caller owns the result. The key is set here because the comparison matches records to
// versions by key, not by name.
DBFileInfo* rec(const std::string& path, uint32_t sum, uint32_t len) {
  DBFileInfo* r = new DBFileInfo;
  r->file_name = path;
  r->key = PathHash(path);
  r->check_sum = sum;
  r->data_len = len;
  return r;
}

TEST(Manifest, CompareSortsNewChangedUnchangedAndGone) {
  std::map<PathHash, DBFileVersion*> versions;
  for (const char* p : {"ui/same.png", "ui/changed.png", "ui/gone.png"}) {
    DBFileVersion* v = new DBFileVersion;
    v->key = PathHash(p);
    v->check_sum = 1;
    versions[v->key] = v;
  }
  // Against stored checksums of 1, the first record is unchanged, the second changed, and the last
  // two share a path that is not stored.
  std::vector<DBFileInfo*> records = {rec("ui/same.png", 1, 10), rec("ui/changed.png", 2, 20),
                                      rec("ui/new.png", 3, 30), rec("ui/new.png", 4, 40)};
  std::map<PathHash, DBFileInfo*> pending;
  std::vector<PathHash> remove;
  const QZManifest::CompareCounts c = QZManifest::compare(records, versions, pending, remove);
  EXPECT_EQ(c.added, 2);  // the duplicate still counts
  EXPECT_EQ(c.updated, 1);
  EXPECT_EQ(c.deleted, 1);
  // 20 + 30 + 40: the duplicate's bytes count too, although the pending records themselves add up
  // to 50.
  EXPECT_EQ(c.pendingBytes, 90u);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[PathHash("ui/new.png")]->check_sum, 3u);  // the first record wins
  EXPECT_EQ(pending[PathHash("ui/changed.png")]->data_len, 20u);
  ASSERT_EQ(remove.size(), 1u);
  const PathHash gone("ui/gone.png");
  EXPECT_FALSE(remove[0] < gone || gone < remove[0]);
  // The comparison takes the records over and empties the list; those left in pending are the
  // test's to delete, as are the versions.
  EXPECT_TRUE(records.empty());
  for (auto& p : pending) delete p.second;
  for (auto& v : versions) delete v.second;
}

}  // namespace
