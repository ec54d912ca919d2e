#ifndef PELKO_INVALIDATIONS_TESTING_SCRIPTED_MESSAGING_SERVICE_H_
#define PELKO_INVALIDATIONS_TESTING_SCRIPTED_MESSAGING_SERVICE_H_

// The services at the far end of the push channel, played over the host's
// RecordingHttpClient: the messaging stream service (token, message stream,
// acknowledgements), the device check-in and registration services of the
// connection transport, its downstream connection, and the topic
// subscription service. A test names the exchange it answers, not the
// request's position:
//
//   ScriptedMessagingService service(host.http());
//   manager.Start(WtpAuthData(), ...);
//   service.GrantToken("token-1");
//   service.AcceptConnection();
//   service.Deliver("m1", "/topics/a", 41);
//   service.Reply(Exchange::kAck, 200);
//   EXPECT_THAT(service.Requests(),
//               ElementsAre("token", "connect token-1", "ack m1"));
//
// Like a prompt host, it first ends every exchange whose cancel flag is set
// (with CANCELLED) whenever it acts. It reads each request's body when it
// first looks at it, so answer through the service, which looks before it
// answers.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/common/http_method.h"
#include "client/common/request_context.h"
#include "client/common/testing/recording_http_client.h"
#include "invalidations/testing/wtp_test_host.h"

namespace pelko::invalidations {

class ScriptedMessagingService {
 public:
  enum class Exchange {
    kToken,         // the stream transport's token request
    kCheckin,       // the connection transport's device check-in
    kRegistration,  // its device registration, or deletion
    kConnect,       // either transport's long-lived connection
    kAck,           // either transport's acknowledgement
    kSubscribe,
    kUnsubscribe,
  };

  explicit ScriptedMessagingService(RecordingHttpClient& http) : http_(http) {}

  ScriptedMessagingService(const ScriptedMessagingService&) = delete;
  ScriptedMessagingService& operator=(const ScriptedMessagingService&) = delete;

  // Every request sent so far, in order: "token", "checkin",
  // "register <client id>", "unregister <client id>", "connect <token>" (the
  // connection transport's: "connect"), "ack <message id>" (the connection
  // transport's: "ack"), "subscribe <topic>", "unsubscribe <topic>", or the
  // URL of any other.
  const std::vector<std::string>& Requests() {
    Look();
    return descriptions_;
  }

  // The number of running exchanges of `exchange`.
  std::size_t Running(Exchange exchange) {
    Look();
    std::size_t running = 0;
    for (std::size_t index = 0; index < http_.size(); ++index) {
      if (IsRunning(index, exchange)) ++running;
    }
    return running;
  }

  // Answers the oldest running exchange of `exchange` with a whole response:
  // `http_code`, then `body` (when not empty), then a successful end.
  void Reply(Exchange exchange, int http_code, absl::string_view body = "") {
    http_.Reply(Oldest(exchange), http_code, body);
  }

  // Ends the oldest running exchange of `exchange` below HTTP.
  void Fail(Exchange exchange, haldo::ds::Status transport_status) {
    http_.Complete(Oldest(exchange), transport_status);
  }

  void GrantToken(absl::string_view token) {
    Reply(Exchange::kToken, 200,
          absl::StrCat(R"({"token": ")", token, R"("})"));
  }

  void GrantCredentials(absl::string_view client_id,
                        absl::string_view security_token,
                        absl::string_view version_info) {
    Reply(Exchange::kCheckin, 200,
          absl::StrCat(R"({"marlock_id": ")", client_id,
                       R"(", "security_token": ")", security_token,
                       R"(", "version_info": ")", version_info, R"("})"));
  }

  // Registers the device with `token`, or confirms its deletion.
  void GrantRegistration(absl::string_view token) {
    Reply(Exchange::kRegistration, 200, absl::StrCat("token=", token));
  }

  // The connection opens and stays open.
  void AcceptConnection() {
    http_.ReportResponseCode(Oldest(Exchange::kConnect), 200);
  }

  // One data message on the stream transport's open stream. The change-log
  // version that the channel reports is one past `version`.
  void Deliver(absl::string_view message_id, absl::string_view topic,
               std::int64_t version) {
    http_.ReportDataChunk(
        Oldest(Exchange::kConnect),
        DataRecord(message_id, topic,
                   absl::StrCat(R"({"version": ")", version, R"("})")));
  }

  // The stream service closes the stream in order; the channel reconnects.
  void Drain() {
    const std::size_t index = Oldest(Exchange::kConnect);
    http_.ReportDataChunk(index, DrainingRecord());
    http_.Complete(index, haldo::ds::SUCCESS);
  }

 private:
  // Ends cancelled exchanges and describes the requests not seen yet.
  void Look() {
    http_.CompleteCancelled();
    while (exchanges_.size() < http_.size()) {
      const std::size_t index = exchanges_.size();
      exchanges_.push_back(ExchangeOf(http_.request(index).context));
      descriptions_.push_back(Describe(index));
    }
  }

  static std::optional<Exchange> ExchangeOf(const RequestContext& context) {
    const absl::string_view url = context.url;
    if (absl::StrContains(url, "/kmq/connect/subscribe")) {
      return Exchange::kToken;
    }
    if (absl::EndsWith(url, "/checkin")) return Exchange::kCheckin;
    if (absl::EndsWith(url, "/register")) return Exchange::kRegistration;
    if (absl::StrContains(url, "/kmq/connect/bind") ||
        absl::StrContains(url, "/v1alpha1:connectDownstream")) {
      return Exchange::kConnect;
    }
    if (absl::StrContains(url, "/kmq/connect/ack") ||
        absl::StrContains(url, "/v1alpha1:ack")) {
      return Exchange::kAck;
    }
    if (absl::StrContains(url, "/v1/perusertopics/")) {
      return context.http_method == HttpMethod::POST ? Exchange::kSubscribe
                                                     : Exchange::kUnsubscribe;
    }
    return std::nullopt;
  }

  std::string Describe(std::size_t index) {
    const absl::string_view url = http_.request(index).context.url;
    if (!exchanges_[index].has_value()) return std::string(url);
    switch (*exchanges_[index]) {
      case Exchange::kToken:
        return "token";
      case Exchange::kCheckin:
        return "checkin";
      case Exchange::kRegistration: {
        const std::string body = http_.ReadBody(index);
        absl::string_view device = After(body, "&device=");
        device = device.substr(0, device.find('&'));
        return absl::StrCat(
            absl::StrContains(body, "&delete=1") ? "unregister " : "register ",
            device);
      }
      case Exchange::kConnect:
        if (!absl::StrContains(url, "token=")) return "connect";
        return absl::StrCat("connect ", After(url, "token="));
      case Exchange::kAck:
        if (!absl::StrContains(url, "/kmq/")) return "ack";
        return absl::StrCat("ack ",
                            Quoted(http_.ReadBody(index), "message_id"));
      case Exchange::kSubscribe:
        return absl::StrCat(
            "subscribe ", Quoted(http_.ReadBody(index), "'public_topic_name'"));
      case Exchange::kUnsubscribe: {
        const absl::string_view topic = After(url, "/rel/topics/");
        return absl::StrCat("unsubscribe ", topic.substr(0, topic.find('?')));
      }
    }
    return std::string(url);
  }

  bool IsRunning(std::size_t index, Exchange exchange) const {
    return exchanges_[index] == exchange &&
           !http_.request(index).completion.has_value();
  }

  // The index of the oldest running exchange of `exchange`; fails the test
  // when there is none.
  std::size_t Oldest(Exchange exchange) {
    Look();
    for (std::size_t index = 0; index < http_.size(); ++index) {
      if (IsRunning(index, exchange)) return index;
    }
    ADD_FAILURE() << "no running exchange of kind "
                  << static_cast<int>(exchange);
    return http_.size();  // out of range: the report throws
  }

  // The part of `text` after the first `marker`; empty without one.
  static absl::string_view After(absl::string_view text,
                                 absl::string_view marker) {
    const std::size_t at = text.find(marker);
    return at == absl::string_view::npos ? absl::string_view()
                                         : text.substr(at + marker.size());
  }

  // The text between the single quotes that follow `key: ` in `body`.
  static std::string Quoted(absl::string_view body, absl::string_view key) {
    absl::string_view value = After(body, absl::StrCat(key, ": '"));
    return std::string(value.substr(0, value.find('\'')));
  }

  RecordingHttpClient& http_;
  // Per request, in order; no exchange for a request of another service.
  std::vector<std::optional<Exchange>> exchanges_;
  std::vector<std::string> descriptions_;
};

}  // namespace pelko::invalidations

#endif  // PELKO_INVALIDATIONS_TESTING_SCRIPTED_MESSAGING_SERVICE_H_
