#pragma once
// How the last payment ended, kept across the reload of the screen that follows it, until the
// reloaded screen has shown its message once.
namespace kivo {

class TransactionStatus {
 public:
  enum class Status { NotAttempted = 0, Successful = 1, Failed = 2 };

  static inline Status CurrentStatus = Status::NotAttempted;

  static void SetSuccess() { CurrentStatus = Status::Successful; }
  static void SetFailure() { CurrentStatus = Status::Failed; }
  static void ResetStatus() { CurrentStatus = Status::NotAttempted; }
};

}  // namespace kivo
