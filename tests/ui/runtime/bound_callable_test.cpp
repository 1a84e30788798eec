#include "ui/runtime/bound_callable.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tvl {
namespace {

class Recorder {
 public:
  std::int32_t onEvent(int id, int code, int first, int second) {
    calls.push_back({id, code, first, second});
    return id + code + first + second;
  }
  std::int32_t twoArguments(const CallArguments& args) { return args[0] * 100 + args[1] + args[2] * 7; }
  std::int32_t sumAll(const CallArguments& args) {
    std::int32_t sum = 0;
    for (std::int32_t value : args) sum += value;
    return sum;
  }

  std::vector<std::array<int, 4>> calls;
};

TEST(BoundCallable, MemberBindingTakesItsArgumentsAndReturnsTheResult) {
  Recorder recorder;
  BoundCallable callable = MakeBoundCallable(&recorder, &Recorder::onEvent);
  ASSERT_TRUE(callable);
  EXPECT_EQ(callable.argumentCount(), 4);
  EXPECT_EQ(InvokeCallable(CallablePointer(callable), 1200, 34, 5, 6, 99, 99, 99, 99, 99, 99), 1245);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0], (std::array<int, 4>{1200, 34, 5, 6}));
}

TEST(BoundCallable, ArgumentsBeyondTheDeclaredCountArriveAsZero) {
  BoundCallable two = MakeBoundCallable(2, [](const CallArguments& args) {
    return args[0] * 100 + args[1] + args[2] + args[9];
  });
  EXPECT_EQ(InvokeCallable(CallablePointer(two), 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), 304);
  BoundCallable ten = MakeBoundCallable(10, [](const CallArguments& args) { return args[9]; });
  EXPECT_EQ(InvokeCallable(CallablePointer(ten), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), 10);
}

TEST(BoundCallable, ImpossibleCallablesAreEmptyAndAnswerZero) {
  auto body = [](const CallArguments&) { return 7; };
  EXPECT_TRUE(MakeBoundCallable(kMaxCallableArguments, body));
  EXPECT_FALSE(MakeBoundCallable(kMaxCallableArguments + 1, body));
  EXPECT_FALSE(MakeBoundCallable(-1, body));
  EXPECT_FALSE(MakeBoundCallable(1, BoundCallable::Body{}));
  EXPECT_FALSE(MakeBoundCallable(static_cast<Recorder*>(nullptr), &Recorder::onEvent));

  BoundCallable empty;
  EXPECT_EQ(empty.invoke({1, 2}), 0);
  EXPECT_EQ(CallablePointer(empty), nullptr);
  EXPECT_EQ(InvokeCallable(nullptr, 1), 0);
}

TEST(BoundCallable, MethodNumbersCountTheLifecycleSlots) {
  Recorder recorder;
  const std::array<MethodSlot<Recorder>, 3> methods = {&Recorder::twoArguments, nullptr, &Recorder::sumAll};
  std::span<const MethodSlot<Recorder>> table(methods);

  struct Row {
    int methodNumber;
    int argumentCount;
    bool made;
  };
  const Row rows[] = {{1, 2, false}, {2, 2, false}, {3, 2, true},   {4, 2, false},
                      {5, 10, true}, {6, 1, false}, {3, 129, false}, {0, 1, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.methodNumber);
    EXPECT_EQ(static_cast<bool>(MakeBoundCallable(&recorder, table, row.methodNumber, row.argumentCount)), row.made);
  }
  BoundCallable third = MakeBoundCallable(&recorder, table, 3, 2);
  EXPECT_EQ(third.invoke({5, 6, 7}), 506);
  BoundCallable fifth = MakeBoundCallable(&recorder, table, 5, 10);
  EXPECT_EQ(fifth.invoke({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 55);
}

TEST(BoundCallable, AnAddressOutlivingItsCallableIsRefused) {
  const void* address = nullptr;
  {
    BoundCallable callable = MakeBoundCallable(0, [](const CallArguments&) { return 1; });
    address = CallablePointer(callable);
    EXPECT_EQ(InvokeCallable(address), 1);
  }
  EXPECT_EQ(InvokeCallable(address), 0);
}

TEST(BoundCallable, ACallableMayDropTheLastCopyOfItselfWhileRunning) {
  auto holder = std::make_shared<BoundCallable>();
  std::weak_ptr<BoundCallable> weak = holder;
  *holder = MakeBoundCallable(1, [weak](const CallArguments& args) {
    if (auto self = weak.lock()) *self = BoundCallable();
    return args[0] + 1;
  });
  const void* address = CallablePointer(*holder);
  EXPECT_EQ(InvokeCallable(address, 41), 42);
  EXPECT_FALSE(*holder);
  EXPECT_EQ(InvokeCallable(address, 41), 0);
}

}  // namespace
}  // namespace tvl
