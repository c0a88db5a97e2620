// One fixed physics step of a tower of a few hundred bodies: falling boxes and circles on
// static platforms, movers with gravity scale 0 crossing triggers, contacts delivered.
#include <benchmark/benchmark.h>

#include "engine/physics/collider2d.h"
#include "engine/physics/contact2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/world.h"

namespace kivo {

namespace {

std::string Name(const char* prefix, int64_t i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

class Counter : public Component {
  KIVO_COMPONENT(Counter)
 public:
  int64_t* contacts = nullptr;
  void OnTriggerEnter2D(const Contact2D&) override { ++*contacts; }
  void OnCollisionEnter2D(const Contact2D&) override { ++*contacts; }
};

struct Tower {
  explicit Tower(int64_t bodies) {
    world.time().SetClock(clock);
    for (int i = 0; i < 40; ++i) {
      Object* p = world.CreateObject(Name("Platform", i));
      p->SetPosition({static_cast<float>(i % 2 ? 3 : -3), static_cast<float>(i) * 2.5f});
      p->AddComponent<BoxCollider2D>()->size = {5, 0.4f};
      Object* t = world.CreateObject(Name("Coin", i));
      t->SetPosition({0, static_cast<float>(i) * 2.5f + 1});
      t->AddComponent<CircleCollider2D>()->isTrigger = true;
    }
    for (int64_t i = 0; i < bodies; ++i) {
      Object* o = world.CreateObject(Name("Body", i));
      o->SetPosition({static_cast<float>(i % 9) - 4, static_cast<float>(i / 9) * 1.3f + 2});
      auto* rb = o->AddComponent<Rigidbody2D>();
      if (i % 10 == 0) {
        rb->gravityScale = 0;  // a mover crossing the tower
        rb->SetVelocity({i % 20 ? 3.0f : -3.0f, 0});
      }
      if (i % 3 == 0)
        o->AddComponent<CapsuleCollider2D>();
      else if (i % 3 == 1)
        o->AddComponent<CircleCollider2D>()->radius = 0.3f;
      else
        o->AddComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
      o->AddComponent<Counter>()->contacts = &contacts;
    }
    // Let the heap settle, as a running level does.
    for (int i = 0; i < 100; ++i) Frame();
  }
  void Frame() {
    clock->Advance(world.time().fixedDeltaTime);
    world.Step();
  }
  World world;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  int64_t contacts = 0;
};

}  // namespace

// One frame of one 0.02 s step with state.range(0) bodies.
static void PhysicsStep(benchmark::State& state) {
  Tower t(state.range(0));
  for (auto _ : state) t.Frame();
  state.counters["contacts"] = static_cast<double>(t.contacts);
}
BENCHMARK(PhysicsStep)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace kivo

BENCHMARK_MAIN();
