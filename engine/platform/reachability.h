#pragma once
// Whether the backend can be reached now. The desktop stand-in always says yes; a real check
// (the backend's host answering a HEAD request) fits behind the same interface.
namespace kivo {

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual bool IsReachable() = 0;
};

class AlwaysReachable : public Reachability {
 public:
  bool IsReachable() override { return true; }
};

}  // namespace kivo
