// Data tables: a 100k-row, 10-field table split into inflate and decode, the
// pool bytes it takes, and field reads by name on a 50-field record.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/base/QZMemPool.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "tests/support/QZCbpWriter.h"

using qztest::CbpItem;

namespace {

// The field names and the table name must match those that tableFile writes, because this schema
// drives the decoding of that data.
const char* kSchema =
    "array<table<int id, string name, int level, word race, byte kind, double rate, float speed,"
    " bool boss, int modelid, string music>> monster";

// Built on first use and then shared, so both table benchmarks work on the same bytes and neither
// times the building. Row 100, for example, is monster100 with level 10, race 2, kind 1, rate 50,
// boss true and modelid 1100.
const std::string& tableFile() {
  static std::string file = [] {
    std::vector<CbpItem> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
      rows.push_back(CbpItem::box(
          "", {CbpItem::num("id", i), CbpItem::str("name", "monster" + std::to_string(i)),
               CbpItem::num("level", i % 90), CbpItem::num("race", i % 7),
               CbpItem::num("kind", i % 3), CbpItem::num("rate", i * 0.5),
               CbpItem::num("speed", 1.25), CbpItem::boolean("boss", i % 50 == 0),
               CbpItem::num("modelid", 1000 + i), CbpItem::str("music", "m.mp3")}));
    }
    return qztest::cbpFile(qztest::cbpBody(CbpItem::box("monster", std::move(rows))));
  }();
  return file;
}

void BM_CbpInflate(benchmark::State& state) {
  const std::string& file = tableFile();
  for (auto _ : state) {
    // Set again in each pass because unzipStream works on this variable: the decode benchmark
    // hands in the file size and afterwards uses it as the body length.
    uint32_t len = static_cast<uint32_t>(file.size());
    char* body = QZCBPReader::unzipStream(file.data(), len);
    benchmark::DoNotOptimize(body);
    // The inflated body belongs to the caller and is released with free, which is part of the
    // measured time.
    free(body);
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_CbpInflate)->Unit(benchmark::kMillisecond);

// Inflating and schema parsing happen once, before the loop, so only decodeBody is timed. The same
// body and tree serve each pass and are freed at the end.
void BM_CbpDecode(benchmark::State& state) {
  const std::string& file = tableFile();
  uint32_t len = static_cast<uint32_t>(file.size());
  char* body = QZCBPReader::unzipStream(file.data(), len);
  std::string schema = kSchema;
  DSLNode* tree = QZDSLParser::genDSLTree(schema);
  QZMemPool& pool = QZSingleton<QZMemPool>::get_instance();
  uint64_t poolBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Drops the rows of the previous pass, so that memory does not pile up over the run. The byte
    // count is sampled after this, which makes the difference below the cost of a single decode.
    pool.cleanup();
    uint64_t before = QZCBPReader::getPoolBytes();
    state.ResumeTiming();
    char* root = nullptr;
    if (QZCBPReader::decodeBody(body, len, tree, &root) != 0) state.SkipWithError("decode failed");
    poolBytes = QZCBPReader::getPoolBytes() - before;
  }
  state.counters["body_bytes"] = len;
  state.counters["pool_bytes"] = static_cast<double>(poolBytes);
  delete tree;
  free(body);
}
BENCHMARK(BM_CbpDecode)->Unit(benchmark::kMillisecond);

// Builds a record whose field f0 holds 0, f1 holds 1 and so on up to f49. The reader is static
// because the returned record comes from it and is used after this function returns; it is
// declared first since the initialiser of record fills it.
DSLData* wideRecord() {
  static std::unique_ptr<QZCBPReader> reader;  // freed at exit
  static DSLData* record = [] {
    std::string schema = "table<";
    std::vector<CbpItem> fields;
    for (int i = 0; i < 50; ++i) {
      // Puts a comma before each field but the first, giving "table<int f0, int f1" and so on.
      schema += (i ? ", int f" : "int f") + std::to_string(i);
      fields.push_back(CbpItem::num("f" + std::to_string(i), i));
    }
    schema += "> wide";
    std::string file = qztest::cbpFile(qztest::cbpBody(CbpItem::box("wide", fields)));
    reader.reset(new QZCBPReader());
    reader->loadData(schema, file.data(), static_cast<uint32_t>(file.size()), "wide");
    return reader->getDSLData();
  }();
  return record;
}

// Reads the first, a middle and the last field, which shows whether the cost depends on position.
// The name is built before the loop, so only the lookup is timed.
void BM_GetNumberByName(benchmark::State& state) {
  DSLData* record = wideRecord();
  std::string name = "f" + std::to_string(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(record->getNumber(name.c_str()));
}
BENCHMARK(BM_GetNumberByName)->Arg(0)->Arg(25)->Arg(49);

}  // namespace
