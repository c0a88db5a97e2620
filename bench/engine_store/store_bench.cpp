// The local store under the write pattern of the score queue and the coin journal: every
// write is saved at once, so each one costs a durable commit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/runtime/log.h"
#include "engine/store/local_store.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder on the disk the store would really use (not a memory file system).
struct BenchFolder {
  BenchFolder() {
    std::string tmpl = (fs::temp_directory_path() / "kivo-store-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path = tmpl;
  }
  ~BenchFolder() { fs::remove_all(path); }
  fs::path path;
};

constexpr int kWrites = 10000;

void BM_TenThousandIntWritesWithSave(benchmark::State& state) {
  BenchFolder folder;
  kivo::LocalStore store((folder.path / "data").string());
  for (auto _ : state) {
    for (int i = 0; i < kWrites; ++i) {
      store.SetInt("Kivocoins", i);
      if (!store.Save()) state.SkipWithError("save failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_TenThousandIntWritesWithSave)->Unit(benchmark::kMillisecond)->Iterations(1);

// The score queue: a growing text of report bodies rewritten and saved on each append.
void BM_TenThousandQueueWritesWithSave(benchmark::State& state) {
  BenchFolder folder;
  kivo::LocalStore store((folder.path / "data").string());
  const std::string report = R"({"score":1234,"level":3,"bonusLevel":0,"time":"2024-05-01"};)";
  for (auto _ : state) {
    std::string queue;
    for (int i = 0; i < kWrites; ++i) {
      if (i % 10 == 0) queue.clear();  // flushed now and then, as the queue is
      queue += report;
      store.SetString("userScoreRequests", queue);
      if (!store.Save()) state.SkipWithError("save failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_TenThousandQueueWritesWithSave)->Unit(benchmark::kMillisecond)->Iterations(1);

// For comparison: writes that are only saved once at the end.
void BM_TenThousandWritesOneSave(benchmark::State& state) {
  BenchFolder folder;
  kivo::LocalStore store((folder.path / "data").string());
  for (auto _ : state) {
    for (int i = 0; i < kWrites; ++i) store.SetInt("key" + std::to_string(i % 100), i);
    store.Save();
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_TenThousandWritesOneSave)->Unit(benchmark::kMillisecond);

void BM_Read(benchmark::State& state) {
  BenchFolder folder;
  kivo::LocalStore store((folder.path / "data").string());
  for (int i = 0; i < 100; ++i) store.SetString("key" + std::to_string(i), "value");
  store.SetString("token", "abc");
  for (auto _ : state) benchmark::DoNotOptimize(store.GetString("token"));
}
BENCHMARK(BM_Read);

}  // namespace

BENCHMARK_MAIN();
