#ifndef PELKO_CLIENT_BASE_TESTING_SANITIZERS_H_
#define PELKO_CLIENT_BASE_TESTING_SANITIZERS_H_

namespace pelko {

// Whether this build runs under AddressSanitizer. Its allocator stands in
// for the global operator new and delete: it ends the process on an
// allocation past its limit instead of throwing std::bad_alloc, and a test's
// own replacement of operator delete is not called.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_TESTING_SANITIZERS_H_
