/*
 * Turns the texts of two JSON files into the packs the shop may offer, refusing one pack at a time
 * so that a bad entry does not cost the others. Load reads the files and hands their texts to
 * Parse, which decodes each through ReadPacks and then checks the packs in file order. Load,
 * ReadPacks and Parse add their complaints to the same list, owned by the caller, and Load logs it
 * at the end. Parse opens no file itself, so it also works on texts from elsewhere.
 */
#include "rooms/shop_data.h"

#include <fstream>
#include <sstream>

#include "engine/json/record.h"
#include "engine/runtime/log.h"

namespace kivo {

namespace {

// Root object of either file; being a template, it lets one shape decode both kinds of pack.
template <class Pack>
struct PackFile {
  std::vector<Pack> packs;
  template <class V>
  void Fields(V& v) {
    v.Field("packs", packs);
  }
};

// Upper bounds the backend's tables hold too.
constexpr int kMaxAmount = 100000000;
constexpr int kMaxMillimes = 10000000;

// The upper bound itself passes: with kMaxMillimes, 1 and 10000000 are accepted, 0 and 10000001
// are not.
bool InRange(int value, int max) {
  return value > 0 && value <= max;
}

template <class Pack>
std::vector<Pack> ReadPacks(std::string_view text, std::string_view file,
                            std::vector<std::string>& refused) {
  // A decoding error costs the whole file, not one pack: the list comes back empty and the other
  // file is unaffected.
  auto read = FromJson<PackFile<Pack>>(text, ReadOptions::Strict());
  if (!read) {
    refused.push_back(std::string(file) + ": " + read.error);
    return {};
  }
  return std::move(read.value->packs);
}

std::string Slurp(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

ShopData ShopData::Parse(std::string_view conversionPacks, std::string_view coinPacks,
                         std::vector<std::string>& refused) {
  ShopData data;
  int index = 0;
  for (ShopButtons& pack : ReadPacks<ShopButtons>(conversionPacks, kConversionPacksFile, refused)) {
    // Counts from 0 and includes refused packs, so the number is the pack's position in the file's
    // array.
    std::string name = "conversion pack " + std::to_string(index++);
    if (!InRange(pack.amountBeforeConversion, kMaxAmount) ||
        !InRange(pack.amountAfterConversion, kMaxAmount)) {
      refused.push_back(name + ": both amounts must be positive");
    } else if (pack.MoneyType != ParticipationMethod::KivoCoins) {
      // The backend converts tickets into coins only; a pack of another kind would be charged
      // in tickets while showing another gain.
      refused.push_back(name + ": only ticket-to-coin packs (MoneyType KivoCoins) can be offered");
    } else {
      data.myShopButtons.push_back(std::move(pack));
    }
  }
  index = 0;
  for (const CoinPack& pack : ReadPacks<CoinPack>(coinPacks, kCoinPacksFile, refused)) {
    std::string name = "coin pack " + std::to_string(index++);
    bool samePrice = false;
    // Only accepted packs are compared: of two packs priced 500 the first stays, but one refused
    // for its amount does not block a later pack at that price.
    for (const CoinPack& other : data.coinPacks)
      samePrice = samePrice || other.costEnMillimes == pack.costEnMillimes;
    if (!InRange(pack.costEnMillimes, kMaxMillimes) || !InRange(pack.amountToGet, kMaxAmount))
      refused.push_back(name + ": costEnMillimes and amountToGet must be positive");
    else if (samePrice)
      // A payment names only its price, so one price must mean one pack.
      refused.push_back(name + ": another pack has the same price");
    else
      data.coinPacks.push_back(pack);
  }
  return data;
}

ShopData ShopData::Load(const std::string& assetsDir, std::vector<std::string>& refused) {
  bool conversionsRead = false, coinsRead = false;
  std::string conversions =
      Slurp(assetsDir + "/" + std::string(kConversionPacksFile), conversionsRead);
  std::string coins = Slurp(assetsDir + "/" + std::string(kCoinPacksFile), coinsRead);
  if (!conversionsRead) refused.push_back(std::string(kConversionPacksFile) + ": cannot be read");
  if (!coinsRead) refused.push_back(std::string(kCoinPacksFile) + ": cannot be read");
  // An unopened file becomes an empty list, so Parse does not add a decoding error to the line
  // already recorded for it.
  ShopData data = Parse(conversionsRead ? conversions : R"({"packs": []})",
                        coinsRead ? coins : R"({"packs": []})", refused);
  for (const std::string& line : refused) log::Warning("Shop pack left out: " + line);
  return data;
}

}  // namespace kivo
