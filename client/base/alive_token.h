#ifndef PELKO_CLIENT_BASE_ALIVE_TOKEN_H_
#define PELKO_CLIENT_BASE_ALIVE_TOKEN_H_

#include <memory>
#include <utility>

namespace pelko {

// A weak view of an AliveToken that does not name its owner's type: all it
// tells is whether the owner still exists (`expired()` once it is gone).
using AliveWatch = std::weak_ptr<const void>;

// What an object keeps so that the work it hands out (closures, HTTP
// delegates, posted tasks) can tell whether it still exists: a host in a
// garbage-collected language drops objects in no fixed order, and reports
// events to the work afterwards. The token owns nothing; its weak copies
// expire when the object is destroyed. Declare it as the object's last
// member, so that they expire before anything else is torn down.
//
//   class Channel {
//     void Send() {
//       client_->Execute(request, alive_.Bind([](Channel& self, Status s) {
//         self.OnSent(s);
//       }));
//     }
//     const AliveToken<Channel> alive_{this};
//   };
//
// Single-threaded, like its owner: a copy tells only whether the owner was
// destroyed before the question, not that it lives through what follows. Work
// that calls out and then touches the owner again asks again.
template <typename T>
class AliveToken {
 public:
  explicit AliveToken(T* owner) : owner_(owner) {}
  AliveToken(const AliveToken&) = delete;
  AliveToken& operator=(const AliveToken&) = delete;

  AliveWatch watch() const { return token_; }

  // `function` applied to the owner, packaged for work that can outlive it:
  // once the owner is gone, calling the result does nothing. The call does
  // not hold the token, so the work can tell when the owner goes during it.
  template <typename Function>
  auto Bind(Function function) const {
    return [owner = owner_, alive = watch(),
            function = std::move(function)](auto&&... args) {
      if (!alive.expired()) {
        function(*owner, std::forward<decltype(args)>(args)...);
      }
    };
  }

 private:
  T* const owner_;
  const std::shared_ptr<const void> token_ = std::make_shared<char>();
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_ALIVE_TOKEN_H_
