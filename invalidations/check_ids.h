#ifndef PELKO_INVALIDATIONS_CHECK_IDS_H_
#define PELKO_INVALIDATIONS_CHECK_IDS_H_

// The fixed identifiers that failed internal checks (PELKO_SOFT_CHECK)
// report to the metrics delegate, one per check site, grouped by the code
// that runs the check. The comment of each is the condition it checks. Two
// checks of the same condition in different operations have different
// identifiers; the numbers are what the host's metrics receive, so they never
// change.

#include <cstdint>

namespace pelko::check_ids {

// The push-notification manager.
namespace push_notification_manager {

// Constructor.
// !options.wtp_authorized_entity.empty()
inline constexpr std::uint32_t kAuthorizedEntityGiven = 0x7E838D7B;
// !options.kmq_stream_base_uri.empty()
inline constexpr std::uint32_t kKmqStreamBaseUriGiven = 0x9E959BBB;
// options.exponential_backoff_start != absl::ZeroDuration()
inline constexpr std::uint32_t kBackoffStartNotZero = 0x58DAF398;
// options.exponential_backoff_limit != absl::ZeroDuration()
inline constexpr std::uint32_t kBackoffLimitNotZero = 0x8FE7DAE5;
// options.exponential_backoff_multiplier
inline constexpr std::uint32_t kBackoffMultiplierNotZero = 0x8BCAC493;

// Start.
// !on_connection_callback_
inline constexpr std::uint32_t kStartWithoutConnectionCallback = 0x8B78B3CD;
// !notification_callback_
inline constexpr std::uint32_t kStartWithoutNotificationCallback = 0xFF88E280;
// on_connection_callback
inline constexpr std::uint32_t kStartConnectionCallbackGiven = 0xDA763B6F;
// notification_callback
inline constexpr std::uint32_t kStartNotificationCallbackGiven = 0x96E17524;

// Restart.
// on_connection_callback_
inline constexpr std::uint32_t kRestartWithConnectionCallback = 0x5C2A87C2;
// notification_callback_
inline constexpr std::uint32_t kRestartWithNotificationCallback = 0x379178C3;

// The retry closure that OnInitialize creates.
// !wtp_.CanReuseAuthData(auth_data)
inline constexpr std::uint32_t kInitializeRetryAuthDataNotReusable = 0xDC752A77;

// SubscribeToMyHaldo.
// !access_token.empty()
inline constexpr std::uint32_t kSubscribeToMyHaldoAccessToken = 0xE6F941D2;
// !subscriber_token.empty()
inline constexpr std::uint32_t kSubscribeToMyHaldoSubscriberToken = 0x3E63406C;

// SubscribeToTeamHaldo.
// !access_token.empty()
inline constexpr std::uint32_t kSubscribeToTeamHaldoAccessToken = 0xA4B4B456;
// !subscriber_token.empty()
inline constexpr std::uint32_t kSubscribeToTeamHaldoSubscriberToken =
    0x4BF34E23;
// !team_haldo_id.empty()
inline constexpr std::uint32_t kSubscribeToTeamHaldoTeamId = 0x5B29CD9C;

// UnsubscribeFromTeamHaldo.
// !access_token.empty()
inline constexpr std::uint32_t kUnsubscribeFromTeamHaldoAccessToken =
    0x64A92120;
// !subscriber_token.empty()
inline constexpr std::uint32_t kUnsubscribeFromTeamHaldoSubscriberToken =
    0xFB176458;
// !team_haldo_id.empty()
inline constexpr std::uint32_t kUnsubscribeFromTeamHaldoTeamId = 0x336E5C04;

}  // namespace push_notification_manager

// The push-channel layer, WTP.
namespace wtp {

// Constructor.
// wtp_implementation_
inline constexpr std::uint32_t kImplementationCreated = 0x71E6C511;

// Initialize.
// state_ != State::kInitializing
inline constexpr std::uint32_t kInitializeNotInitializing = 0x343E781A;
// state_ != State::kDraining
inline constexpr std::uint32_t kInitializeNotDraining = 0x0C26596B;
// state_ != State::kPurgingAuthData
inline constexpr std::uint32_t kInitializeNotPurging = 0x3C5F5267;

// Connect.
// state_ != State::kInitializing
inline constexpr std::uint32_t kConnectNotInitializing = 0xCF10D848;
// state_ != State::kPurgingAuthData
inline constexpr std::uint32_t kConnectNotPurging = 0x73B8ADEC;

// Disconnect.
// state_ == State::kConnecting || state_ == State::kConnected ||
// state_ == State::kDisconnecting
inline constexpr std::uint32_t kDisconnectWhileConnection = 0x3FC7FC2B;
// false
inline constexpr std::uint32_t kDisconnectUnexpectedState = 0x557A2673;

// OnConnectError.
// !disconnect_callback_
inline constexpr std::uint32_t kOnConnectErrorWithoutDisconnectCallback =
    0x4AD5CB6C;
// state_ == State::kConnecting || state_ == State::kConnected ||
// state_ == State::kDisconnecting
inline constexpr std::uint32_t kOnConnectErrorWhileConnection = 0xC4A89B2B;

// OnConnectDrain.
// state_ == State::kConnected
inline constexpr std::uint32_t kOnConnectDrainWhileConnected = 0x382580F4;

// OnNotification.
// !message_id.empty()
inline constexpr std::uint32_t kOnNotificationMessageId = 0x9EBEAE0F;
// !data.empty()
inline constexpr std::uint32_t kOnNotificationData = 0x46B8AAF1;
// !topic.empty()
inline constexpr std::uint32_t kOnNotificationTopic = 0x170C4563;

// SubscribeInternal.
// type == SubscriptionType::SUBSCRIBE ||
// type == SubscriptionType::UNSUBSCRIBE
inline constexpr std::uint32_t kSubscribeInternalKnownType = 0xB4CF5F4F;

// PurgeAuthData.
// state_ != State::kInitializing
inline constexpr std::uint32_t kPurgeAuthDataNotInitializing = 0xE7919C65;
// state_ != State::kDraining
inline constexpr std::uint32_t kPurgeAuthDataNotDraining = 0xF50157C5;
// state_ != State::kPurgingAuthData
inline constexpr std::uint32_t kPurgeAuthDataNotPurging = 0x81EF8A8D;

}  // namespace wtp

// GetAndRecordStatusFromSparrineHttpCode, the status rule of push replies.
namespace sparrine_http_status {

// http_code > 0
inline constexpr std::uint32_t kHttpCodePositive = 0xF6F03174;

}  // namespace sparrine_http_status

// The KMQ connection transport.
namespace kmq_connection {

// Initialize.
// !CanReuseAuthData(partial_auth_data)
inline constexpr std::uint32_t kInitializeAuthDataNotReusable = 0xAD2198AF;
// Connect.
// CanReuseAuthData(auth_data)
inline constexpr std::uint32_t kConnectAuthDataReusable = 0x070754BC;
// Ack.
// CanReuseAuthData(auth_data)
inline constexpr std::uint32_t kAckAuthDataReusable = 0x505E66E8;

}  // namespace kmq_connection

// The KMQ stream transport.
namespace kmq_stream {

// Initialize.
// !CanReuseAuthData(partial_auth_data)
inline constexpr std::uint32_t kInitializeAuthDataNotReusable = 0x7FCABD72;
// Connect.
// CanReuseAuthData(auth_data)
inline constexpr std::uint32_t kConnectAuthDataReusable = 0x569D8493;
// Ack.
// CanReuseAuthData(auth_data)
inline constexpr std::uint32_t kAckAuthDataReusable = 0x92FA1C18;

// The stream's record reader, ReadValue.
// value_length_ > 0
inline constexpr std::uint32_t kReadValueLengthPositive = 0xB0E16925;

}  // namespace kmq_stream

}  // namespace pelko::check_ids

#endif  // PELKO_INVALIDATIONS_CHECK_IDS_H_
