#ifndef PELKO_CLIENT_BASE_FUNCTION_INVOKER_H_
#define PELKO_CLIENT_BASE_FUNCTION_INVOKER_H_

// Closures with bound arguments, shared rather than copied.
//
// A posted task is one heap block: the invoker, with the values bound to it
// and its reference count (make_shared). The std::function that carries it
// holds only a shared pointer to that block, so copying a posted closure
// copies a pointer and never the bound values.
//
//   std::function<void()> task =
//       MakeFunctionInvoker(&Report, std::string("done"), 7);
//   task();  // Report("done", 7)

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace pelko::internal {

template <typename Signature>
class FunctionInvoker;

template <typename Result, typename... Args>
class FunctionInvoker<Result(Args...)> {
 public:
  virtual ~FunctionInvoker() = default;
  virtual Result operator()(Args... args) = 0;
};

// Calls `function` with the bound values followed by the call's own
// arguments. The bound values are passed as constant lvalues: a parameter
// taken by value gets a fresh copy on every call, so a call never consumes
// them and the invoker can be called any number of times.
template <typename Signature, typename FunctionPointer, typename... Bound>
class FunctionInvokerImpl;

template <typename Result, typename... Args, typename FunctionPointer,
          typename... Bound>
class FunctionInvokerImpl<Result(Args...), FunctionPointer, Bound...> final
    : public FunctionInvoker<Result(Args...)> {
 public:
  explicit FunctionInvokerImpl(FunctionPointer function, Bound... bound)
      : function_(function), bound_(std::move(bound)...) {}

  Result operator()(Args... args) override {
    return std::apply(
        [&](const Bound&... bound) -> Result {
          return function_(bound..., std::forward<Args>(args)...);
        },
        bound_);
  }

 private:
  const FunctionPointer function_;
  const std::tuple<Bound...> bound_;
};

// The same for a member function of the object behind `object`, a raw
// pointer or a std::shared_ptr (which then keeps the object alive).
template <typename Signature, typename Method, typename ObjectPointer,
          typename... Bound>
class MethodInvokerImpl;

template <typename Result, typename... Args, typename Method,
          typename ObjectPointer, typename... Bound>
class MethodInvokerImpl<Result(Args...), Method, ObjectPointer, Bound...> final
    : public FunctionInvoker<Result(Args...)> {
 public:
  MethodInvokerImpl(Method method, ObjectPointer object, Bound... bound)
      : method_(method),
        object_(std::move(object)),
        bound_(std::move(bound)...) {}

  Result operator()(Args... args) override {
    return std::apply(
        [&](const Bound&... bound) -> Result {
          return std::invoke(method_, *object_, bound...,
                             std::forward<Args>(args)...);
        },
        bound_);
  }

 private:
  const Method method_;
  const ObjectPointer object_;
  const std::tuple<Bound...> bound_;
};

// A callable sharing one invoker; every copy calls the same invoker.
// Convertible to std::function<Signature>, which then stores it inline.
template <typename Signature>
class Function;

template <typename Result, typename... Args>
class Function<Result(Args...)> {
 public:
  explicit Function(std::shared_ptr<FunctionInvoker<Result(Args...)>> invoker)
      : invoker_(std::move(invoker)) {}

  Result operator()(Args... args) const {
    return (*invoker_)(std::forward<Args>(args)...);
  }

 private:
  std::shared_ptr<FunctionInvoker<Result(Args...)>> invoker_;
};

}  // namespace pelko::internal

#if defined(__GLIBCXX__)
namespace std {

// A posted task is meant to cost exactly one allocation (see the top of this
// file), so the std::function that carries a Function must hold it inline.
// libstdc++ does so only for targets it may relocate bitwise, which it judges
// by the internal trait below (trivial copyability, by default); a Function,
// one shared pointer, is relocatable bitwise but not trivially copyable.
// Without this every post would cost a second allocation for the pointer
// alone.
//
// The trait is the library's internal, not a customisation point: a new
// toolchain may rename or ignore it, and nothing would fail to compile. The
// allocation count of a post in function_invoker_test.cc catches that. It
// comes before the first conversion to std::function below, which clang
// instantiates where it is written.
template <typename Signature>
struct __is_location_invariant<::pelko::internal::Function<Signature>>
    : true_type {};

}  // namespace std
#endif

namespace pelko::internal {

// A closure calling `function(bound...)`, in one allocation.
template <typename FunctionPointer, typename... Bound>
std::function<void()> MakeFunctionInvoker(FunctionPointer function,
                                          Bound&&... bound) {
  using Invoker =
      FunctionInvokerImpl<void(), FunctionPointer, std::decay_t<Bound>...>;
  return Function<void()>(
      std::make_shared<Invoker>(function, std::forward<Bound>(bound)...));
}

// A closure calling `((*object).*method)(bound...)`, in one allocation.
template <typename Method, typename ObjectPointer, typename... Bound>
std::function<void()> MakeMethodInvoker(Method method, ObjectPointer object,
                                        Bound&&... bound) {
  using Invoker =
      MethodInvokerImpl<void(), Method, ObjectPointer, std::decay_t<Bound>...>;
  return Function<void()>(std::make_shared<Invoker>(
      method, std::move(object), std::forward<Bound>(bound)...));
}

}  // namespace pelko::internal

#endif  // PELKO_CLIENT_BASE_FUNCTION_INVOKER_H_
