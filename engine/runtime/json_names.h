#pragma once
// How JSON values are named in error messages ("expected a list, found a text").
#include <nlohmann/json_fwd.hpp>

namespace kivo {

const char* JsonTypeName(const nlohmann::json& j);

}  // namespace kivo
