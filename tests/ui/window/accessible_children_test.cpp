#include "ui/window/accessible_children.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tvl {
namespace {

// One window's elements as a page has them: read ones with a role among decoration, hidden ones and another
// window's.
struct AccessibleScene {
  AccessibleScene() {
    root = add(0, ElementRole::None);
    title = add(root, ElementRole::StaticText, u"安装程序");
    picture = add(root, ElementRole::None);
    install = add(root, ElementRole::PushButton, u"", 1);
    element(install).accessible.name = u"立即安装";
    element(install).keyboard.isDefault = true;
    box = add(root, ElementRole::CheckButton, u"", 2);
    element(box).accessible.checked = 1;
    options = add(root, ElementRole::PushButton, u"安装选项", 4);
    element(options).unavailable = 1;
    panel = add(root, ElementRole::None, u"", 0, 0);
    inHiddenPanel = add(panel, ElementRole::PushButton, u"浏览", 6);
    hidden = add(root, ElementRole::StaticText, u"已隐藏", 0, 0);
    progress = add(root, ElementRole::ProgressBar);
    element(progress).accessible.value = u"40%";
    add(0, ElementRole::PushButton, u"别处", 1, 1, other);
  }

  int add(int parent, ElementRole role, std::u16string text = u"", int order = 0, int shown = 1,
          WindowHandle in = nullptr) {
    Element e;
    e.id = static_cast<int>(4000 + table.size());
    e.parent = parent;
    e.window = in ? in : window;
    e.visible = shown;
    e.text = std::move(text);
    e.keyboard.focusOrder = order;
    e.keyboard.role = role;
    e.visibleRect = {static_cast<float>(table.size()), 2, 30, 20};
    table.push_back(e);
    return e.id;
  }
  Element& element(int id) { return table[static_cast<std::size_t>(FindElement(table, id) - 1)]; }
  const Element& element(int id) const { return table[static_cast<std::size_t>(FindElement(table, id) - 1)]; }

  ElementList table;
  WindowHandle window = reinterpret_cast<WindowHandle>(std::uintptr_t{0x100});
  WindowHandle other = reinterpret_cast<WindowHandle>(std::uintptr_t{0x200});
  int root = 0, title = 0, picture = 0, install = 0, box = 0, options = 0, panel = 0, inHiddenPanel = 0, hidden = 0,
      progress = 0;
};

TEST(AccessibleChildrenTest, AreTheShownElementsWithARoleReadFromTheirData) {
  AccessibleScene s;
  const std::vector<AccessibleChild> children = AccessibleChildren(s.table, s.window, s.box);
  struct Row {
    int id;
    ElementRole role;
    std::u16string name;
    std::u16string value;
    bool focusable, focused, checked, unavailable;
  };
  const std::vector<Row> expected = {
      {s.title, ElementRole::StaticText, u"安装程序", u"", false, false, false, false},
      {s.install, ElementRole::PushButton, u"立即安装", u"", true, false, false, false},
      {s.box, ElementRole::CheckButton, u"", u"", true, true, true, false},
      {s.options, ElementRole::PushButton, u"安装选项", u"", false, false, false, true},
      {s.progress, ElementRole::ProgressBar, u"", u"40%", false, false, false, false},
  };
  ASSERT_EQ(children.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const Row& row = expected[i];
    const AccessibleChild& child = children[i];
    EXPECT_EQ(child.id, row.id);
    EXPECT_EQ(child.role, row.role);
    EXPECT_EQ(child.name, row.name);
    EXPECT_EQ(child.value, row.value);
    EXPECT_EQ(child.focusable, row.focusable);
    EXPECT_EQ(child.focused, row.focused);
    EXPECT_EQ(child.checked, row.checked);
    EXPECT_EQ(child.unavailable, row.unavailable);
    EXPECT_EQ(child.rect, s.element(row.id).visibleRect);
  }
}

TEST(AccessibleChildrenTest, EventsTellWhatChangedAndOnlyThat) {
  const AccessibleScene s;
  const std::vector<AccessibleChild> before = AccessibleChildren(s.table, s.window, s.install);
  using C = AccessibleChange;
  struct Row {
    const char* change;
    void (*apply)(AccessibleScene&);
    int focused;
    std::vector<AccessibleEvent> expected;
  };
  const std::vector<Row> rows = {
      {"nothing", [](AccessibleScene&) {}, s.install, {}},
      {"focus only (told as it moves)", [](AccessibleScene&) {}, s.box, {}},
      {"box unticked", [](AccessibleScene& s) { s.element(s.box).accessible.checked = 0; }, s.install,
       {{C::StateChange, 3}}},
      {"options available",
       [](AccessibleScene& s) { s.element(s.options).unavailable = 0; }, s.install, {{C::StateChange, 4}}},
      {"progress and title",
       [](AccessibleScene& s) {
         s.element(s.progress).accessible.value = u"41%";
         s.element(s.title).text = u"完成";
       },
       s.install, {{C::NameChange, 1}, {C::ValueChange, 5}}},
      {"moved only", [](AccessibleScene& s) { s.element(s.install).visibleRect.left += 5; }, s.install, {}},
      {"a child shown", [](AccessibleScene& s) { s.element(s.hidden).visible = 1; }, s.install, {{C::Reorder, 0}}},
      {"a panel shown with a change inside",
       [](AccessibleScene& s) {
         s.element(s.panel).visible = 1;
         s.element(s.box).accessible.checked = 0;
       },
       s.install, {{C::Reorder, 0}}},
      {"a child hidden", [](AccessibleScene& s) { s.element(s.title).visible = 0; }, s.install, {{C::Reorder, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    AccessibleScene scene;
    row.apply(scene);
    EXPECT_EQ(AccessibleEvents(before, AccessibleChildren(scene.table, scene.window, row.focused)), row.expected);
  }
}

}  // namespace
}  // namespace tvl
