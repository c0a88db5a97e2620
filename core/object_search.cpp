/*
 * Walks the object tree by name, parent before children and siblings in order, so with duplicate
 * names the first one met wins; null means no match.
 */
#include "core/object_search.h"

#include "engine/runtime/object.h"
#include "engine/runtime/world.h"

namespace kivo {

Object* FindChildByName(Object& root, std::string_view name) {
  if (root.name() == name) return &root;
  for (auto& child : root.children())
    if (Object* found = FindChildByName(*child, name)) return found;
  return nullptr;
}

Object* FindObjectByName(World& world, std::string_view name) {
  for (Object* root : world.AllRoots())
    if (Object* found = FindChildByName(*root, name)) return found;
  return nullptr;
}

}  // namespace kivo
