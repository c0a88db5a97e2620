#pragma once
// The fetch-and-fill step of a room list that comes whole (the games, the current rooms, the
// endless rooms): the answer read as records replaces the catalogue's list, an answer that
// cannot be read leaves it as it was, and the builder runs in either case; no answer at all
// is a log line and the unreachable step, which lets an empty list say so instead of leaving
// a blank page.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/api.h"
#include "engine/runtime/log.h"
#include "engine/runtime/task.h"

namespace kivo {

template <class Record>
struct WholeListStep {
  std::function<std::optional<std::vector<Record>>(std::string_view)> parse;
  // Takes the records into the catalogue; absent when there is no catalogue.
  std::function<void(std::vector<Record>)> fill;
  std::function<void()> spawn;
  // Runs when no answer came; absent: nothing happens.
  std::function<void()> unreachable;
};

// Runs on the filler that asked, so the steps may use it.
template <class Record>
Task<> FetchWholeList(ApiAnswer request, WholeListStep<Record> step) {
  ApiText answer = co_await request;
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    if (step.unreachable) step.unreachable();
    co_return;
  }
  if (step.fill)
    if (auto records = step.parse(*answer)) step.fill(std::move(*records));
  if (step.spawn) step.spawn();
}

}  // namespace kivo
