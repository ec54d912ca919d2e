#include "invalidations/kmq_connection_reply_redaction.h"

#include <cstddef>

#include "invalidations/secret_redaction.h"

namespace pelko::invalidations::internal {
namespace {

constexpr absl::string_view kTokenParameter = "token=";

// The value of the "token=" parameter whose name is at `name`: the rest of
// its line.
SecretSpan TokenParameterSecret(absl::string_view text, size_t name) {
  const size_t begin = name + kTokenParameter.size();
  const size_t end = text.find_first_of("\r\n", begin);
  return {begin, end == absl::string_view::npos ? text.size() : end};
}

}  // namespace

std::string RedactReplySecrets(absl::string_view reply) {
  return RedactAfterMarkers(RedactJsonMemberValues(reply, "security_token"),
                            kTokenParameter, TokenParameterSecret);
}

}  // namespace pelko::invalidations::internal
