/*
 * Grants each permission request at once through an already resolved future.
 */
#include "engine/platform/permissions.h"

namespace kivo {

Future<bool> DesktopPermissions::Request(std::string_view) {
  FutureSource<bool> answer;
  answer.Resolve(true);
  return answer.GetFuture();
}

}  // namespace kivo
