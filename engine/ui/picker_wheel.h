#pragma once
// A prize wheel: an ordered list of pieces drawn as sectors clockwise from the pointer, each
// with its colour, its icon and its label; Spin() draws a piece at random in proportion to
// its chance, turns the wheel a few whole turns and eases it to a stop with that piece's
// sector under the pointer, then raises the end event with the piece.
//
//   { "type": "PickerWheel", "spinDuration": 6, "spinTurns": 5,
//     "wheelPieces": [ { "Icon": "sprites/coin.png", "Label": "50", "myRewardType": "coin",
//                        "Amount": 50, "Chance": 3 }, ... ],
//     "onSpinEndEvent": [ { "target": "@Canvas/Wheel#Demo", "op": "..." } ] }
//
// The draw takes a number in [0, sum of chances) from the seeded random service's stream
// `randomStream` and the first piece whose running sum of chances exceeds it, so a piece of
// chance 0 is never drawn. A layout with no pieces, a negative chance or only chances of 0
// is refused. The wheel turns its own drawing, not its object: children (a pointer, a hub)
// stay where the layout puts them.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/event.h"
#include "engine/ui/graphic.h"

namespace kivo {
class RandomStream;
}

namespace kivo::ui {

// What a piece gives; the wheel only carries it to the end event's handler.
enum class RewardTypes { coin = 0, ticket = 1, prize = 2 };
KIVO_ENUM_NAMES(RewardTypes, coin, ticket, prize)

struct WheelPiece {
  SpriteRef Icon;
  std::string Label;
  RewardTypes myRewardType = RewardTypes::coin;
  int Amount = 0;
  float Chance = 1;

  template <class V>
  void Fields(V& v) {
    v.Field("Icon", Icon);
    v.Field("Label", Label);
    v.Field("myRewardType", myRewardType);
    v.Field("Amount", Amount);
    v.Field("Chance", Chance);
  }
};

class PickerWheel : public Graphic {
  KIVO_COMPONENT(PickerWheel)
 public:
  PickerWheel();
  ~PickerWheel() override;

  std::vector<WheelPiece> wheelPieces;
  // The pieces come from code (SetPieces, from a data file): the layout may leave them out.
  bool piecesFromCode = false;
  float spinDuration = 6;  // seconds of game time from start to stop
  int spinTurns = 5;       // whole turns before the last, partial one
  // Where the pointer stands, degrees counter-clockwise from the right (90: the top).
  float pointerAngle = 90;
  std::string randomStream = "wheel";
  // Sector colours, repeated around the wheel; the rim and the lines between sectors.
  std::vector<kivo::Color> sectorColors{{0.98f, 0.76f, 0.18f, 1}, {0.16f, 0.55f, 0.85f, 1}};
  kivo::Color edgeColor{1, 1, 1, 1};
  float edgeWidth = 6;  // canvas units
  // Icons and labels: distance from the centre as a share of the radius, icon size in
  // canvas units, label font size (shrunk to fit its sector) and colour.
  float iconRadius = 0.7f;
  float iconSize = 110;
  float labelRadius = 0.45f;
  float labelFontSize = 56;
  kivo::Color labelColor{1, 1, 1, 1};
  std::string labelFont = "DejaVuSans-Bold";
  Event<> onSpinStartEvent;
  Event<const WheelPiece&> onSpinEndEvent;

  template <class V>
  void Fields(V& v) {
    v.Field("wheelPieces", wheelPieces);
    v.Field("piecesFromCode", piecesFromCode);
    v.Field("spinDuration", spinDuration);
    v.Field("spinTurns", spinTurns);
    v.Field("pointerAngle", pointerAngle);
    v.Field("randomStream", randomStream);
    v.Field("sectorColors", sectorColors);
    v.Field("edgeColor", edgeColor);
    v.Field("edgeWidth", edgeWidth);
    v.Field("iconRadius", iconRadius);
    v.Field("iconSize", iconSize);
    v.Field("labelRadius", labelRadius);
    v.Field("labelFontSize", labelFontSize);
    v.Field("labelColor", labelColor);
    v.Field("labelFont", labelFont);
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
    v.Field("onSpinStartEvent", onSpinStartEvent);
    v.Field("onSpinEndEvent", onSpinEndEvent);
    v.Op("Spin", &PickerWheel::Spin);
    v.Op("SpinTo", &PickerWheel::SpinTo);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void Update() override;

  // Draws a piece and spins to it; nothing while a spin runs or when the pieces are unusable
  // (logged).
  void Spin();
  // Spins to the piece at index, for a result already known; nothing while a spin runs or
  // for an index outside the pieces (logged).
  void SpinTo(int index);
  bool IsSpinning() const { return spinning_; }
  // Pieces from code (a data file read at run time), checked as a layout's are: false, the
  // pieces unchanged and a log line when CheckPieces refuses them or a spin runs.
  bool SetPieces(std::vector<WheelPiece> pieces);
  // The wheel's turn in degrees, counter-clockwise; 0 puts piece 0 under the pointer.
  float angle() const { return angle_; }
  void SetAngle(float degrees) { angle_ = degrees; }
  // The piece under the pointer at the wheel's present angle.
  int PieceUnderPointer() const;
  // The piece of the spin that runs or ran last; -1 before the first.
  int chosenIndex() const { return chosen_; }

  // Why these pieces cannot make a wheel, or empty when they can.
  static std::string CheckPieces(const std::vector<WheelPiece>& pieces);
  // The first piece whose running sum of chances exceeds draw (a number in [0, sum)); a draw
  // at or beyond the sum takes the last piece of non-zero chance. -1 when no chance is
  // positive.
  static int PickByDraw(const std::vector<WheelPiece>& pieces, double draw);
  // A weighted draw from the stream; -1 for pieces that CheckPieces refuses.
  static int DrawPiece(const std::vector<WheelPiece>& pieces, RandomStream& random);

 protected:
  void DrawGraphic(DrawList& list) override;

 private:
  struct Face;
  void BuildFace(int size);
  std::unique_ptr<Face> face_;
  float angle_ = 0;
  float startAngle_ = 0;
  float targetAngle_ = 0;
  float elapsed_ = 0;
  bool spinning_ = false;
  int chosen_ = -1;
};

}  // namespace kivo::ui
