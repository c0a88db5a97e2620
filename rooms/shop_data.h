#pragma once
// The shop's packs: the ticket-to-coin conversion packs and the coin packs sold through the
// payment gateway. They come from the designer's data files (assets/data/conversion_packs.json
// and coin_packs.json), which kivo-server reads too, so the client never offers a pack the
// backend would refuse. A pack that cannot be offered is left out with a log line that says why;
// the rest of the shop stays open.
//
//   std::vector<std::string> refused;
//   ShopData data = ShopData::Load(world().assetsDir(), refused);
//   for (const ShopButtons& pack : data.myShopButtons) ...
#include <string>
#include <string_view>
#include <vector>

#include "rooms/participation_method.h"

namespace kivo {

// One conversion pack: amountBeforeConversion tickets for amountAfterConversion coins.
struct ShopButtons {
  std::string imgAfterConversion;  // picture of what is received; empty: the item's own
  int amountAfterConversion = 0;
  std::string imgBeforeConversion;  // picture of what is paid; empty: the item's own
  int amountBeforeConversion = 0;
  ParticipationMethod MoneyType = ParticipationMethod::none;

  template <class V>
  void Fields(V& v) {
    v.Field("imgAfterConversion", imgAfterConversion);
    v.Field("amountAfterConversion", amountAfterConversion);
    v.Field("imgBeforeConversion", imgBeforeConversion);
    v.Field("amountBeforeConversion", amountBeforeConversion);
    v.Field("MoneyType", MoneyType);
  }
};

// One coin pack: amountToGet coins for costEnMillimes thousandths of a dinar.
struct CoinPack {
  int costEnMillimes = 0;
  int amountToGet = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("costEnMillimes", costEnMillimes);
    v.Field("amountToGet", amountToGet);
  }
};

struct ShopData {
  static constexpr std::string_view kConversionPacksFile = "data/conversion_packs.json";
  static constexpr std::string_view kCoinPacksFile = "data/coin_packs.json";

  std::vector<ShopButtons> myShopButtons;
  std::vector<CoinPack> coinPacks;

  // Both files under ASSETSDIR. REFUSED gets one line for each pack or file left out.
  static ShopData Load(const std::string& assetsDir, std::vector<std::string>& refused);
  // The same from the two files' texts.
  static ShopData Parse(std::string_view conversionPacks, std::string_view coinPacks,
                        std::vector<std::string>& refused);
};

}  // namespace kivo
