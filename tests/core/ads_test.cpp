/*
 * Checks the advertising pictures from the server's answer to their turns on the screen. The
 * answer is first tested alone as text; then a small screen is loaded whose request goes to the
 * test server, and the pictures named in the answer become image elements under the carousel. One
 * picture is held back to show that the order of the answer, not of arrival, decides the turns.
 * The server's answers must be set before the screen is opened, since opening it starts the
 * request.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/get_ads_pics.h"
#include "core/picture_carousel.h"
#include "core/store_keys.h"
#include "engine/ui/image.h"
#include "tests/core/core_fixture.h"

namespace kivo::test {
namespace {

// A comma or an escaped quote inside a link doesn't split it, and an empty text is dropped while
// its neighbours stay. One entry that is not a text refuses the whole answer. An empty array is a
// good answer with no links, unlike an empty answer, which is an error; the error text is filled
// exactly when there are no links to return.
TEST(AdLinks, TheAnswerIsReadAsAJsonArrayOfTexts) {
  struct Case {
    const char* answer;
    std::optional<std::vector<std::string>> links;
  } cases[] = {
      {R"(["http://h/a.png", "http://h/b,c.png"])",
       std::vector<std::string>{"http://h/a.png", "http://h/b,c.png"}},
      {R"([ "http://h/\"q\".png" ])", std::vector<std::string>{"http://h/\"q\".png"}},
      {"[]", std::vector<std::string>{}},
      {R"(["", "http://h/a.png"])", std::vector<std::string>{"http://h/a.png"}},
      {R"({"ads": []})", std::nullopt},
      {R"(["http://h/a.png", 3])", std::nullopt},
      {"http://h/a.png", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(GetAdsPics::ParseAdLinks(c.answer, error), c.links) << c.answer;
    EXPECT_EQ(error.empty(), c.links.has_value()) << c.answer;
  }
}

class AdsTest : public CoreTest {
 protected:
  void Open() {
    // Stored before the screen loads, because the request sent from there carries it as its bearer
    // token.
    h.store().SetString(keys::kToken, "kv1_t");
    Object* o = h.LoadLayout(R"({"roots": [
      {"name": "JsonReader", "components": [{"type": "JsonReader"}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"name": "Ads", "components": [
          {"type": "RectTransform", "sizeDelta": [1300, 500]},
          {"type": "PictureCarousel", "timeBetwweenImages": 4},
          {"type": "GetAdsPics", "imageTemplate": "@prefab:AdPicture", "imageParent": "@.",
           "myCarousel": "@.#PictureCarousel"}]}]}]})");
    ASSERT_NE(o, nullptr);
    ads = h.Find("Canvas/Ads");
    carousel = ads->GetComponent<PictureCarousel>();
  }
  std::vector<ui::Image*> Elements() { return ads->GetComponentsInChildren<ui::Image>(true); }
  // The picture shown after the carousel's next turn from SHOWN (within 5 s of game time).
  ui::Image* NextShown(ui::Image* shown) {
    // The carousel turns every 4 s, so 50 steps of 0.1 s leave room for a turn. If none comes, the
    // same picture is returned and the caller's comparison fails.
    for (int i = 0; i < 50 && carousel->Shown() == shown; ++i) h.Advance(0.1);
    return carousel->Shown();
  }
  int Visible() {
    int n = 0;
    for (ui::Image* image : Elements()) n += image->enabled() ? 1 : 0;
    return n;
  }

  Object* ads = nullptr;
  PictureCarousel* carousel = nullptr;
};

TEST_F(AdsTest, ThePicturesJoinTheCarouselWhenTheyArriveAndRotate) {
  const std::string png = PngPicture();
  server.On("GET", "/media/ad1.png", {.body = png, .contentType = "image/png"});
  server.On("GET", "/media/ad2.png", {.body = png, .contentType = "image/png", .hold = true});
  server.On("GET", "/media/ad3.png", {.body = png, .contentType = "image/png"});
  server.On(
      "GET", "/app/ads/3",
      {.body = "[\"" + server.Url("/media/ad1.png") + "\", \"" + server.Url("/media/ad2.png") +
               "\", \"" + server.Url("/media/ad3.png") + "\"]"});
  Open();
  // Two is as far as it gets for now, since the server holds the second picture back.
  ASSERT_TRUE(h.WaitFor([&] { return carousel->pictures.size() == 2; }));
  EXPECT_EQ(server.RequestsTo("/app/ads/3").at(0).Header("Authorization"), "Bearer kv1_t");
  // Three elements in answer order; the one still on its way is not shown. The transfers take
  // real time, during which the carousel may already have turned: what is checked is the order.
  const std::vector<ui::Image*> e = Elements();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(Visible(), 1);
  EXPECT_FALSE(e[1]->enabled());
  ui::Image* first = carousel->Shown();
  EXPECT_TRUE(first == e[0] || first == e[2]);
  // With the middle picture missing the other two take turns, so the carousel steps over the gap
  // rather than showing an empty element.
  EXPECT_EQ(NextShown(first), first == e[0] ? e[2] : e[0]);
  EXPECT_EQ(Visible(), 1);

  server.Release();
  ASSERT_TRUE(h.WaitFor([&] { return carousel->pictures.size() == 3; }));
  // All three in: each turn shows the next one in answer order.
  ui::Image* now = carousel->Shown();
  const auto at = std::find(e.begin(), e.end(), now) - e.begin();
  ui::Image* second = NextShown(now);
  // The turn wraps round: from the last picture, at 2, the next is (2 + 1) % 3 = 0 and the one
  // after is (2 + 2) % 3 = 1.
  EXPECT_EQ(second, e[(at + 1) % 3]);
  EXPECT_EQ(NextShown(second), e[(at + 2) % 3]);
  EXPECT_EQ(Visible(), 1);
}

TEST_F(AdsTest, AnEmptyListMakesNoElementAndABadAnswerIsLogged) {
  server.On("GET", "/app/ads/3", {.body = "[]"});
  Open();
  ASSERT_TRUE(h.WaitFor([&] { return server.RequestsTo("/app/ads/3").size() == 1; }));
  // The request is counted once the server has it, which is before the answer has been handled, so
  // more time passes before the test concludes that no element was made.
  Settle();
  h.Frames(20);
  EXPECT_TRUE(Elements().empty());
  EXPECT_FALSE(h.log().Contains("Invalid URL provided."));

  // The answer read by hand once made two pictures of this.
  ads->GetComponent<GetAdsPics>()->HandleDataCallback("a.png,b.png");
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Error parsing JSON: "));
  EXPECT_TRUE(Elements().empty());
}

}  // namespace
}  // namespace kivo::test
