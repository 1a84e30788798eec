#include "ui/runtime/bound_callable.h"

#include <unordered_set>

namespace tvl {
namespace {

// Addresses handed out by CallablePointer stay checkable: a closure leaves this set when its last owner goes.
std::unordered_set<const void*>& LiveClosures() {
  static auto* live = new std::unordered_set<const void*>;
  return *live;
}

}  // namespace

struct BoundCallable::Closure : std::enable_shared_from_this<BoundCallable::Closure> {
  Closure(int count, Body function) : argumentCount(count), body(std::move(function)) {
    LiveClosures().insert(this);
  }
  ~Closure() { LiveClosures().erase(this); }
  Closure(const Closure&) = delete;
  Closure& operator=(const Closure&) = delete;

  int argumentCount;
  Body body;
};

int BoundCallable::argumentCount() const { return closure_ ? closure_->argumentCount : 0; }

std::int32_t BoundCallable::invoke(const CallArguments& arguments) const {
  if (!closure_) return 0;
  CallArguments used{};
  auto count = static_cast<std::size_t>(closure_->argumentCount);
  for (std::size_t i = 0; i < used.size() && i < count; ++i) used[i] = arguments[i];
  // Keep the closure alive even if the body drops the last other copy of it.
  std::shared_ptr<const Closure> keep = closure_;
  return keep->body(used);
}

BoundCallable MakeBoundCallable(int argumentCount, BoundCallable::Body body) {
  BoundCallable callable;
  if (!body || argumentCount < 0 || argumentCount > kMaxCallableArguments) return callable;
  callable.closure_ = std::make_shared<const BoundCallable::Closure>(argumentCount, std::move(body));
  return callable;
}

const void* CallablePointer(const BoundCallable& callable) { return callable.closure_.get(); }

std::int32_t InvokeCallable(const void* address, std::int32_t a1, std::int32_t a2, std::int32_t a3, std::int32_t a4,
                            std::int32_t a5, std::int32_t a6, std::int32_t a7, std::int32_t a8, std::int32_t a9,
                            std::int32_t a10) {
  if (address == nullptr || !LiveClosures().contains(address)) return 0;
  BoundCallable callable;
  callable.closure_ = static_cast<const BoundCallable::Closure*>(address)->shared_from_this();
  return callable.invoke({a1, a2, a3, a4, a5, a6, a7, a8, a9, a10});
}

}  // namespace tvl
