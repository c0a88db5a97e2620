#pragma once
// Finding screen objects by name, for the few objects the product looks up by their name
// rather than through a reference of the layout.
#include <string_view>

namespace kivo {

class Object;
class World;

// The first object named NAME under ROOT (ROOT included), depth first; inactive ones too.
Object* FindChildByName(Object& root, std::string_view name);
// The first object named NAME on the screen or among the objects that outlive it.
Object* FindObjectByName(World& world, std::string_view name);

}  // namespace kivo
