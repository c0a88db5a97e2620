#pragma once
// The balance counters as the app core sees them: the wallet's counter component implements
// Counter, and the main screen and the wallet both refresh counters through Counters::Show.
#include <string_view>

#include "engine/runtime/component.h"

namespace kivo {

class World;

// One on-screen balance: the counters are the objects tagged "CoinsText" or "TicketsText".
class Counter : public Component {
 public:
  // Shows the current balance; a non-zero AMOUNT plays the gain or spending animation first.
  virtual void ShowBalance(int amount) = 0;
};

class Counters {
 public:
  static constexpr std::string_view kCoinsTag = "CoinsText";
  static constexpr std::string_view kTicketsTag = "TicketsText";

  // Every counter of WORLD carrying TAG shows its balance. Used by the main screen and by the
  // wallet alike, so every screen finds its counters the same way.
  static void Show(World& world, std::string_view tag, int amount);
  static void Show(std::string_view tag, int amount);
};

}  // namespace kivo
