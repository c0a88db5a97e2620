/*
 * Runs the score queue and the coin journal, two lists kept as plain text in a store, through a
 * harness that can wipe, write and reopen that store. Tests begin either with raw texts placed
 * under the store keys or with Append calls, then read items back and compare them. Item keys tie
 * the steps together: Read hands them out, Remove and Fail take them, and they must survive a
 * reopened store. Removals stay pending until SaveQueueRemovals, so it is called before a test
 * reopens the store after removing or checks the remaining text.
 */
#include "core/offline_queues.h"

#include <gtest/gtest.h>

#include "core/store_keys.h"
#include "tests/support/harness.h"

namespace kivo::test {

namespace {

// Room ids end with a comma and bodies with a semicolon, and the two lists are matched by
// position. The expected pairs are the survivors in order, and setAside is the number of positions
// that could not pair. For "r1,,r3," with three bodies, r1 and r3 survive and setAside is 1.
struct QueueCase {
  const char* name;
  const char* roomIds;
  const char* bodies;
  std::vector<std::pair<std::string, std::string>> expected;  // room id, body
  size_t setAside;
};

// A key is exactly 32 lower-case hexadecimal digits. The length is tested first, so an empty key
// fails instead of passing a loop that never runs.
bool IsKey(const std::string& key) {
  if (key.size() != 32) return false;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

class OfflineQueuesTest : public ::testing::Test {
 protected:
  // Reads the raw text past the queue classes, so a test can compare exact bytes.
  std::string Stored(std::string_view key) { return h.store().GetString(key); }
  Harness h;
};

TEST_F(OfflineQueuesTest, TheScoreQueueReadsPairsByPositionAndSetsAsideWhatCannotPair) {
  const std::vector<QueueCase> cases = {
      {"one pair",
       "r1,",
       R"({"details": {"score": 1}};)",
       {{"r1", R"({"details": {"score": 1}})"}},
       0},
      {"trailing white space",
       "r1,r2,",
       "{\"a\": 1}  \n;{\"b\": 2}\t;",
       {{"r1", "{\"a\": 1}"}, {"r2", "{\"b\": 2}"}},
       0},
      {"an empty room id pairs nothing else",
       "r1,,r3,",
       "{\"a\": 1};{\"b\": 2};{\"c\": 3};",
       {{"r1", "{\"a\": 1}"}, {"r3", "{\"c\": 3}"}},
       1},
      {"a blank body pairs nothing else",
       "r1,r2,r3,",
       "{\"a\": 1}; ;{\"c\": 3};",
       {{"r1", "{\"a\": 1}"}, {"r3", "{\"c\": 3}"}},
       1},
      {"an endless quiz's empty body", "r1,r2,", ";{\"b\": 2};", {{"r2", "{\"b\": 2}"}}, 1},
      {"more room ids than bodies",
       "r1,r2,r3,",
       "{\"a\": 1};{\"b\": 2};",
       {{"r1", "{\"a\": 1}"}, {"r2", "{\"b\": 2}"}},
       1},
      {"no last separator", "r1", "{\"a\": 1}", {{"r1", "{\"a\": 1}"}}, 0},
      {"only separators", ",,", ";;", {}, 2},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The failed lines are counted exactly for each case, so nothing may be left from the case
    // before.
    h.store().DeleteAll();
    h.store().SetString(keys::kRoomIds, c.roomIds);
    h.store().SetString(keys::kUserScoreRequests, c.bodies);
    std::vector<ScoreQueue::Item> items = ScoreQueue::Read();
    // Asserted rather than expected, because the loop below indexes both lists with the same i.
    ASSERT_EQ(items.size(), c.expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].roomId, c.expected[i].first);
      EXPECT_EQ(items[i].body, c.expected[i].second);
      EXPECT_TRUE(IsKey(items[i].key)) << items[i].key;
    }
    std::string failed = ScoreQueue::FailedText();
    // Each entry set aside ends in one line break, so counting breaks counts entries.
    EXPECT_EQ(static_cast<size_t>(std::count(failed.begin(), failed.end(), '\n')), c.setAside);
    // Whatever was kept, with its key, is on disk before anything is sent.
    h.ReopenStore();
    // Keys made afresh at each read would differ here; equal keys show that the first read saved
    // them.
    std::vector<ScoreQueue::Item> again = ScoreQueue::Read();
    ASSERT_EQ(again.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(again[i].key, items[i].key);
    // Only the case with nothing but separators gets here: the room id entry is removed, not left
    // behind as an empty text.
    if (items.empty()) {
      EXPECT_FALSE(h.store().HasKey(keys::kRoomIds));
    }
  }
}

TEST_F(OfflineQueuesTest, AReportThatTheListsCouldNotKeepApartIsRefused) {
  // A comma would split the id in two, a semicolon would split the body in two, and an empty id
  // could pair with nothing. Each would damage the pairing by position, so Append refuses and
  // stores nothing.
  EXPECT_FALSE(ScoreQueue::Append("r,1", "{\"a\": 1}"));
  EXPECT_FALSE(ScoreQueue::Append("r1", "{\"a\": 1};{\"b\": 2}"));
  EXPECT_FALSE(ScoreQueue::Append("", "{\"a\": 1}"));
  EXPECT_TRUE(ScoreQueue::Empty());
  ASSERT_TRUE(ScoreQueue::Append("r1", R"({"details": {"score": 490, "currentLevel": 2}})"));
  // The product's texts keep their bytes; the key lives beside them.
  EXPECT_EQ(Stored(keys::kRoomIds), "r1,");
  EXPECT_EQ(Stored(keys::kUserScoreRequests), R"({"details": {"score": 490, "currentLevel": 2}};)");
  // One key of 32 characters and its separator.
  EXPECT_EQ(Stored(keys::kUserScoreRequestIds).size(), 33u);
}

TEST_F(OfflineQueuesTest, ItemsAreRemovedByTheirOwnKeyAndRemovalsAreSavedTogether) {
  ASSERT_TRUE(ScoreQueue::Append("r1", "{\"a\": 1}"));
  ASSERT_TRUE(ScoreQueue::Append("r1", "{\"a\": 1}"));
  ASSERT_TRUE(ScoreQueue::Append("r2", "{\"b\": 2}"));
  std::vector<ScoreQueue::Item> items = ScoreQueue::Read();
  ASSERT_EQ(items.size(), 3u);
  // The first two items have the same room and the same body, so only the key tells them apart.
  EXPECT_NE(items[0].key, items[1].key);
  ScoreQueue::Remove(items[1].key);
  ScoreQueue::Remove(items[1].key);  // a repeated answer removes nothing more
  EXPECT_TRUE(QueueRemovalsPending());
  // Read already leaves the removed item out while its removal is still waiting to be saved.
  std::vector<ScoreQueue::Item> left = ScoreQueue::Read();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].key, items[0].key);
  EXPECT_EQ(left[1].key, items[2].key);
  SaveQueueRemovals();
  EXPECT_FALSE(QueueRemovalsPending());
  ScoreQueue::Remove(items[0].key);
  ScoreQueue::Remove(items[2].key);
  SaveQueueRemovals();
  h.ReopenStore();
  EXPECT_TRUE(ScoreQueue::Empty());
  EXPECT_FALSE(h.store().HasKey(keys::kRoomIds));
  EXPECT_FALSE(h.store().HasKey(keys::kUserScoreRequests));
}

TEST_F(OfflineQueuesTest, TheJournalIsCutAtEveryBraceAndOldEntriesGetKeysOnce) {
  // Text before a brace loses its trailing white space and gets the brace back, so {"fee":5 }
  // becomes {"fee":5}. Pieces with nothing in them give no entry, which is why "}}" and the white
  // space after the last brace yield none.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {R"({"fee":5}{"fee":6})", {R"({"fee":5})", R"({"fee":6})"}},
      // White space before an entry stays with it; after it, it goes.
      {"{\"fee\":5}  \n{\"fee\":6} \n", {R"({"fee":5})", "  \n{\"fee\":6}"}},
      {"{\"fee\":5 }", {"{\"fee\":5}"}},
      {"}}", {}},
      {"", {}},
  };
  for (auto& [text, entries] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(CoinJournal::DecomposeString(text), entries);
  }
  // Entries stored before keys existed: keys are made once and kept.
  h.store().SetString(keys::kUserKivocoinsHistory, R"({"fee":5}{"fee":5})");
  std::vector<CoinJournal::Item> first = CoinJournal::Read();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0].key, first[1].key);
  h.ReopenStore();
  std::vector<CoinJournal::Item> again = CoinJournal::Read();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].key, first[0].key);
  EXPECT_EQ(again[1].key, first[1].key);
  // A new entry keeps the journal's bytes and adds its own key.
  CoinJournal::Append(R"({"fee":7})");
  EXPECT_EQ(Stored(keys::kUserKivocoinsHistory), R"({"fee":5}{"fee":5}{"fee":7})");
  // Takes the second of two equal entries. The stored text would look the same if the first had
  // gone, so the key check below proves which one stayed.
  CoinJournal::Remove(first[1].key);
  SaveQueueRemovals();
  EXPECT_EQ(Stored(keys::kUserKivocoinsHistory), R"({"fee":5}{"fee":7})");
  std::vector<CoinJournal::Item> left = CoinJournal::Read();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].key, first[0].key);
  EXPECT_EQ(left[1].entry, R"({"fee":7})");
}

TEST_F(OfflineQueuesTest, TheFailedListIsBounded) {
  // Goes five past the limit, so the five oldest lines, r0 to r4, must drop out and r5 becomes the
  // oldest one kept.
  for (size_t i = 0; i < ScoreQueue::kMaxFailed + 5; ++i) {
    ASSERT_TRUE(ScoreQueue::Append("r" + std::to_string(i), "{\"a\": 1}"));
    // The queue is empty at the start of each pass, so the front item is the one just appended.
    ScoreQueue::Fail(ScoreQueue::Read().front().key, "status 404");
  }
  std::string failed = ScoreQueue::FailedText();
  EXPECT_EQ(static_cast<size_t>(std::count(failed.begin(), failed.end(), '\n')),
            ScoreQueue::kMaxFailed);
  // The quotes belong to the search, so that a longer id such as r40 does not match r4.
  EXPECT_EQ(failed.find("\"r4\""), std::string::npos);
  EXPECT_NE(failed.find("\"r5\""), std::string::npos);
  EXPECT_TRUE(ScoreQueue::Empty());
}

}  // namespace kivo::test
