#pragma once
// BoundCallable: a method of a UI object (or any closure) that other code stores and calls like a plain
// function with ten 32-bit arguments and a 32-bit result. A callable declares how many arguments it takes and
// sees only those; the rest arrive as 0.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace tvl {

using CallArguments = std::array<std::int32_t, 10>;

// Arguments beyond this (512 bytes of 32-bit values) make a callable impossible.
inline constexpr int kMaxCallableArguments = 128;

class BoundCallable {
 public:
  using Body = std::function<std::int32_t(const CallArguments&)>;

  BoundCallable() = default;

  explicit operator bool() const { return closure_ != nullptr; }
  int argumentCount() const;
  // Calls the body with the first argumentCount() arguments; an empty callable answers 0. The closure stays
  // alive until the body returns, even when the body destroys or replaces this callable (and the object holding
  // it), so a stored callback is called in place, without a copy.
  std::int32_t invoke(const CallArguments& arguments) const;

  friend bool operator==(const BoundCallable& a, const BoundCallable& b) { return a.closure_ == b.closure_; }

 private:
  struct Closure;
  friend BoundCallable MakeBoundCallable(int argumentCount, Body body);
  friend const void* CallablePointer(const BoundCallable& callable);
  friend std::int32_t InvokeCallable(const void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t);

  std::shared_ptr<const Closure> closure_;
};

// Empty when the body is empty or argumentCount is outside 0..kMaxCallableArguments.
BoundCallable MakeBoundCallable(int argumentCount, BoundCallable::Body body);

// Binds object->method; every parameter takes one 32-bit argument. Empty for a null object.
template <typename Object, typename Result, typename... Parameters>
BoundCallable MakeBoundCallable(Object* object, Result (Object::*method)(Parameters...)) {
  static_assert(sizeof...(Parameters) <= std::tuple_size_v<CallArguments>, "a callable takes at most ten arguments");
  static_assert((std::is_convertible_v<std::int32_t, Parameters> && ...), "parameters must take 32-bit values");
  if (object == nullptr) return {};
  return MakeBoundCallable(static_cast<int>(sizeof...(Parameters)), [object, method](const CallArguments& args) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> std::int32_t {
      if constexpr (std::is_void_v<Result>) {
        (object->*method)(static_cast<Parameters>(args[I])...);
        return 0;
      } else {
        return static_cast<std::int32_t>((object->*method)(static_cast<Parameters>(args[I])...));
      }
    }(std::index_sequence_for<Parameters...>{});
  });
}

// A class's callable methods by number: entry k is method k + 3, because methods 1 and 2 are the lifecycle
// slots (destroy and copy), which cannot be bound.
template <typename Object>
using MethodSlot = std::int32_t (Object::*)(const CallArguments&);

// Empty for a null object, a method number outside the table, a missing slot or an impossible argument count.
template <typename Object>
BoundCallable MakeBoundCallable(Object* object, std::span<const MethodSlot<Object>> methods, int methodNumber,
                                int argumentCount) {
  constexpr int kFirstBindable = 3;
  if (object == nullptr || methodNumber < kFirstBindable) return {};
  auto index = static_cast<std::size_t>(methodNumber - kFirstBindable);
  if (index >= methods.size() || methods[index] == nullptr) return {};
  MethodSlot<Object> method = methods[index];
  return MakeBoundCallable(argumentCount,
                           [object, method](const CallArguments& args) { return (object->*method)(args); });
}

// The callable's address for code that keeps plain addresses; valid while any copy of the callable lives.
const void* CallablePointer(const BoundCallable& callable);

// Calls the callable at address with ten arguments. An address that names no living callable answers 0.
std::int32_t InvokeCallable(const void* address, std::int32_t a1 = 0, std::int32_t a2 = 0, std::int32_t a3 = 0,
                            std::int32_t a4 = 0, std::int32_t a5 = 0, std::int32_t a6 = 0, std::int32_t a7 = 0,
                            std::int32_t a8 = 0, std::int32_t a9 = 0, std::int32_t a10 = 0);

}  // namespace tvl
