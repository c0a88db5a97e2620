#pragma once
// A few threads for work that must not stall frames (decoding and writing pictures). Jobs
// never touch the world or any component: they work on their own data and hand results back
// through state the main loop polls, or World::Post. Jobs left when the program ends are
// dropped.
#include <functional>

namespace kivo {

void RunOffMainLoop(std::function<void()> job);

// Called on the worker after each job, so that a main loop asleep until its next frame takes
// the job's result at once (the app passes its network client's Wake). Empty: nothing is
// called. Clearing it waits for a call under way.
void SetAfterEachJob(std::function<void()> wake);

}  // namespace kivo
