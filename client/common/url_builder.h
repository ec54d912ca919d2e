#ifndef PELKO_CLIENT_COMMON_URL_BUILDER_H_
#define PELKO_CLIENT_COMMON_URL_BUILDER_H_

#include <string>

namespace pelko {

// Builds a request URL from a configured base: fixed paths, escaped path
// segments and escaped query parameters. Escaped bytes are written as "%"
// and two lowercase hexadecimal digits.
//
//   UrlBuilder builder(options.base_uri);
//   builder.AppendPath("v1/topics")
//       .AppendPathSegment(topic)
//       .AddQueryParameter("token", token);
//   context.url = builder.ReleaseUrl();
class UrlBuilder {
 public:
  // Starts from `url`; a "?" in it means that the query part has begun.
  explicit UrlBuilder(std::string url);
  UrlBuilder& operator=(std::string url);

  // Appends `path` unescaped, with exactly one "/" at the seam: a trailing
  // "/" of the URL and a leading "/" of `path` give one, and neither gives
  // an added one. An empty URL takes `path` as it is.
  UrlBuilder& AppendPath(const std::string& path);

  // Appends "/" (unless the URL is empty or ends with one) and `segment`,
  // escaping every byte but letters, digits and -._~!$&'()*+,;=:@.
  UrlBuilder& AppendPathSegment(const std::string& segment);

  // Starts a query parameter: "?" or "&" (nothing on an empty URL), then
  // `key` unescaped and "=". The value follows with AppendQueryValue.
  void AppendQueryKey(const char* key);

  // Appends `value`, escaping every byte but letters, digits and -._~.
  UrlBuilder& AppendQueryValue(const std::string& value);
  UrlBuilder& AppendQueryValue(const char* value);

  // "key=value" as one query parameter.
  UrlBuilder& AddQueryParameter(const char* key, const std::string& value);

  // Appends a ready-made query part unescaped, after "?" or "&" (nothing on
  // an empty URL). An empty `query` changes nothing.
  UrlBuilder& AppendQueryString(const std::string& query);

  const std::string& url() const { return url_; }

  // Moves the URL out, leaving the builder empty.
  std::string ReleaseUrl();

 private:
  // "?" before the first query parameter, "&" before the others; nothing on
  // an empty URL. Either way the query part has begun.
  void AppendQuerySeparator();

  std::string url_;
  bool has_query_;  // `url_` holds a "?"
};

// Percent-decodes `text`: "%" followed by two hexadecimal digits (either
// case) becomes the byte they encode. Every other byte is copied, a "%"
// without two such digits and "+" included.
std::string UrlUnescape(const std::string& text);

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_URL_BUILDER_H_
