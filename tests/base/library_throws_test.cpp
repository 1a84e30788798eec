// The throw helpers every shipped program links (base/library_throws_win.cpp), linked here the same way.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

namespace tvl {
namespace {

struct FailedCheck {
  const char* name;
  std::function<void()> fail;
};

TEST(LibraryThrows, FailedChecksReachACatchAllWithTheirText) {
  const FailedCheck rows[] = {
      {"position past the end", [] { (void)std::string("ab").substr(5); }},
      {"size past max_size", [] { std::vector<std::uint32_t>().reserve(std::vector<std::uint32_t>().max_size() + 1); }},
      {"string past max_size", [] { std::string().append(std::string().max_size() + 1, 'x'); }},
  };
  for (const FailedCheck& row : rows) {
    SCOPED_TRACE(row.name);
    bool caught = false;
    try {
      row.fail();
    } catch (const std::exception& error) {
      caught = true;
      const std::string text = error.what();
      EXPECT_FALSE(text.empty());
      // The runtime's own helper would have put the position into the text; ours keeps the check's format.
      EXPECT_EQ(text.find("which is 5)"), std::string::npos) << text;
    }
    EXPECT_TRUE(caught);
  }
}

TEST(LibraryThrows, AllocationFailuresKeepTheirClasses) {
  std::allocator<std::uint32_t> allocator;
  const std::size_t tooManyBytes = SIZE_MAX / sizeof(std::uint32_t) + 1;
  const std::size_t pastMaxSize = PTRDIFF_MAX / sizeof(std::uint32_t) + 1;
  try {
    (void)allocator.allocate(tooManyBytes);
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::bad_alloc& error) {
    EXPECT_EQ(typeid(error), typeid(std::bad_array_new_length));
  }
  try {
    (void)allocator.allocate(pastMaxSize);
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::bad_alloc& error) {
    EXPECT_EQ(typeid(error), typeid(std::bad_alloc));
  }
}

}  // namespace
}  // namespace tvl
