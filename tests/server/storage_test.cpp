// The database under the routes: one pool of connections over one database (a memory one
// too), writes applied whole or not at all, readers on a steady state beside a writer, money
// that stays whole under parallel spending; and the answer writer's bytes.
#include <atomic>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/db.h"
#include "tests/server/server_fixture.h"

namespace kivo::server::testing {
namespace {

using nlohmann::json;

long long Count(Db& db) {
  auto row = db.One("SELECT COUNT(*) FROM t");
  return row ? row->Int(0) : -1;
}

TEST(DbTest, EveryConnectionOfAMemoryDatabaseSeesTheSameData) {
  Db db(":memory:", 4);
  ASSERT_TRUE(db.Ok());
  ASSERT_TRUE(db.Script("CREATE TABLE t (v INTEGER NOT NULL)"));
  Db::Lease mine(db);  // this thread keeps one connection; the other thread gets another
  ASSERT_TRUE(db.Write([&] { db.Exec("INSERT INTO t VALUES (1)"); }));
  long long seen = -1;
  std::thread([&] {
    Db::Lease theirs(db);
    seen = Count(db);
  }).join();
  EXPECT_EQ(seen, 1);
}

TEST(DbTest, AWriteIsAppliedWholeOrNotAtAll) {
  Db db(":memory:");
  ASSERT_TRUE(db.Script("CREATE TABLE t (v INTEGER NOT NULL)"));
  // A failed statement undoes the ones before it, and an exception undoes everything too.
  EXPECT_FALSE(db.Write([&] {
    db.Exec("INSERT INTO t VALUES (1)");
    db.Exec("INSERT INTO t VALUES (NULL)");
  }));
  EXPECT_THROW(db.Write([&] {
    db.Exec("INSERT INTO t VALUES (2)");
    throw std::runtime_error("handler failed");
  }),
               std::runtime_error);
  EXPECT_EQ(Count(db), 0);
  // A nested write is part of the outer one.
  EXPECT_TRUE(db.Write([&] {
    db.Exec("INSERT INTO t VALUES (3)");
    EXPECT_TRUE(db.Write([&] { db.Exec("INSERT INTO t VALUES (4)"); }));
  }));
  EXPECT_EQ(Count(db), 2);
}

TEST(DbTest, ASnapshotReadsOneStateWhileAWriterCommits) {
  Db db(":memory:");
  ASSERT_TRUE(db.Script("CREATE TABLE t (v INTEGER NOT NULL)"));
  ASSERT_TRUE(db.Write([&] { db.Exec("INSERT INTO t VALUES (1)"); }));
  {
    Db::Lease snapshot(db, true);
    EXPECT_EQ(Count(db), 1);
    bool written = false;
    std::thread([&] { written = db.Write([&] { db.Exec("INSERT INTO t VALUES (2)"); }); }).join();
    EXPECT_TRUE(written);  // the reader does not hold the writer up
    EXPECT_EQ(Count(db), 1);
  }
  EXPECT_EQ(Count(db), 2);
}

TEST(DumpJsonTest, WritesTheLibrarysBytes) {
  const json cases[] = {
      json::object(),
      json::array(),
      json{{"b", 1}, {"a", json::array({1, -2, "x"})}, {"c", {{"z", nullptr}, {"y", false}}}},
      json("plain text with spaces"),
      json("quote \" backslash \\ slash /"),
      json("controls \n\r\t\b\f \x01 \x1f and \x7f"),
      json("UTF-8: é, ع, 🙂"),
      json("invalid UTF-8: \xff\xfe and a cut \xc3"),
      json(std::numeric_limits<int64_t>::min()),
      json(std::numeric_limits<uint64_t>::max()),
      json(0),
      json(1.5),
      json(0.1),
      json(true),
      json(nullptr),
      json{{"k\"ey\n", "v"}, {"é", json::array({json::object(), json::array()})}},
  };
  for (const json& value : cases)
    EXPECT_EQ(DumpJson(value), value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// Many players' devices spending at once: every accepted spend is paid in full, none is paid
// twice, and no balance goes below zero.
TEST_F(ServerTest, ParallelSpendsKeepTheBalanceWhole) {
  std::string token = SignIn(kDemo);
  long long start = Get("/app/client", token).Json()["balancePoint"];
  ASSERT_GT(start, 0);
  constexpr int kThreads = 8, kEach = 6;
  // Together the spends ask for more than the balance holds.
  long long fee = start / (kThreads * kEach / 2) + 1;
  std::atomic<int> accepted{0}, answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        Answer a = Put("/app/client/currency",
                       json{{"fee", fee},
                            {"paymentType", "KIVOCOIN"},
                            {"operation", "sub"},
                            {"description", "Parallel spend"}}
                           .dump(),
                       token);
        if (a.status != 200) continue;
        ++answered;
        if (a.Json().value("applied", false)) ++accepted;
        // Readers run beside the writers.
        EXPECT_EQ(Get("/app/room/new/EN?page=0&size=5", token).status, 200);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(answered, kThreads * kEach);
  long long end = Get("/app/client", token).Json()["balancePoint"];
  EXPECT_EQ(end, start - accepted * fee);
  EXPECT_GE(end, 0);
  EXPECT_LT(end, fee);  // every spend that fitted was accepted
}

}  // namespace
}  // namespace kivo::server::testing
