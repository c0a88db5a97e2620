#pragma once
// One instance of a service per world (the tweener, the animator driver), made on first use
// and stepped by a frame hook. The hook owns the service, so it goes when its world goes.
#include <memory>
#include <utility>
#include <vector>

#include "engine/runtime/world.h"

namespace kivo::anim {

template <class T>
T& ServiceOf(World& world, FramePhase phase) {
  // Main loop only, like the worlds themselves.
  static std::vector<std::pair<World*, std::weak_ptr<T>>> services;
  std::erase_if(services, [](auto& e) { return e.second.expired(); });
  for (auto& [w, s] : services)
    if (w == &world) return *s.lock();
  auto service = std::make_shared<T>(world);
  services.emplace_back(&world, service);
  world.AddFrameHook(phase, [service] { service->Step(); });
  return *service;
}

}  // namespace kivo::anim
