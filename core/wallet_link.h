#pragma once
// The wallet as the app core sees it: the connection manager replays the coin journal and
// hands each answer to the wallet, which takes its balances. The wallet implements it.
#include <string>

#include "engine/runtime/component.h"

namespace kivo {

class JournalWallet : public Component {
 public:
  // ANSWER is the backend's reply to one journal entry (a client record with the balances).
  virtual void TakeJournalAnswer(const std::string& answer) = 0;
};

}  // namespace kivo
