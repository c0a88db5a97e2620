// The local store under the write pattern of the score queue and the coin journal: every
// write is saved at once, so each one costs a durable commit; and one frame's saves, each
// committed alone or grouped into one commit, on a normal and a slow disk.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

// A slow disk: every fsync SQLite asks for waits SLOW_SYNC_MS more (a worn phone's flash can
// take 10 ms and more), through a file system shim installed as the default one.
int gSyncDelayMs = 0;
sqlite3_vfs gSlowVfs;
sqlite3_vfs* gRealVfs = nullptr;
struct SlowFile {
  sqlite3_file base;
  sqlite3_io_methods methods;
  sqlite3_file* real;  // follows this struct in the same block
};
int SlowSync(sqlite3_file* f, int flags) {
  auto* s = reinterpret_cast<SlowFile*>(f);
  if (gSyncDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gSyncDelayMs));
  return s->real->pMethods->xSync(s->real, flags);
}
int SlowOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* s = reinterpret_cast<SlowFile*>(f);
  s->real = reinterpret_cast<sqlite3_file*>(s + 1);
  int rc = gRealVfs->xOpen(gRealVfs, name, s->real, flags, outFlags);
  if (rc != SQLITE_OK || !s->real->pMethods) {
    f->pMethods = nullptr;
    return rc;
  }
  s->methods = *s->real->pMethods;
  // Every other call goes to the real file; each method gets it back from the shim's block.
  static const auto forward = [](sqlite3_file* file) {
    return reinterpret_cast<SlowFile*>(file)->real;
  };
  s->methods.xClose = [](sqlite3_file* file) {
    return forward(file)->pMethods->xClose(forward(file));
  };
  s->methods.xRead = [](sqlite3_file* file, void* b, int n, sqlite3_int64 o) {
    return forward(file)->pMethods->xRead(forward(file), b, n, o);
  };
  s->methods.xWrite = [](sqlite3_file* file, const void* b, int n, sqlite3_int64 o) {
    return forward(file)->pMethods->xWrite(forward(file), b, n, o);
  };
  s->methods.xTruncate = [](sqlite3_file* file, sqlite3_int64 n) {
    return forward(file)->pMethods->xTruncate(forward(file), n);
  };
  s->methods.xSync = SlowSync;
  s->methods.xFileSize = [](sqlite3_file* file, sqlite3_int64* n) {
    return forward(file)->pMethods->xFileSize(forward(file), n);
  };
  s->methods.xLock = [](sqlite3_file* file, int l) {
    return forward(file)->pMethods->xLock(forward(file), l);
  };
  s->methods.xUnlock = [](sqlite3_file* file, int l) {
    return forward(file)->pMethods->xUnlock(forward(file), l);
  };
  s->methods.xCheckReservedLock = [](sqlite3_file* file, int* r) {
    return forward(file)->pMethods->xCheckReservedLock(forward(file), r);
  };
  s->methods.xFileControl = [](sqlite3_file* file, int op, void* a) {
    return forward(file)->pMethods->xFileControl(forward(file), op, a);
  };
  s->methods.xSectorSize = [](sqlite3_file* file) {
    return forward(file)->pMethods->xSectorSize(forward(file));
  };
  s->methods.xDeviceCharacteristics = [](sqlite3_file* file) {
    return forward(file)->pMethods->xDeviceCharacteristics(forward(file));
  };
  s->methods.xShmMap = [](sqlite3_file* file, int i, int n, int e, void volatile** p) {
    return forward(file)->pMethods->xShmMap(forward(file), i, n, e, p);
  };
  s->methods.xShmLock = [](sqlite3_file* file, int o, int n, int fl) {
    return forward(file)->pMethods->xShmLock(forward(file), o, n, fl);
  };
  s->methods.xShmBarrier = [](sqlite3_file* file) {
    forward(file)->pMethods->xShmBarrier(forward(file));
  };
  s->methods.xShmUnmap = [](sqlite3_file* file, int d) {
    return forward(file)->pMethods->xShmUnmap(forward(file), d);
  };
  s->methods.iVersion = std::min(s->methods.iVersion, 2);
  f->pMethods = &s->methods;
  return rc;
}
void InstallSlowDisk() {
  if (gRealVfs) return;
  gRealVfs = sqlite3_vfs_find(nullptr);
  gSlowVfs = *gRealVfs;
  gSlowVfs.zName = "kivo-slow-disk";
  gSlowVfs.szOsFile = static_cast<int>(sizeof(SlowFile)) + gRealVfs->szOsFile;
  gSlowVfs.xOpen = SlowOpen;
  sqlite3_vfs_register(&gSlowVfs, 1);
}

// One frame of the main loop that saves five times (a coin-journal entry, the balance, a
// queued score report, the room played, a refreshed token), each save its own fsynced commit
// (grouped=0, the reference) or the frame's saves sharing one commit (grouped=1); the disk
// adds slow_sync_ms to every fsync. The time is the frame's worst-case store work.
void BM_FrameOfFiveSaves(benchmark::State& state) {
  InstallSlowDisk();
  gSyncDelayMs = static_cast<int>(state.range(1));
  BenchFolder folder;
  kivo::LocalStore store((folder.path / "data").string());
  store.GroupSaves(state.range(0) != 0);
  int i = 0;
  for (auto _ : state) {
    store.SetString("userKivocoinsHistory", "+5;" + std::to_string(i));
    store.Save();
    store.SetInt("Kivocoins", i);
    store.Save();
    store.SetString("userScoreRequests", R"({"score":1234,"level":3};)" + std::to_string(i));
    store.Save();
    store.SetString("roomId", "r" + std::to_string(i % 7));
    store.Save();
    store.SetString("token", "t" + std::to_string(i++));
    store.Save();
    if (!store.EndFrame()) state.SkipWithError("save failed");
  }
  gSyncDelayMs = 0;
}
BENCHMARK(BM_FrameOfFiveSaves)
    ->ArgNames({"grouped", "slow_sync_ms"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Unit(benchmark::kMillisecond);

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
