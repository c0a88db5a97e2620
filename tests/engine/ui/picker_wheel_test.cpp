/*
 * Checks a wheel of weighted pieces in three stages: choosing a piece, turning until it is under
 * the pointer, and drawing the result. The first tests call PickByDraw and DrawPiece on plain
 * pieces and need no world; the later ones load a wheel from a JSON layout and let frames pass.
 * Spin settles the index when it starts, from a stream of the shared GameRandom, and the turn must
 * then end at that index times 60 degrees, as six pieces share the circle. A test that needs a
 * repeatable spin seeds GameRandom first.
 */
#include "engine/ui/picker_wheel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/render/offscreen.h"
#include "engine/runtime/random.h"
#include "engine/ui/image.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kivo::ui::test {
namespace {

// Chances are weights and need not add up to 1. Amounts run 10, 20, 30 and so on, so pieces can be
// told apart.
std::vector<WheelPiece> Pieces(std::vector<float> chances) {
  std::vector<WheelPiece> pieces(chances.size());
  for (size_t i = 0; i < chances.size(); ++i) {
    pieces[i].Chance = chances[i];
    pieces[i].Amount = static_cast<int>(10 * (i + 1));
  }
  return pieces;
}

// fmod keeps the sign of its first argument, so an angle of -300 stays -300 and needs 360 added to
// become 60.
float Mod360(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360 : a;
}

// Shots land next to the test binaries, to be looked at.
std::filesystem::path ShotDir() {
  // Without the variable the pictures go to the system's temporary directory.
  const char* bin = std::getenv("KIVO_BIN_DIR");
  std::filesystem::path dir =
      bin ? std::filesystem::path(bin) / "shots" : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(PickerWheelDraw, TakesTheFirstPieceWhoseRunningSumExceedsTheDraw) {
  struct Case {
    std::vector<float> chances;
    double draw;
    int expected;
  };
  // Chances 1 and 3 give running sums 1 and 4: draws from 0 up to but not including 1 take piece
  // 0, and from 1 up to 4 piece 1. For 2, 0, 3, 0 the sums are 2, 2, 5, 5, none above a draw of
  // 5.0, so the fallback returns index 2.
  const Case cases[] = {
      {{0, 1}, 0.0, 1},        // a first piece of chance 0 is never taken, even for 0
      {{1, 3}, 0.0, 0},        //
      {{1, 3}, 0.999, 0},      //
      {{1, 3}, 1.0, 1},        // the running sum must exceed the draw, not reach it
      {{2, 0, 3}, 2.0, 2},     // a zero piece in the middle is skipped
      {{2, 0, 3}, 4.999, 2},   //
      {{2, 0, 3, 0}, 5.0, 2},  // a draw at the sum (rounding) takes the last non-zero piece
      {{0, 0, 5}, 0.0, 2},     //
      {{0.5f, 0.5f}, 0.5, 1},  //
      {{0, 0}, 0.0, -1},       // nothing to take
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "draw " << c.draw << " over " << c.chances.size());
    EXPECT_EQ(PickerWheel::PickByDraw(Pieces(c.chances), c.draw), c.expected);
  }
}

TEST(PickerWheelDraw, FollowsTheChancesUnderASeededStreamAndNeverDrawsAZeroPiece) {
  struct Case {
    std::vector<float> chances;
  };
  const Case cases[] = {{{1, 3}}, {{0, 1, 0, 2}}, {{5, 0, 0}}, {{1, 1, 1, 1, 1, 1, 1, 1}}};
  constexpr int kDraws = 20000;
  for (const Case& c : cases) {
    auto pieces = Pieces(c.chances);
    // A new stream for each case keeps its counts independent of the cases before it.
    RandomStream random(1234);
    std::vector<int> counts(pieces.size());
    for (int i = 0; i < kDraws; ++i)
      ++counts[static_cast<size_t>(PickerWheel::DrawPiece(pieces, random))];
    double sum = 0;
    for (float w : c.chances) sum += w;
    for (size_t i = 0; i < pieces.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "piece " << i << " of " << pieces.size());
      if (c.chances[i] == 0) {
        // A chance of 0 is held to exactly no draws, without a tolerance.
        EXPECT_EQ(counts[i], 0);
      } else {
        // With chances 1 and 3 the first piece is due 1 / 4 of the draws; 0.015 allows 300 of the
        // 20000 either way.
        EXPECT_NEAR(counts[i] / double(kDraws), c.chances[i] / sum, 0.015);
      }
    }
  }
  // The same seed gives the same draws.
  auto pieces = Pieces({1, 2, 3, 4});
  RandomStream a(77), b(77);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(PickerWheel::DrawPiece(pieces, a), PickerWheel::DrawPiece(pieces, b));
}

class PickerWheelTest : public UiTest {
 protected:
  // The pieces are JSON text pasted into the layout. Returns null when the layout is refused, with
  // the reason in error if one is given.
  PickerWheel* Load(const std::string& pieces, std::string* error = nullptr) {
    Object* root = h.LoadLayout(R"({"name": "Screen", "components": [{"type": "Canvas"}],
      "children": [{"name": "Wheel", "components": [
        {"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [1200, 1200]},
        {"type": "PickerWheel", "spinDuration": 4, "spinTurns": 5, "wheelPieces": )" +
                                    pieces + R"(}]}]})",
                                error);
    return root ? root->Find("Wheel")->GetComponent<PickerWheel>() : nullptr;
  }
  static std::string SixPieces() {
    // The chances add up to 8. Piece 3 has none, so a draw may not choose it, though SpinTo can
    // still stop on it.
    return R"([
      {"Icon": "sprites/coin.png", "Label": "50", "Amount": 50, "Chance": 3},
      {"Icon": "sprites/ticket.png", "Label": "2", "myRewardType": "ticket", "Amount": 2, "Chance": 1},
      {"Icon": "sprites/coin.png", "Label": "100", "Amount": 100, "Chance": 2},
      {"Icon": "sprites/star.png", "Label": "جائزة", "myRewardType": "prize", "Amount": 1, "Chance": 0},
      {"Icon": "sprites/coin.png", "Label": "200", "Amount": 200, "Chance": 1},
      {"Icon": "sprites/ticket.png", "Label": "5", "myRewardType": "ticket", "Amount": 5, "Chance": 1}])";
  }
};

TEST_F(PickerWheelTest, LayoutsWithoutUsablePiecesAreRefusedWithTheReason) {
  struct Case {
    const char* pieces;
    const char* mentions;
  };
  // In turn: no pieces, no chance above 0, a negative chance that the message names by its index,
  // and a key that pieces do not have.
  const Case cases[] = {
      {"[]", "at least one piece"},
      {R"([{"Label": "a", "Chance": 0}, {"Label": "b", "Chance": 0}])", "Chance above 0"},
      {R"([{"Label": "a", "Chance": 2}, {"Label": "b", "Chance": -1}])", "wheelPieces[1].Chance"},
      {R"([{"Label": "a", "Chance": 1, "Colour": 3}])", "Colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieces);
    std::string error;
    EXPECT_EQ(Load(c.pieces, &error), nullptr);
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
  std::string error;
  PickerWheel* wheel = Load(SixPieces(), &error);
  ASSERT_TRUE(wheel) << error;
  EXPECT_EQ(wheel->wheelPieces[1].myRewardType, RewardTypes::ticket);
  EXPECT_EQ(wheel->wheelPieces[4].Amount, 200);
  // Pieces set from code pass the same check.
  EXPECT_FALSE(wheel->SetPieces(Pieces({0, 0})));
  // A refused list leaves the former six pieces in place.
  EXPECT_EQ(wheel->wheelPieces.size(), 6u);
  EXPECT_TRUE(wheel->SetPieces(Pieces({1, 2})));
  EXPECT_EQ(wheel->wheelPieces.size(), 2u);
}

TEST_F(PickerWheelTest, SpinsClockwiseAndStopsWithTheDrawnPieceUnderThePointer) {
  PickerWheel* wheel = Load(SixPieces());
  ASSERT_TRUE(wheel);
  int starts = 0, ends = 0;
  WheelPiece ended;
  wheel->onSpinStartEvent.AddListener([&] { ++starts; });
  wheel->onSpinEndEvent.AddListener([&](const WheelPiece& p) {
    ++ends;
    ended = p;
  });
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // Seeding anew for each round lets the draw be replayed below from the seed alone.
    GameRandom::Shared().Seed(seed);
    starts = ends = 0;
    wheel->Spin();
    // The piece is known as soon as the spin starts; the turning only leads up to it.
    int chosen = wheel->chosenIndex();
    ASSERT_GE(chosen, 0);
    EXPECT_NE(chosen, 3);  // chance 0
    EXPECT_EQ(starts, 1);
    // The draw comes from the wheel's named stream of the seeded service.
    RandomStream replay = [&] {
      // A second service with the same seed and stream name yields the same numbers, so the
      // expected piece is drawn apart from the wheel.
      GameRandom g(seed);
      return g.Stream("wheel");
    }();
    EXPECT_EQ(chosen, PickerWheel::DrawPiece(wheel->wheelPieces, replay));

    float last = wheel->angle(), travelled = 0;
    bool clockwise = true;
    // At most 300 frames, so a wheel that does not stop fails the check after the loop and does
    // not hang the test.
    for (int frame = 0; frame < 60 * 5 && wheel->IsSpinning(); ++frame) {
      wheel->Spin();  // ignored while it turns
      h.Step();
      // The frame in which the wheel stops is not measured, so its travel is missing from the sum;
      // hence the 60 degrees of slack below.
      if (!wheel->IsSpinning()) break;
      // Clockwise means a falling angle, so the last angle minus the new one is the travel of this
      // frame.
      clockwise = clockwise && wheel->angle() <= last;
      travelled += last - wheel->angle();
      last = wheel->angle();
    }
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_TRUE(clockwise);
    EXPECT_GE(travelled, 5 * 360 - 60.0f);  // five whole turns, near the end of the last frame
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ended.Amount, wheel->wheelPieces[static_cast<size_t>(chosen)].Amount);
    EXPECT_NEAR(Mod360(wheel->angle()), chosen * 60.0f, 0.01f);
    EXPECT_EQ(wheel->PieceUnderPointer(), chosen);
    // Frames at rest must not report the end again.
    h.Frames(30);
    EXPECT_EQ(ends, 1);
  }
}

TEST_F(PickerWheelTest, SpinsToAGivenPieceFromAnyAngle) {
  PickerWheel* wheel = Load(SixPieces());
  ASSERT_TRUE(wheel);
  int ends = 0;
  wheel->onSpinEndEvent.AddListener([&](const WheelPiece&) { ++ends; });
  for (int target : {0, 3, 5, 2, 2}) {
    SCOPED_TRACE(target);
    // Starts away from a multiple of 60 and partly beyond a full turn: target 5 starts at 825
    // degrees.
    wheel->SetAngle(137.5f * static_cast<float>(target + 1));
    wheel->SpinTo(target);
    // Longer than the spinDuration of 4 set in Load, so the turn is over.
    h.Advance(4.5);
    EXPECT_EQ(wheel->PieceUnderPointer(), target);
    EXPECT_NEAR(Mod360(wheel->angle()), target * 60.0f, 0.01f);
  }
  EXPECT_EQ(ends, 5);
  h.log().Clear();
  // The indices run from 0 to 5; 6 is refused with a message in the log and starts no spin.
  wheel->SpinTo(6);
  EXPECT_FALSE(wheel->IsSpinning());
  EXPECT_TRUE(h.log().Contains("no piece 6"));
}

TEST_F(PickerWheelTest, DrawsSectorsIconsAndLabelsAt450x800) {
  PickerWheel* wheel = Load(SixPieces());
  ASSERT_TRUE(wheel);
  wheel->sectorColors = {{0.96f, 0.75f, 0.2f, 1}, {0.2f, 0.5f, 0.86f, 1}, {0.9f, 0.3f, 0.35f, 1}};
  // A pointer at the top, as the wheel screen has one.
  Object* pointer = Rect(&wheel->object(), "Pointer", {0.5f, 1}, {0.5f, 1}, {0, 20}, {90, 120});
  // With the pivot on its bottom edge the pointer stands above the wheel and stays clear of the
  // pixel sampled below.
  pointer->GetComponent<RectTransform>()->pivot = {0.5f, 0};
  pointer->AddComponent<Image>()->color = StyleColor(kivo::Color{0.15f, 0.15f, 0.15f, 1});

  OffscreenRenderer target(450, 800);
  ASSERT_TRUE(target.ok());
  auto still = target.Render(world());
  ASSERT_TRUE(still);
  // The wheel's centre is at canvas (720, 1480): pixel (225, 337). Piece 0's sector (the
  // first colour) is under the pointer, straight above the centre.
  auto at = [](const ImageData& img, int x, int y) {
    // Four bytes a pixel and rows from the top, so (x, y) starts at (y * width + x) * 4. Alpha is
    // left out.
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // 720 canvas units map to 225 pixels, a scale of 0.3125, so the radius of 600 units is 187.5
  // pixels and a point 150 above the centre is still on the wheel.
  auto top = at(*still, 225, 337 - 150);
  // The first sector colour in bytes: 0.96, 0.75 and 0.2 times 255 are about 245, 191 and 51.
  EXPECT_NEAR(top[0], 245, 12);
  EXPECT_NEAR(top[1], 191, 12);
  EXPECT_NEAR(top[2], 51, 12);
  EXPECT_TRUE(SavePng(*still, (ShotDir() / "picker_wheel_still.png").string()));

  GameRandom::Shared().Seed(3);
  wheel->Spin();
  // One second into a spin of four the wheel is still turning, so the picture has to differ from
  // the still one.
  h.Advance(1.0);
  auto turning = target.Render(world());
  ASSERT_TRUE(turning);
  EXPECT_TRUE(turning->rgba != still->rgba);
  EXPECT_TRUE(SavePng(*turning, (ShotDir() / "picker_wheel_spinning.png").string()));
}

}  // namespace
}  // namespace kivo::ui::test
