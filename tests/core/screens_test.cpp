// The sign-in screen's panels and introduction, the slide-in menu, and the small helpers that
// outlive screens, hide themselves or mirror a screen for right-to-left readers.
#include <gtest/gtest.h>

#include "core/animation_manager.h"
#include "core/hide_my_self.h"
#include "core/persistent_root.h"
#include "core/right_to_left_mirror.h"
#include "core/settings_keys.h"
#include "core/store_keys.h"
#include "core/swipe_controller_on_boarding.h"
#include "core/ui_manager.h"
#include "engine/runtime/settings.h"
#include "engine/text/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "rooms/game_manager.h"
#include "tests/support/harness.h"

namespace kivo::test {
namespace {

// True only when the object and all its parents are active. A path that finds nothing counts as
// not shown.
bool Shown(Harness& h, const std::string& path) {
  Object* o = h.Find(path);
  return o && o->activeInHierarchy();
}

// The press and the release fall in separate frames, so the input code sees the start before the
// end. There is no move between them; the two positions alone make the swipe.
void Swipe(Harness& h, Vec2 from, Vec2 to) {
  h.world().input().PointerDown(0, from);
  h.Step();
  h.world().input().PointerUp(0, to);
  h.Step();
}

// Selects a locale for one test and the fallback again afterwards.
struct LocaleScope {
  explicit LocaleScope(const char* code) { text::Localization::Shared().SelectLocale(code); }
  // The localization object is shared by the whole process, so the choice would leak into later
  // tests. The destructor also runs when an ASSERT leaves the test early. It selects EN, not
  // whatever was selected before.
  ~LocaleScope() { text::Localization::Shared().SelectLocale("EN"); }
};

TEST(Introduction, SwipesTurnPagesAndTheMarkersFollowWhenTheSlideEnds) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Auth"));
  h.Step();
  auto* intro = h.world().FindObjectOfType<SwipeControllerOnBoarding>();
  ASSERT_NE(intro, nullptr);
  EXPECT_TRUE(Shown(h, "Canvas/OnBoarding/Pages/Page1"));

  // 800 units to the left. The index changes at once, while the marker changes only when the slide
  // has ended.
  Swipe(h, {1100, 1400}, {300, 1400});  // to the left: the next page
  EXPECT_EQ(intro->currentIndex, 1);
  EXPECT_TRUE(Shown(h, "Canvas/OnBoarding/Pages/Page2"));
  EXPECT_TRUE(Shown(h, "Canvas/OnBoarding/Dots/Marker1")) << "the marker waits for the slide";
  // The small extra time carries the slide past its end, so the checks do not depend on the exact
  // last frame.
  h.Advance(intro->animationTime + 0.05);
  EXPECT_FALSE(Shown(h, "Canvas/OnBoarding/Dots/Marker1"));
  EXPECT_TRUE(Shown(h, "Canvas/OnBoarding/Dots/Marker2"));
  EXPECT_EQ(ui::RectOf(*h.Find("Canvas/OnBoarding/Pages/Page2")).anchoredPosition.x, 0);

  // The button's path works on the same index as the swipe and takes it from 1 to 2.
  UiManager::instance->NextBoard();  // the last page hides the introduction's controls
  h.Advance(intro->animationTime + 0.05);
  EXPECT_EQ(intro->currentIndex, 2);
  EXPECT_FALSE(Shown(h, "Canvas/OnBoarding/Next"));
  EXPECT_FALSE(Shown(h, "Canvas/OnBoarding/Skip"));
  // The three pages have indices 0 to 2, so a further step must leave the index at 2 instead of
  // running past the pages.
  UiManager::instance->NextBoard();
  EXPECT_EQ(intro->currentIndex, 2) << "nothing follows the last page";

  // 50 units are too few to count as a swipe, while the 800 units below do count.
  Swipe(h, {300, 1400}, {350, 1400});  // too short
  EXPECT_EQ(intro->currentIndex, 2);
  Swipe(h, {300, 1400}, {1100, 1400});  // to the right: the previous page
  h.Advance(intro->animationTime + 0.05);
  EXPECT_EQ(intro->currentIndex, 1);
  // The controls hidden on the last page must come back when the reader leaves it.
  EXPECT_TRUE(Shown(h, "Canvas/OnBoarding/Next"));
  EXPECT_TRUE(Shown(h, "Canvas/OnBoarding/Dots/Marker2"));
  EXPECT_FALSE(Shown(h, "Canvas/OnBoarding/Dots/Marker3"));

  // No time passes before these checks: Repeat sets the page and its marker at once, without
  // waiting for a slide.
  UiManager::instance->Repeat();
  EXPECT_EQ(intro->currentIndex, 0);
  EXPECT_TRUE(Shown(h, "Canvas/OnBoarding/Pages/Page1"));
  EXPECT_TRUE(Shown(h, "Canvas/OnBoarding/Dots/Marker1"));
  EXPECT_FALSE(Shown(h, "Canvas/OnBoarding/Dots/Marker2"));
}

TEST(Introduction, IsSkippedOnceStartedAndTheChoiceIsKept) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Auth"));
  h.Step();
  EXPECT_TRUE(Shown(h, "Canvas/OnBoarding"));
  UiManager::instance->GetStarted();
  // This stored value is what the second load reads to go straight to the login panel. The store
  // belongs to the harness, so it outlives the change of scene.
  EXPECT_EQ(h.store().GetInt(keys::kFirstTimeUser), 1);
  EXPECT_TRUE(Shown(h, "Canvas/Login"));

  ASSERT_TRUE(h.LoadScene("Auth"));  // the next visit
  h.Step();
  EXPECT_FALSE(Shown(h, "Canvas/OnBoarding"));
  EXPECT_TRUE(Shown(h, "Canvas/Login"));
}

TEST(SignInScreen, AReopenedScreenIsServedByItsOwnManager) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Auth"));
  h.Step();
  // Kept only to compare addresses. The manager goes away with the first screen, so the pointer
  // must not be followed after the reload.
  UiManager* first = UiManager::instance;
  ASSERT_TRUE(h.LoadScene("Auth"));  // the language button reloads the screen
  h.Step();
  ASSERT_NE(UiManager::instance, nullptr);
  EXPECT_NE(UiManager::instance, first);
  EXPECT_EQ(h.world().FindObjectsOfType<UiManager>().size(), 1u);
  // If the instance still named the old manager, this call would act on a screen that is gone.
  UiManager::instance->ShowSignUp();
  EXPECT_TRUE(Shown(h, "Canvas/SignUp"));
}

TEST(SignInScreen, PanelsAndTheStoredSignUpChoice) {
  Harness h;
  // Must be stored before the scene loads, as the screen reads it while starting.
  h.store().SetInt(keys::kGuestSignup, 1);  // a guest asked to sign up on the main screen
  ASSERT_TRUE(h.LoadScene("Auth"));
  h.Step();
  UiManager& ui = *UiManager::instance;
  EXPECT_TRUE(Shown(h, "Canvas/SignUp"));
  // The request is used up once read; otherwise later visits would open the sign-up panel again.
  EXPECT_EQ(h.store().GetInt(keys::kGuestSignup), 0);

  ui.SetSignupBool(false);
  EXPECT_EQ(h.store().GetInt(keys::kGuestSignup), 0);
  ui.SetSignupBool(true);
  EXPECT_EQ(h.store().GetInt(keys::kGuestSignup), 1);

  // Puts the form at its second step by hand, so that Signup has a step to leave.
  h.Find("Canvas/SignUp/Step1")->SetActive(false);
  h.Find("Canvas/SignUp/Step2")->SetActive(true);
  ui.Signup();
  EXPECT_FALSE(Shown(h, "Canvas/SignUp/Step2"));
  EXPECT_TRUE(Shown(h, "Canvas/SignUp/Step3"));

  ui.OpenVerifyEmailContainer("sami@example.org");
  EXPECT_TRUE(Shown(h, "Canvas/VerifyEmail"));
  EXPECT_EQ(h.Find("Canvas/VerifyEmail/Mail")->GetComponent<ui::Label>()->text, "sami@example.org");
}

TEST(SignInScreen, ErrorsShowForTheirTimeAndTheFieldsTurnRedMeanwhile) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Auth"));
  h.Step();
  UiManager& ui = *UiManager::instance;
  // Both helpers look the image up at each call, so they give its present state and not a copy
  // from before the error.
  auto colour = [&] { return ui.emailInputField->object().GetComponent<ui::Image>()->color; };
  auto picture = [&] {
    return ui.emailInputField->object().GetComponent<ui::Image>()->sprite.path;
  };
  ui.SetLoginErrorMessage();
  h.Step();
  // activeSelf looks at the object's own switch, so the check holds whether or not the login panel
  // is on view.
  EXPECT_TRUE(h.Find("Canvas/Login/ErrorText")->activeSelf());
  EXPECT_EQ(colour().g, 0.f);
  // The red is the product's own, on the error picture: a red frame and a faint fill.
  EXPECT_EQ(colour().r, 1.f);
  EXPECT_EQ(picture(), "sprites/input_field_error.png");
  EXPECT_TRUE(ui.emailInputField->object().GetComponent<ui::Image>()->sprite);
  // The time is checked from both sides: 0.1 seconds before the end the error still shows, and 0.2
  // seconds later it is gone.
  h.Advance(UiManager::kLoginErrorSeconds - 0.1);
  EXPECT_TRUE(h.Find("Canvas/Login/ErrorIcon")->activeSelf());
  h.Advance(0.2);
  EXPECT_FALSE(h.Find("Canvas/Login/ErrorIcon")->activeSelf());
  EXPECT_FALSE(h.Find("Canvas/Login/ErrorText")->activeSelf());
  EXPECT_EQ(colour().g, 1.f);
  EXPECT_EQ(picture(), "sprites/input_field.png");

  ui.ShowFeedbackInvalidCode();
  h.Step();
  EXPECT_TRUE(h.Find("Canvas/VerifyEmail/InvalidCode")->activeSelf());
  h.Advance(UiManager::kInvalidCodeSeconds + 0.1);
  EXPECT_FALSE(h.Find("Canvas/VerifyEmail/InvalidCode")->activeSelf());
}

TEST(SignInScreen, ATermsPageThatCannotOpenSaysSo) {
  // Settings are shared by the whole process, so they are saved here and put back at the end for
  // the tests that follow.
  const Settings saved = Settings::Current();
  // No page set, and an address the browser refuses.
  for (const char* terms : {"", "file:///etc/terms"}) {
    Settings settings;
    // An empty address leaves the key unset instead of storing an empty text under it.
    if (*terms) settings.Set(std::string(settings::kTermsUrl), terms);
    // Installed before the harness and the scene exist, so whatever they read while starting comes
    // from this case.
    Settings::Install(settings);
    Harness h;
    ASSERT_TRUE(h.LoadScene("Auth"));
    h.Step();
    UiManager::instance->goToTermsAndConditions();
    h.Step();
    EXPECT_TRUE(h.Find("Canvas/SignUp/Step3/TermsError")->activeSelf()) << terms;
    h.Advance(UiManager::kLoginErrorSeconds + 0.1);
    EXPECT_FALSE(h.Find("Canvas/SignUp/Step3/TermsError")->activeSelf()) << terms;
  }
  Settings::Install(saved);
}

TEST(Menu, SlidesInOverTheScreenAndOutAgain) {
  Harness h;
  ASSERT_TRUE(h.LoadScene("Main"));
  h.Step();
  auto* menu = h.world().FindObjectOfType<AnimationManager>();
  ASSERT_NE(menu, nullptr);
  Object* panel = h.Find("Canvas/Menu");
  EXPECT_FALSE(panel->activeSelf());

  // Pressing the button also tests that the scene connects it to the menu; calling the method
  // would not.
  h.Find("Canvas/Header/Burger")->GetComponent<ui::Button>()->Press();
  EXPECT_TRUE(panel->activeSelf());
  h.Advance(menu->burgerMenuAnimationTime / 2);
  EXPECT_LT(ui::RectOf(*panel).anchoredPosition.x, 0) << "still sliding in";
  // Together with the half above this makes one and a half slide times, well past the end.
  h.Advance(menu->burgerMenuAnimationTime);
  EXPECT_EQ(ui::RectOf(*panel).anchoredPosition.x, 0);
  EXPECT_EQ(ui::RectOf(*panel).anchorMax.x, 1);

  h.Find("Canvas/Menu/Drawer/Top/Close")->GetComponent<ui::Button>()->Press();
  h.Advance(menu->burgerMenuAnimationTime / 2);
  EXPECT_TRUE(panel->activeSelf());
  // Opened again while sliding out: the old slide must not hide it when it would have ended.
  menu->OpenBurgerMenu();
  // The first slide out would have ended half a slide time from now. Two full times cover that
  // moment and the end of the new slide in.
  h.Advance(menu->burgerMenuAnimationTime * 2);
  EXPECT_TRUE(panel->activeSelf());
  menu->CloseBurgerMenu();
  h.Advance(menu->burgerMenuAnimationTime + 0.05);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(ui::RectOf(*panel).anchoredPosition.x, AnimationManager::kClosedX);
}

TEST(Language, TheStoredLanguageIsSelectedWhenTheMainScreenOpens) {
  Harness h;
  // Starts from EN, so a change to AR can only come from the stored language. It also restores EN
  // afterwards.
  LocaleScope scope("EN");
  const text::Locale* arabic = text::Localization::Shared().FindLocale("AR");
  ASSERT_NE(arabic, nullptr);
  // The store holds the locale's name, not its code, and must still hold the name after loading.
  h.store().SetString(keys::kAppLanguage, arabic->name);
  ASSERT_TRUE(h.LoadScene("Main"));
  EXPECT_EQ(text::Localization::Shared().SelectedCode(), "AR");
  EXPECT_EQ(h.store().GetString(keys::kAppLanguage), arabic->name);
  EXPECT_EQ(GameManager::instance, h.world().FindObjectOfType<GameManager>());
}

TEST(Mirror, RightToLeftFlipsRectsAlignmentAndRowsAndFlipsBack) {
  Harness h;
  auto* root = h.LoadLayout(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0, 1],
       "anchorMax": [0.25, 1], "pivot": [0, 1], "anchoredPosition": [40, -10]},
       {"type": "Label", "text": "Hi", "alignment": "MiddleLeft"}, {"type": "RightToLeftMirror"}],
     "children": [{"name": "Back", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5],
       "anchorMax": [0, 0.5], "pivot": [0, 0.5]}, {"type": "RightToLeftMirror", "flipGraphic": true}],
       "children": [{"name": "Icon", "components": [{"type": "RectTransform"}]}]}]}]})");
  ASSERT_NE(root, nullptr);
  auto& bar = ui::RectOf(*h.Find("Canvas/Bar"));
  {
    // The layout is already loaded and no frame is stepped, so the mirror has to react to the
    // change of locale itself.
    LocaleScope scope("AR");
    // Each x becomes 1 - x and the two anchors change places: 0 and 0.25 become 0.75 and 1. The
    // pivot goes from 0 to 1 and the offset from 40 to -40.
    EXPECT_EQ(bar.anchorMin.x, 0.75f);
    EXPECT_EQ(bar.anchorMax.x, 1.f);
    EXPECT_EQ(bar.pivot.x, 1.f);
    EXPECT_EQ(bar.anchoredPosition.x, -40);
    EXPECT_EQ(h.Find("Canvas/Bar")->GetComponent<ui::Label>()->alignment,
              ui::TextAnchor::MiddleRight);
    EXPECT_EQ(ui::RectOf(*h.Find("Canvas/Bar/Back")).anchorMin.x, 1.f) << "mirrored by its own";
    // With flipGraphic the scale is turned on the child, so the picture faces the other way.
    EXPECT_EQ(h.Find("Canvas/Bar/Back/Icon")->localScale().x, -1)
        << "an edge-pinned picture turns its child";
  }
  // The scope has ended and EN is selected again. The first values must return exactly, not be
  // mirrored from the mirrored ones.
  EXPECT_EQ(bar.anchorMin.x, 0.f);
  EXPECT_EQ(bar.anchoredPosition.x, 40);
  EXPECT_EQ(h.Find("Canvas/Bar")->GetComponent<ui::Label>()->alignment, ui::TextAnchor::MiddleLeft);
  EXPECT_EQ(h.Find("Canvas/Bar/Back/Icon")->localScale().x, 1);
}

TEST(LongLived, PersistentRootDetachesAndOutlivesScreensAndHideMySelfHidesAfterSixSeconds) {
  Harness h;
  auto* screen = h.LoadLayout(R"({"name": "Screen", "children": [
    {"name": "Keep", "components": [{"type": "PersistentRoot"}]},
    {"name": "Copy", "components": [{"type": "PersistentRoot"}]},
    {"name": "Toast", "components": [{"type": "HideMySelf"}]}]})");
  ASSERT_NE(screen, nullptr);
  h.Step();
  // Found by its bare name, because it has left Screen and now stands at the top level.
  Object* keep = h.Find("Keep");
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->parent(), nullptr);
  EXPECT_EQ(h.Find("Screen/Copy"), nullptr) << "a second one removes itself";

  Object* toast = h.Find("Screen/Toast");
  h.Advance(HideMySelf::kSeconds - 0.1);
  EXPECT_TRUE(toast->activeSelf());
  h.Advance(0.2);
  EXPECT_FALSE(toast->activeSelf());
  // More than six seconds have passed since the toast first appeared, so a timer still counting
  // from then would hide it at once.
  toast->SetActive(true);  // shown again: six more seconds
  h.Advance(HideMySelf::kSeconds - 0.1);
  EXPECT_TRUE(toast->activeSelf());

  ASSERT_TRUE(h.LoadScene("Main"));
  // The same pointer shows that the object itself survived and was not made again by the new
  // scene.
  EXPECT_EQ(h.Find("Keep"), keep);
  EXPECT_EQ(h.Find("Screen"), nullptr);
}

}  // namespace
}  // namespace kivo::test
