/*
 * Tests keyboard focus over an element table. The cases cover the Tab list built for a window,
 * stepping through that list with wraparound, and which element Enter, Space, the focus mark and
 * the native focus resolve to. Each test starts from the scene SetUp builds through add, which
 * appends rows in creation order. Some tests then hide rows through setShown to see them drop out.
 */
#include "ui/window/focus_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tvl {
namespace {

// A window with one page's worth of keyboard elements, created out of their focus order, beside the ones Tab
// must pass by: hidden, inside a hidden panel, disabled, of another window, and without a focus order.
class FocusOrderScene : public testing::Test {
 protected:
  void SetUp() override {
    // Elements get order values 1, 2, 5, 9, 3, 4 in creation order, so the expected Tab list 1, 2,
    // 3, 4, 5, 9 can only come from sorting by that value. The root and caption carry an empty
    // KeyboardAccess, so Tab passes them by.
    root = add(0, {});
    // The third field is set on installA, installB, hiddenButton, disabledButton and otherWindow,
    // and the tests expect EnterTarget to fall back only to such elements.
    installA = add(root, {1, ElementRole::PushButton, true});
    box = add(root, {2, ElementRole::CheckButton});
    // The fourth field ties this element to the native edit box handle, which
    // ElementHoldingNativeFocus maps back to it.
    folder = add(root, {5, ElementRole::EditableText, false, editBox});
    installB = add(root, {9, ElementRole::PushButton, true});
    link = add(root, {3, ElementRole::Link});
    options = add(root, {4, ElementRole::PushButton});
    hiddenButton = add(root, {6, ElementRole::PushButton, true}, 0);
    panel = add(root, {}, 0);
    inHiddenPanel = add(panel, {7, ElementRole::PushButton});
    disabledButton = add(root, {8, ElementRole::PushButton, true}, 1, 1);
    caption = add(root, {});
    // Same order value, role and flag as installA but in another window, so it must stay out of
    // this window's list yet be the Enter default of its own.
    otherWindow = add(0, {1, ElementRole::PushButton, true}, 1, 0, other);
  }

  int add(int parent, KeyboardAccess keys, int shown = 1, int unavailable = 0, WindowHandle in = nullptr) {
    Element element;
    // Ids start at 3000 and follow creation, so root is 3000 and installA 3001; no id is 0, which
    // the tests use for no element.
    element.id = static_cast<int>(3000 + table.size());
    element.parent = parent;
    element.window = in ? in : window;
    element.visible = shown;
    element.unavailable = unavailable;
    element.keyboard = keys;
    table.push_back(element);
    return element.id;
  }
  // FindElement's position is used as one-based, hence the minus one; the id must be in the table.
  void setShown(int id, int shown) { table[static_cast<std::size_t>(FindElement(table, id) - 1)].visible = shown; }

  ElementList table;
  WindowHandle window = reinterpret_cast<WindowHandle>(std::uintptr_t{0x100});
  WindowHandle other = reinterpret_cast<WindowHandle>(std::uintptr_t{0x200});
  WindowHandle editBox = reinterpret_cast<WindowHandle>(std::uintptr_t{0x300});
  int root = 0, installA = 0, box = 0, folder = 0, installB = 0, link = 0, options = 0, hiddenButton = 0, panel = 0,
      inHiddenPanel = 0, disabledButton = 0, caption = 0, otherWindow = 0;
};

TEST_F(FocusOrderScene, TabVisitsShownAvailableElementsByTheirOrderAndWraps) {
  const std::vector<int> order = FocusOrder(table, window);
  // hiddenButton (6), inHiddenPanel (7) and disabledButton (8) are left out, as are otherWindow
  // and the elements without an order value.
  EXPECT_EQ(order, (std::vector<int>{installA, box, link, options, folder, installB}));

  struct Row {
    const char* name;
    int from;
    bool backwards;
    int expected;
  };
  // A start that is not in the list, whether 0 or an element Tab passes by, behaves like no focus:
  // forward gives the first stop and backward the last.
  const Row rows[] = {
      {"forward", box, false, link},
      {"backward", link, true, box},
      {"forward past the last wraps", installB, false, installA},
      {"backward past the first wraps", installA, true, installB},
      {"from nothing forward: the first", 0, false, installA},
      {"from nothing backward: the last", 0, true, installB},
      {"from an element Tab passes by", hiddenButton, false, installA},
      {"from a panel's child", inHiddenPanel, true, installB},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NextInFocusOrder(order, row.from, row.backwards), row.expected);
  }
  // An empty list yields 0 whatever the start.
  EXPECT_EQ(NextInFocusOrder({}, installA, false), 0);
  EXPECT_EQ(NextInFocusOrder({options}, options, true), options) << "one element wraps onto itself";
}

TEST_F(FocusOrderScene, EnterPressesAFocusedButtonOrLinkElseTheShownDefault) {
  struct Row {
    const char* name;
    int focused;
    int expected;
  };
  const Row rows[] = {
      {"a focused push button", options, options},
      {"a focused link", link, link},
      {"a check box: the default", box, installA},
      {"the folder box: the default", folder, installA},
      {"no focus: the default", 0, installA},
      {"a focused button Tab passes by: the default", hiddenButton, installA},
      {"an element without keys: the default", caption, installA},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EnterTarget(table, window, row.focused), row.expected);
  }
  setShown(installA, 0);
  EXPECT_EQ(EnterTarget(table, window, box), installB) << "the next shown default, never a hidden or disabled one";
  // With both shown, available defaults hidden there is no Enter target at all, although
  // hiddenButton and disabledButton still carry the flag.
  setShown(installB, 0);
  EXPECT_EQ(EnterTarget(table, window, box), 0);
  // In the other window the only flagged element is otherWindow, so it is the target even with
  // nothing focused.
  EXPECT_EQ(EnterTarget(table, other, 0), otherWindow) << "only the window's own elements";
}

TEST_F(FocusOrderScene, SpaceAndTheFocusMarkTakeOnlyAnElementTabVisits) {
  struct Row {
    const char* name;
    int focused;
    int space;
    int mark;
  };
  // Only push buttons, check buttons and links take Space and the focus mark; the editable folder
  // row yields 0 for both, as does anything Tab would not visit.
  const Row rows[] = {
      {"push button", options, options, options},
      {"check box", box, box, box},
      {"link", link, link, link},
      {"the folder box types a blank and draws its own caret", folder, 0, 0},
      {"hidden", hiddenButton, 0, 0},
      {"disabled", disabledButton, 0, 0},
      {"without keys", caption, 0, 0},
      {"another window's", otherWindow, 0, 0},
      {"nothing", 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SpaceTarget(table, window, row.focused), row.space);
    EXPECT_EQ(FocusMarkTarget(table, window, row.focused), row.mark);
  }
}

TEST_F(FocusOrderScene, TheNativeFocusNamesTheElementItStandsFor) {
  // The native handle is matched against the fourth KeyboardAccess field of the window's shown
  // elements.
  EXPECT_EQ(ElementHoldingNativeFocus(table, window, editBox), folder);
  EXPECT_EQ(ElementHoldingNativeFocus(table, window, nullptr), 0);
  // The same handle asked for under another window finds nothing, since the folder row belongs to
  // window.
  EXPECT_EQ(ElementHoldingNativeFocus(table, other, editBox), 0);
  setShown(folder, 0);
  EXPECT_EQ(ElementHoldingNativeFocus(table, window, editBox), 0) << "a hidden folder row holds nothing";
}

}  // namespace
}  // namespace tvl
