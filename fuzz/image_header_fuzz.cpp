// The picture decoder's header checks and the decode they guard, with small caps so each run
// stays fast: a header is read or refused, a decode never goes past the size its header
// declares or past the budget it reserved.
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/image_codec.h"
#include "engine/runtime/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kivo::log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  kivo::DecodeLimits limits;
  limits.maxWidth = 512;
  limits.maxHeight = 512;
  limits.budgetBytes = size_t{8} << 20;
  std::string error;
  auto header = kivo::ReadImageHeader(bytes, &error);
  if (!header) {
    if (error.empty()) __builtin_trap();
    if (kivo::DecodeImage(bytes, limits, &error)) __builtin_trap();  // no header, no picture
    return 0;
  }
  if (!kivo::DecodeCost(*header, size, limits, &error)) return 0;
  auto image = kivo::DecodeImage(bytes, limits, &error);
  if (image) {
    if (image->width != header->width || image->height != header->height ||
        image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4)
      __builtin_trap();
  }
  if (kivo::DecodeBudgetNow().inUse != 0) __builtin_trap();
  return 0;
}
