#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "tests/engine/runtime/probe.h"
#include "tests/support/harness.h"

namespace kivo::test {

// A manager that exists once for the run.
class Manager : public Component, public SingleInstance<Manager> {
  KIVO_COMPONENT(Manager)
 public:
  int loads = 0;
  std::string id;
  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
  }
  void Awake() override {
    if (!ClaimInstance()) return;
    world().AddSceneLoadedListener([this](const std::string&) { ++loads; });
  }
  void Update() override { ++updates; }
  int updates = 0;
};
KIVO_REGISTER_COMPONENT(Manager)

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kivo-scenes-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "scenes");
    Write("scenes/build_order.json", R"(["First", "Second", "Broken"])");
    Write("scenes/First.json", R"({"roots": [
      {"name": "Managers", "components": [{"type": "Manager", "id": "first"}]},
      {"name": "Screen"}]})");
    Write("scenes/Second.json", R"({"roots": [
      {"name": "Managers", "components": [{"type": "Manager", "id": "second"}]},
      {"name": "Other"}]})");
    Write("scenes/Broken.json", R"({"roots": [{"name": "X", "components": [{"type": "Nope"}]}]})");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  std::filesystem::path dir;
};

TEST_F(SceneTest, LongLivedObjectsAndSingleInstancesAcrossLoads) {
  Harness h(dir.string());
  ASSERT_TRUE(h.LoadScene("First"));
  EXPECT_EQ(h.world().activeSceneName(), "First");
  ASSERT_NE(Manager::instance, nullptr);
  Manager* first = Manager::instance;
  EXPECT_EQ(first->id, "first");
  h.Step();

  h.world().LoadScene("Second");  // at the end of the frame
  EXPECT_EQ(h.world().activeSceneName(), "First");
  h.Step();
  EXPECT_EQ(h.world().activeSceneName(), "Second");
  EXPECT_EQ(h.Find("Screen"), nullptr);
  EXPECT_NE(h.Find("Other"), nullptr);
  // The late copy removed itself at once: it never updated and the first one holds the role.
  EXPECT_EQ(Manager::instance, first);
  EXPECT_EQ(h.world().FindObjectsOfType<Manager>().size(), 1u);
  EXPECT_EQ(first->loads, 2);  // the first scene counts too: it subscribed in Awake
  h.Step();
  EXPECT_EQ(h.world().FindObjectsOfType<Manager>(true).size(), 1u);

  h.world().LoadScene(0);
  h.Step();
  EXPECT_EQ(h.world().activeSceneName(), "First");
  EXPECT_EQ(h.world().SceneIndex("Second"), 1);
  h.world().ReloadScene();
  h.Step();
  EXPECT_EQ(first->loads, 4);
  EXPECT_EQ(Manager::instance, first);
}

// A screen that knows what comes next has that scene's pictures decoded in the background; the
// build then finds them ready and decodes nothing again. A scene not preloaded decodes its
// pictures as it builds.
TEST_F(SceneTest, APreloadedSceneDecodesItsPicturesOnceAndAhead) {
  Write("scenes/Pictures.json", R"({"roots": [
    {"name": "Back", "components": [{"type": "Manager", "id": "b.png"}]},
    {"name": "Front", "children": [{"name": "a.png"}]}]})");
  struct Call {
    std::thread::id thread;
    std::vector<std::string> paths;
  };
  static std::mutex mutex;
  static std::vector<Call> calls;
  calls.clear();
  LayoutCache::SetPicturePrefetch([](const std::string&, const std::vector<std::string>& paths) {
    std::lock_guard lock(mutex);
    calls.push_back({std::this_thread::get_id(), paths});
  });
  Harness h(dir.string());
  h.world().layouts().PreloadScene("Pictures");
  ASSERT_TRUE(h.LoadScene("Pictures"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  EXPECT_EQ(calls[0].paths, (std::vector<std::string>{"a.png", "b.png"}));
  ASSERT_TRUE(h.LoadScene("Pictures"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].thread, std::this_thread::get_id());
  LayoutCache::SetPicturePrefetch(nullptr);
}

TEST_F(SceneTest, AFailedSceneLoadIsReportedAndTriedAgain) {
  Harness h(dir.string());
  ASSERT_TRUE(h.LoadScene("First"));
  // The file cannot be read yet (as with no file descriptor left): the first screen stays.
  h.world().LoadScene("Late");
  h.Step();
  EXPECT_EQ(h.world().activeSceneName(), "First");
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Scene \"Late\" did not open"));
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "Scene \"Late\" will be tried again in 0.5 s"));
  Write("scenes/Late.json", R"({"roots": [{"name": "Arrived"}]})");
  h.Advance(1);
  EXPECT_EQ(h.world().activeSceneName(), "Late");
  EXPECT_NE(h.Find("Arrived"), nullptr);

  // One that never opens is given up after a bounded number of attempts.
  h.log().Clear();
  h.world().LoadScene("Broken");
  h.Advance(30, 0.1);
  size_t attempts = 0;
  for (const LogLine& line : h.log().Lines())
    if (line.text.find("Scene \"Broken\" did not open:") != std::string::npos) ++attempts;
  EXPECT_EQ(attempts, static_cast<size_t>(World::kSceneLoadAttempts));
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "did not open after 6 attempts; giving up."));
  EXPECT_EQ(h.world().activeSceneName(), "Late");
}

TEST_F(SceneTest, ABrokenSceneDoesNotOpenAndTheAppKeepsRunning) {
  Harness h(dir.string());
  ASSERT_TRUE(h.LoadScene("First"));
  h.world().LoadScene("Broken");
  h.Step();
  EXPECT_EQ(h.world().activeSceneName(), "First");
  EXPECT_NE(h.Find("Screen"), nullptr);
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "scenes/Broken.json: object \"X\""));
  h.world().LoadScene("Missing");
  h.Step();
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "scenes/Missing.json: file not found"));
  h.world().LoadScene(7);
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "build index 7"));
  h.Step();
  EXPECT_EQ(h.world().activeSceneName(), "First");
}

}  // namespace kivo::test
