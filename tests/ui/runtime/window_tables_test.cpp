#include "ui/runtime/window_tables.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

WindowHandle Window(std::uintptr_t value) { return reinterpret_cast<WindowHandle>(value); }

TEST(WindowTables, TheFirstHandlerRegisteredForCodeAndWindowIsFound) {
  auto answering = [](int value) { return MakeBoundCallable(0, [value](const CallArguments&) { return value; }); };
  AddNotificationHandler(3, Window(0x10), answering(1));
  AddNotificationHandler(3, Window(0x20), answering(2));
  AddNotificationHandler(3, Window(0x10), answering(3));
  AddNotificationHandler(2, Window(0x10), answering(4));

  EXPECT_EQ(FindWindowHandler(3, Window(0x10)).invoke({}), 1);
  EXPECT_EQ(FindWindowHandler(3, Window(0x20)).invoke({}), 2);
  EXPECT_EQ(FindWindowHandler(2, Window(0x10)).invoke({}), 4);
  EXPECT_FALSE(FindWindowHandler(4, Window(0x10)));
  EXPECT_FALSE(FindWindowHandler(3, Window(0x30)));
  WindowNotificationTable().clear();
}

TEST(WindowTables, MinimisingMarksEveryEntryOfTheWindowAndReadsTheFirst) {
  EXPECT_EQ(IsMinimised(Window(0x10)), 0);
  AddMinimisedEntry(Window(0x10), 0);
  AddMinimisedEntry(Window(0x20), 0);
  AddMinimisedEntry(Window(0x10), 0);
  SetMinimised(Window(0x10), 1);
  EXPECT_EQ(IsMinimised(Window(0x10)), 1);
  EXPECT_EQ(IsMinimised(Window(0x20)), 0);
  EXPECT_EQ(MinimisedWindowTable()[2].minimised, 1);
  SetMinimised(Window(0x10), 0);
  EXPECT_EQ(IsMinimised(Window(0x10)), 0);
  SetMinimised(Window(0x30), 1);
  EXPECT_EQ(IsMinimised(Window(0x30)), 0);
  MinimisedWindowTable().clear();
}

}  // namespace
}  // namespace tvl
