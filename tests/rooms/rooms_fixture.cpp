/*
 * Gives each test the same start: statics pointed at its own scripted server or cleared, and a
 * signed-in player in the store. TimerProduct::now is cleared again at the end, as it outlives the
 * fixture.
 */
#include "tests/rooms/rooms_fixture.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/store_keys.h"
#include "rooms/money_manager.h"
#include "rooms/timer_product.h"

namespace kivo::test {

RoomsTest::RoomsTest() {
  Constants::ip = server.BaseUrl();
  Api::isPutRunning = false;
  TimerProduct::now = nullptr;
  h.store().SetString(keys::kClientId, "c42");
  h.store().SetString(keys::kToken, "kv1_test");
  h.store().SetString(keys::kPhoto, "avatar.png");
}

RoomsTest::~RoomsTest() {
  TimerProduct::now = nullptr;
}

Object* RoomsTest::Layout(std::string_view json) {
  std::string error;
  Object* o = h.LoadLayout(json, &error);
  EXPECT_NE(o, nullptr) << error;
  return o;
}

}  // namespace kivo::test
