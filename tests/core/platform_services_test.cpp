/*
 * Checks how a device token reaches the backend and how a store update is started, using a
 * recording platform and a scripted server. The push tests load a small layout, emit tokens on the
 * recorder, and compare the PUT requests, the store and a static flag. A change of scene makes a
 * waiting or failed token go out, so NextScreen drives those steps. The update tests set the
 * store's answer first, then load a label with the update component and read its text and the
 * recorded updates.
 */
#include <gtest/gtest.h>

#include "core/in_app_update.h"
#include "core/push_messaging_manager.h"
#include "core/store_keys.h"
#include "engine/platform/recording_platform.h"
#include "engine/ui/label.h"
#include "tests/core/core_fixture.h"

namespace kivo::test {
namespace {

// The path ends in a slash because the client id is put after it, as in
// /app/client/device-token/c42.
constexpr std::string_view kPushLayout = R"({"roots": [
  {"name": "Push", "components": [
    {"type": "PushMessagingManager", "urlTokenPut": "/app/client/device-token/"}]}]})";

class PushTest : public CoreTest {
 protected:
  // Must come before EmitToken, since the listener is registered only by the end of these frames.
  // A failed ASSERT leaves this helper but not the test that called it.
  void Open() {
    ASSERT_NE(h.LoadLayout(kPushLayout), nullptr);
    h.Frames(2);
    ASSERT_EQ(platform.push->listenerCount(), 1u);
  }
  // The token is built from the client id, so the Authorization header shows which sign-in a
  // request was made with.
  void SignIn(const std::string& clientId) {
    h.store().SetString(keys::kClientId, clientId);
    h.store().SetString(keys::kToken, "kv1_" + clientId);
  }
  // A screen change, as after a sign-in.
  void NextScreen() {
    ASSERT_TRUE(h.LoadScene("Gallery"));
    h.Frames(2);
    Settle();
  }
  // Matches the full path with the id, so requests for another player are not counted.
  std::vector<RecordedRequest> Puts(const std::string& clientId) {
    return server.RequestsTo("/app/client/device-token/" + clientId);
  }

  RecordingPlatform platform;
};

TEST_F(PushTest, AGuestsTokenWaitsAndIsSentOnceAfterTheSignIn) {
  server.OnPrefix("PUT", "/app/client/device-token/", {.body = "Device token saved"});
  Open();
  EXPECT_EQ(platform.push->autoInit, false);
  EXPECT_EQ(platform.push->permissionRequests, 1);
  // The quote in the token shows that the body is escaped as JSON: tok"1 is stored and sent as
  // tok\"1.
  platform.push->EmitToken("tok\"1");
  Settle();
  // No client id: nothing goes out, the body is kept.
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(h.store().GetString(keys::kDeviceToken), R"({"deviceToken":"tok\"1"})");
  EXPECT_FALSE(PushMessagingManager::alreadySetMessageToken);

  // The sign-in wiped the store on its way; the token is still known.
  h.store().DeleteAll();
  SignIn("c42");
  NextScreen();
  ASSERT_TRUE(h.WaitFor([&] { return PushMessagingManager::alreadySetMessageToken; }));
  ASSERT_EQ(Puts("c42").size(), 1u);
  EXPECT_EQ(Puts("c42")[0].body, R"({"deviceToken":"tok\"1"})");
  EXPECT_EQ(Puts("c42")[0].Header("Authorization"), "Bearer kv1_c42");
  // Given once: a second notification and more screens send nothing.
  platform.push->EmitToken("tok\"1");
  NextScreen();
  Settle();
  EXPECT_EQ(Puts("c42").size(), 1u);

  // Another player signs in on this device: the token is given for them too.
  SignIn("c43");
  NextScreen();
  ASSERT_TRUE(h.WaitFor([&] { return Puts("c43").size() == 1; }));
}

TEST_F(PushTest, AFailedSendIsNotCountedAndIsTriedAgainAtTheNextScreen) {
  // Signed in before the token arrives, so the first send goes out without a change of screen.
  SignIn("c42");
  server.OnPrefix("PUT", "/app/client/device-token/", {.status = 503, .body = "down"});
  Open();
  platform.push->EmitToken("abc");
  ASSERT_TRUE(h.WaitFor([&] { return Puts("c42").size() == 1; }));
  Settle();
  // Frames alone must not bring a retry. The total of 2 at the end is the failed send plus the one
  // after NextScreen.
  h.Frames(20);
  EXPECT_FALSE(PushMessagingManager::alreadySetMessageToken);

  server.OnPrefix("PUT", "/app/client/device-token/", {.body = "Device token saved"});
  NextScreen();
  ASSERT_TRUE(h.WaitFor([&] { return PushMessagingManager::alreadySetMessageToken; }));
  EXPECT_EQ(Puts("c42").size(), 2u);
}

TEST_F(PushTest, TheAnalyticsEventIsLoggedTenSecondsAfterTheStart) {
  Open();
  h.Advance(9);
  EXPECT_TRUE(platform.push->events.empty());
  // The waits add up to 10.5 seconds, just past the ten-second mark, while the check above was
  // made before it.
  h.Advance(1.5);
  ASSERT_EQ(platform.push->events.size(), 1u);
  EXPECT_EQ(platform.push->events[0].name, "test10");
  EXPECT_EQ(platform.push->events[0].parameters,
            (std::vector<std::pair<std::string, std::string>>{{"parametre1", "parametre2"}}));
  EXPECT_TRUE(h.log().Contains("loggedevent"));
}

TEST_F(PushTest, AnUnavailableServiceIsLoggedAndGivesNoToken) {
  // Set before the layout loads, because the component asks for it as it starts. Open is not used
  // here, as it insists on one listener.
  platform.push->availability = {false, "UnavailableMissing"};
  ASSERT_NE(h.LoadLayout(kPushLayout), nullptr);
  h.Frames(2);
  EXPECT_EQ(platform.push->listenerCount(), 0u);
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "UnavailableMissing"));
}

class StoreUpdateTest : public CoreTest {
 protected:
  // The component writes its status to the label on its own object, and that label is returned.
  // The three frames let the answer get there.
  ui::Label* Open() {
    Object* o = h.LoadLayout(R"({"name": "Status", "components": [
        {"type": "RectTransform"}, {"type": "Label"},
        {"type": "InAppUpdate", "inAppStatus": "@.#Label"}]})");
    EXPECT_NE(o, nullptr);
    h.Frames(3);
    return o->GetComponent<ui::Label>();
  }
  RecordingPlatform platform;
};

TEST_F(StoreUpdateTest, TheUpdateStartsOnlyWhenTheStoreHasOne) {
  struct Case {
    // No value differs from a default AppUpdateInfo: the default is an answer saying there is no
    // update and sets a text, while no value leaves the label empty.
    std::optional<AppUpdateInfo> info;
    const char* status;
    size_t updates;
  } cases[] = {
      {AppUpdateInfo{}, "No Update Available", 0},
      {AppUpdateInfo{true, "1.1.0.0"}, "UpdateAvailable", 1},
      {std::nullopt, "", 0},  // the store could not be asked
  };
  for (const Case& c : cases) {
    platform.storeUpdate->info = c.info;
    // One recorder serves all the cases, so the updates of the last one are cleared before
    // counting.
    platform.storeUpdate->immediateUpdates.clear();
    ui::Label* status = Open();
    EXPECT_EQ(status->text, c.status);
    EXPECT_EQ(platform.storeUpdate->immediateUpdates.size(), c.updates) << c.status;
  }
}

}  // namespace
}  // namespace kivo::test
