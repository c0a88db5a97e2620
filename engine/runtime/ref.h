#pragma once
// Liveness-checked references. Objects and components carry a life token; a Ref keeps a weak
// view of it, so code that resumes after a wait finds a destroyed target as null instead of
// a dangling pointer.
#include <memory>
#include <string>

namespace kivo {

struct LifeToken {};

class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  std::weak_ptr<LifeToken> Token() const { return token_; }

 private:
  std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }

  void Reset(T* target) {
    ptr_ = target;
    token_ = target ? target->Life().Token() : std::weak_ptr<LifeToken>();
  }
  T* Get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const T* other) const { return Get() == other; }

  // The layout text this reference was bound from ("@Canvas/Header/CoinsText#Label").
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
  std::string path_;
};

}  // namespace kivo
