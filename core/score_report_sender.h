#pragma once
// Where a room's score report goes and how it is sent: PUT of the body, unchanged, to the
// score path followed by the room id (encoded as one path segment), with the report's key in
// "Idempotency-Key" so a repeat is answered without being applied twice.
//
//   Future<ApiReply> reply = ScoreReportSender::Send(roomId, body, key, token);
#include <string>
#include <string_view>

#include "core/api.h"

namespace kivo {

class ScoreReportSender {
 public:
  static std::string Address(std::string_view roomId);
  static Future<ApiReply> Send(std::string_view roomId, std::string body, std::string key,
                               std::string bearer);
  // WinManager's road: queues the report for the score loop (false when it cannot be kept).
  static bool SendScore(std::string_view roomId, std::string_view body);
};

}  // namespace kivo
