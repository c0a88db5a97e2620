/*
 * Builds the score address of a room, and either sends a report there with the caller's key and
 * bearer or leaves it in the queue.
 */
#include "core/score_report_sender.h"

#include "core/constants.h"
#include "core/offline_queues.h"

namespace kivo {

std::string ScoreReportSender::Address(std::string_view roomId) {
  return Constants::ip + Constants::saveProgressUrlBrainko + Api::PathSegment(roomId);
}

Future<ApiReply> ScoreReportSender::Send(std::string_view roomId, std::string body, std::string key,
                                         std::string bearer) {
  return Api::SendWithHeaders("PUT", Address(roomId), std::move(body), std::move(bearer),
                              {{"Idempotency-Key", std::move(key)}});
}

bool ScoreReportSender::SendScore(std::string_view roomId, std::string_view body) {
  // True tells that the queue took the report, not that the backend has it.
  return ScoreQueue::Append(roomId, body);
}

}  // namespace kivo
