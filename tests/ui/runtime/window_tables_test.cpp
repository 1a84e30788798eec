#include "ui/runtime/window_tables.h"

#include "ui/runtime/element_table.h"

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

TEST(WindowTables, ANotificationReachesTheHandlerOfTheElementsWindowWithItsArguments) {
  Element element;
  element.id = 4321;
  element.window = Window(0x10);
  ElementTable().push_back(element);
  CallArguments seen{};
  AddNotificationHandler(3, Window(0x20), MakeBoundCallable(4, [](const CallArguments&) { return -1; }));
  AddNotificationHandler(3, Window(0x10), MakeBoundCallable(4, [&seen](const CallArguments& arguments) {
    seen = arguments;
    return 77;
  }));

  EXPECT_EQ(RaiseWindowNotification(4321, 3, control_kind::kLabel, 0x00050006), 77);
  EXPECT_EQ(seen, (CallArguments{4321, 3, control_kind::kLabel, 0x00050006}));
  EXPECT_EQ(RaiseWindowNotification(4321, 2, control_kind::kLabel, 1), 0) << "no handler for the code";
  EXPECT_EQ(RaiseWindowNotification(5555, 3, control_kind::kLabel, 1), 0) << "no such element";
  WindowNotificationTable().clear();
  ElementTable().clear();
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
