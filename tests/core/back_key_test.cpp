// The back key on each kind of screen, on the real scenes: a pop-up closes, the menu closes, a
// page goes back, a sign-up step goes back a step, the main page asks before quitting, a game
// answers it itself, and a focused field keeps it.
#include "core/back_key.h"

#include <gtest/gtest.h>

#include "core/animation_manager.h"
#include "core/back_key_router.h"
#include "core/main_ui_manager.h"
#include "core/my_scene_manager.h"
#include "core/quit_confirmation.h"
#include "core/ui_manager.h"
#include "engine/runtime/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "tests/support/harness.h"

namespace kivo::test {
namespace {

// The quit state is reached through static calls, so it can outlast one test's harness. Resetting
// it on both sides keeps a quit asked for in one test out of the next.
class BackKeyTest : public ::testing::Test {
 protected:
  void SetUp() override { QuitConfirmation::ResetForTests(); }
  void TearDown() override { QuitConfirmation::ResetForTests(); }

  // One press is one key event and one step, so a check right after the call sees what that press
  // did.
  void PressBack() {
    h.world().input().KeyPressed(Key::Back);
    h.Step();
  }
  // A path that is not in the scene gives false just as a hidden object does, so EXPECT_FALSE on a
  // path does not show that the object exists.
  bool Shows(const char* path) {
    Object* o = h.Find(path);
    return o && o->activeInHierarchy();
  }
  bool AsksToQuit() { return h.world().FindObjectOfType<QuitConfirmation>() != nullptr; }

  Harness h;
};

TEST_F(BackKeyTest, MainScreenClosesTheMenuThenGoesBackAPageThenAsksBeforeQuitting) {
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  auto* menu = h.world().FindObjectOfType<AnimationManager>();
  ASSERT_NE(menu, nullptr);
  auto* pages = MainUiManager::instance;
  ASSERT_NE(pages, nullptr);
  pages->OpenPage(h.Find("Canvas/Pages/ShopPage"));
  menu->OpenBurgerMenu();
  h.Advance(1);

  PressBack();
  h.Advance(1);
  EXPECT_FALSE(menu->burgerMenu->activeInHierarchy()) << "the menu closes first";
  EXPECT_TRUE(Shows("Canvas/Pages/ShopPage"));

  PressBack();
  EXPECT_FALSE(Shows("Canvas/Pages/ShopPage"));
  EXPECT_TRUE(Shows("Canvas/Pages/MainPage"));
  EXPECT_FALSE(AsksToQuit());

  PressBack();
  ASSERT_TRUE(AsksToQuit());
  EXPECT_TRUE(Shows("Canvas/Pages/MainPage"));
  // Closing the question counts as a refusal, so QuitRequested stays false; the call to Quit()
  // further down is what turns it true.
  PressBack();
  EXPECT_FALSE(AsksToQuit()) << "Back on the question closes it";
  EXPECT_FALSE(QuitConfirmation::QuitRequested());

  PressBack();
  auto* ask = h.world().FindObjectOfType<QuitConfirmation>();
  ASSERT_NE(ask, nullptr);
  ask->Quit();
  EXPECT_TRUE(QuitConfirmation::QuitRequested());
}

TEST_F(BackKeyTest, APopUpClosesBeforeAnythingUnderIt) {
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  h.world().FindObjectOfType<mySceneManager>()->Scene("Profile");  // a guest: the guest panel
  ASSERT_NE(h.Find("Canvas/MainGuestPanel"), nullptr);
  PressBack();
  h.Step();
  // Find also returns inactive objects, so a panel that was merely hidden would fail here: it has
  // to be gone from the scene.
  EXPECT_EQ(h.Find("Canvas/MainGuestPanel"), nullptr);
  EXPECT_FALSE(AsksToQuit());
  EXPECT_TRUE(Shows("Canvas/Pages/MainPage"));
}

TEST_F(BackKeyTest, SignInScreenStepsBackThroughItsPanels) {
  ASSERT_TRUE(h.LoadScene("Auth"));
  h.Step();
  auto* ui = UiManager::instance;
  ASSERT_NE(ui, nullptr);
  ui->GetStarted();
  ui->ShowSignUp();
  // The jump goes from the first container straight to the third, yet the first Back must show
  // Step2. Back follows the order of the steps, not the order in which they were visited.
  ui->SetSignupProgress(ui->signupContainer1.Get(), ui->signupContainer3.Get());
  h.Step();

  struct Case {
    const char* shown;
    const char* hidden;
  };
  // Each row is one press and starts from the state the row before left, so their order matters:
  // Step3 to Step2, Step2 to Step1, then out of sign-up to the sign-in form.
  for (Case c : {Case{"Canvas/SignUp/Step2", "Canvas/SignUp/Step3"},
                 Case{"Canvas/SignUp/Step1", "Canvas/SignUp/Step2"},
                 Case{"Canvas/Login", "Canvas/SignUp"}}) {
    PressBack();
    EXPECT_TRUE(Shows(c.shown)) << c.shown;
    EXPECT_FALSE(Shows(c.hidden)) << c.hidden;
    EXPECT_FALSE(AsksToQuit());
  }

  h.Find("Canvas/ForgotPassword")->SetActive(true);
  PressBack();
  EXPECT_FALSE(Shows("Canvas/ForgotPassword"));
  EXPECT_TRUE(Shows("Canvas/Login"));
  EXPECT_FALSE(AsksToQuit());

  PressBack();
  EXPECT_TRUE(AsksToQuit()) << "the sign-in form is the screen's first page";
  EXPECT_TRUE(Shows("Canvas/Login"));
}

TEST_F(BackKeyTest, AFocusedFieldKeepsTheBackKey) {
  ASSERT_TRUE(h.LoadScene("Auth"));
  h.Step();
  UiManager::instance->GetStarted();
  UiManager::instance->ShowSignUp();
  h.Step();
  auto* field = h.Find("Canvas/SignUp/Step1/Email")->GetComponent<ui::InputField>();
  ASSERT_NE(field, nullptr);
  ui::Install(h.world()).SetSelected(field);
  h.Step();

  PressBack();
  EXPECT_TRUE(Shows("Canvas/SignUp/Step1")) << "the field only lets go of the keyboard";
  EXPECT_FALSE(AsksToQuit());
  // With the focus gone, the same key reaches the screen. Step1 is the first step, so Back leaves
  // sign-up altogether.
  PressBack();
  EXPECT_FALSE(Shows("Canvas/SignUp"));
}

TEST_F(BackKeyTest, TheStartUpScreenAsksBeforeQuitting) {
  ASSERT_TRUE(h.LoadScene("Splash"));
  h.Step();
  PressBack();
  EXPECT_TRUE(AsksToQuit());
}

// A game's screen answers Back itself (its own quit question) before the platform's pages.
class GameScreen : public Component, public BackKeyTarget {
  KIVO_COMPONENT(GameScreen)
 public:
  template <class V>
  void Fields(V&) {}
  bool OnBackKey() override {
    ++presses;
    return true;
  }
  int presses = 0;
};

TEST_F(BackKeyTest, AGameScreenAnswersBackItself) {
  Object* root = h.LoadLayout(R"({"name": "Game", "components": [{"type": "BackKeyRouter"}]})");
  ASSERT_NE(root, nullptr);
  // The game screen sits on the router's own object. A count of exactly 1 with no quit question
  // shows that the press was answered there and went no further.
  auto* game = root->AddComponent<GameScreen>();
  h.Step();
  PressBack();
  EXPECT_EQ(game->presses, 1);
  EXPECT_FALSE(AsksToQuit());
}

}  // namespace
}  // namespace kivo::test
