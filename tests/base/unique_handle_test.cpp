#include "base/unique_handle.h"

#include <gtest/gtest.h>

#include <map>

namespace tvl {
namespace {

std::map<int, int> closes;

struct FakeTraits {
  using Handle = int;
  static constexpr int Invalid() { return -1; }
  static void Close(int handle) { ++closes[handle]; }
};
using FakeHandle = UniqueHandle<FakeTraits>;

TEST(UniqueHandle, ClosesEachHandleExactlyOnce) {
  closes.clear();
  {
    FakeHandle a(1);
    FakeHandle b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    FakeHandle c(2);
    c = std::move(b);  // closes 2, takes 1
    EXPECT_EQ(closes[2], 1);
    c.reset(3);  // closes 1
    EXPECT_EQ(closes[1], 1);
    *c.put() = 4;  // closes 3, then holds 4
    EXPECT_EQ(closes[3], 1);
    FakeHandle d(5);
    EXPECT_EQ(d.release(), 5);
  }
  EXPECT_EQ(closes, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

}  // namespace
}  // namespace tvl
