#pragma once
// The hook for a screen that answers the back key itself: a game's screen implements it on one
// of its components (Back opens the game's quit confirmation), and BackKeyRouter finds it by
// type before the platform's own pages and panels.
namespace kivo {

class BackKeyTarget {
 public:
  virtual ~BackKeyTarget() = default;
  // One press of the back key; true when this screen used it.
  virtual bool OnBackKey() = 0;
};

}  // namespace kivo
