// The element core over the real element table, with a repaint target that lays elements out and records what
// it is asked to paint instead of drawing.

#include "ui/runtime/element_core.h"

#include "base/codepage.h"
#include "ui/runtime/element_geometry.h"
#include "ui/runtime/element_id.h"
#include "ui/runtime/element_table.h"
#include "ui/runtime/redraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tvl {
namespace {

struct EventRecord {
  int id;
  int code;
  int first;
  int second;
  friend bool operator==(const EventRecord&, const EventRecord&) = default;
};

class RecordingTarget : public RedrawTarget {
 public:
  void clearPicture(WindowHandle) override { log.push_back("clear"); }
  void paint(WindowHandle, TablePosition position, bool relayout, bool newSnapshot) override {
    Element& element = ElementAt(position);
    // Lay out like the painter does, so visible rects and overlaps follow the geometry.
    if (relayout) {
      if (element.parent == 0) {
        LayOutRoot(element, 400, 300);
      } else {
        LayOutChild(element, ElementAt(FindElement(element.parent)));
        for (std::size_t j = static_cast<std::size_t>(position); j < ElementTable().size(); ++j) {
          Element& later = ElementTable()[j];
          int parentPosition = FindElement(later.parent);
          if (parentPosition != 0 && parentPosition >= position) LayOutChild(later, ElementAt(parentPosition));
        }
      }
    }
    // Any non-null value marks "has a snapshot"; the core never draws with it.
    if (newSnapshot || relayout) element.snapshot = reinterpret_cast<Gdiplus::GpBitmap*>(std::uintptr_t{1});
    std::string step = (element.visible ? "paint " : "erase ") + std::to_string(element.id);
    if (relayout) step += " relayout";
    log.push_back(step);
  }
  void present(WindowHandle) override { log.push_back("present"); }

  std::vector<std::string> log;
};

class ElementCoreTest : public testing::Test {
 protected:
  void SetUp() override {
    SetRedrawTarget(&target);
    Element root;
    root.id = NextElementId();
    root.visible = 1;
    root.fillColour = kTransparent;
    ElementTable().push_back(root);
    rootId = root.id;
    LayOutRoot(ElementTable().back(), 400, 300);
  }
  void TearDown() override {
    for (Element& element : ElementTable()) element.snapshot = nullptr;
    ElementTable().clear();
    SetRedrawTarget(nullptr);
  }

  // Creates a shown element and forgets the paints that showing it caused.
  int shown(int parent, FloatRect rect) {
    int id = CreateElement(parent, rect.left, rect.top, rect.width, rect.height);
    SetVisible(id, 1);
    target.log.clear();
    return id;
  }

  void record(int id, std::vector<int> codes) {
    for (int code : codes) {
      SetHandler(id, code, MakeBoundCallable(4, [this](const CallArguments& a) {
        events.push_back({a[0], a[1], a[2], a[3]});
        return 0;
      }));
    }
  }

  RecordingTarget target;
  int rootId = 0;
  std::vector<EventRecord> events;
};

TEST_F(ElementCoreTest, CreatesHiddenUnpaintedElementsWithConsecutiveIds) {
  int first = CreateElement(rootId, 1, 2, 3, 4);
  int second = CreateElement(first, 0, 0, 1, 1, 1);
  EXPECT_EQ(second, first + 1);
  EXPECT_TRUE(target.log.empty());
  const Element& element = ElementAt(FindElement(first));
  EXPECT_EQ(element.visible, 0);
  EXPECT_EQ(element.fillColour, kTransparent);
  EXPECT_EQ(element.rect, (FloatRect{1, 2, 3, 4}));
  EXPECT_EQ(ElementAt(FindElement(second)).mouseTransparent, 1);

  EXPECT_EQ(CreateElement(999999, 0, 0, 1, 1), 0);
  EXPECT_EQ(CreateElement(0, 0, 0, 1, 1), 0);
  EXPECT_EQ(ElementTable().size(), 3u);
}

TEST_F(ElementCoreTest, IdsUpToTheNoElementLimitAreNeverFound) {
  Element low;
  low.id = kLastNonElementId;
  ElementTable().push_back(low);
  EXPECT_EQ(FindElement(kLastNonElementId), 0);
  EXPECT_EQ(FindElement(0), 0);
  EXPECT_EQ(FindElement(rootId), 1);
  EXPECT_EQ(CreateElement(kLastNonElementId, 0, 0, 1, 1), 0);
}

TEST_F(ElementCoreTest, ShowingPaintsTheElementAndItsVisibleChildren) {
  int panel = CreateElement(rootId, 10, 10, 100, 100);
  int child = CreateElement(panel, 5, 5, 10, 10);
  SetVisible(child, 1);
  // The child's own flag is set, but nothing shows while its parent is hidden.
  EXPECT_EQ(ElementAt(FindElement(child)).visible, 1);
  EXPECT_FALSE(IsShown(child));
  target.log.clear();
  SetVisible(panel, 1);
  EXPECT_TRUE(IsShown(child));
  EXPECT_EQ(target.log, (std::vector<std::string>{"paint " + std::to_string(panel) + " relayout", "present"}));
  EXPECT_FLOAT_EQ(ElementAt(FindElement(child)).visibleRect.left, 15);

  target.log.clear();
  SetVisible(rootId, 0);  // a root cannot be hidden
  SetVisible(panel, 1);   // unchanged
  EXPECT_TRUE(target.log.empty());
  EXPECT_TRUE(IsShown(rootId));
}

TEST_F(ElementCoreTest, GeometrySettersRaiseMovedAndResizedOnlyForWhatChanged) {
  int element = shown(rootId, {10, 20, 100, 30});
  int child = CreateElement(element, 0, 0, 5, 5);
  int grandchild = CreateElement(child, 0, 0, 1, 1);
  record(element, {element_event::kMoved, element_event::kResized});
  record(child, {element_event::kParentMoved, element_event::kParentResized});
  record(grandchild, {element_event::kParentMoved, element_event::kParentResized});

  SetRect(element, {10, 20, 120.9f, 30});
  EXPECT_EQ(events, (std::vector<EventRecord>{{element, 8, 30 * 65536 + 120, 0}, {child, 28, 30 * 65536 + 120, 0}}));
  EXPECT_EQ(target.log.back(), "present");

  events.clear();
  target.log.clear();
  SetLeft(element, 10);
  SetRect(element, {10, 20, 120.9f, 30});
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(target.log.empty());

  SetRect(element, {-3.7f, 7.9f, 50, 60});
  EXPECT_EQ(events, (std::vector<EventRecord>{{element, 7, 7 * 65536 - 3, 0},
                                              {child, 27, 7 * 65536 - 3, 0},
                                              {element, 8, 60 * 65536 + 50, 0},
                                              {child, 28, 60 * 65536 + 50, 0}}));
  events.clear();
  SetTop(element, 40);
  SetHeight(element, 61);
  EXPECT_EQ(events, (std::vector<EventRecord>{{element, 7, 40 * 65536 - 3, 0},
                                              {child, 27, 40 * 65536 - 3, 0},
                                              {element, 8, 61 * 65536 + 50, 0},
                                              {child, 28, 61 * 65536 + 50, 0}}));
  EXPECT_FLOAT_EQ(GetTop(element), 40);

  events.clear();
  target.log.clear();
  SetLeft(rootId, 5);
  SetRect(rootId, {1, 1, 1, 1});
  EXPECT_FLOAT_EQ(GetLeft(rootId), 0);
  EXPECT_TRUE(target.log.empty());
}

TEST_F(ElementCoreTest, HiddenElementsStoreGeometryWithoutRepaintAndShowWhereTheyNowAre) {
  int element = CreateElement(rootId, 10, 10, 20, 20);
  SetLeft(element, 50);
  EXPECT_TRUE(target.log.empty());
  SetVisible(element, 1);
  SetVisible(element, 0);
  SetLeft(element, 200);
  target.log.clear();
  SetVisible(element, 1);
  EXPECT_FLOAT_EQ(ElementAt(FindElement(element)).visibleRect.left, 200);
}

TEST_F(ElementCoreTest, ARepaintErasesOverlappingSiblingsTopDownAndRepaintsThemBottomUp) {
  int lower = shown(rootId, {10, 10, 50, 50});
  int middle = shown(rootId, {40, 40, 50, 50});
  int upper = shown(rootId, {80, 80, 50, 50});
  int apart = shown(rootId, {300, 200, 10, 10});
  (void)apart;
  SetFillColour(lower, 0x80FF0000);
  auto id = [](int value) { return std::to_string(value); };
  EXPECT_EQ(target.log, (std::vector<std::string>{"erase " + id(upper), "erase " + id(middle), "erase " + id(lower),
                                                  "paint " + id(lower), "paint " + id(middle), "paint " + id(upper),
                                                  "present"}));
  EXPECT_EQ(GetFillColour(lower), 0x80FF0000u);

  target.log.clear();
  Redraw(1);
  EXPECT_EQ(target.log.front(), "clear");
  EXPECT_EQ(target.log[1], "paint " + id(rootId) + " relayout");
}

TEST_F(ElementCoreTest, SetImageIgnoresTheSameImageUnlessForced) {
  int element = shown(rootId, {0, 0, 10, 10});
  auto* image = reinterpret_cast<Gdiplus::GpImage*>(std::uintptr_t{0x10});
  SetImage(element, image, {.nineSlice = FloatMargins{1, 1, 1, 1}});
  EXPECT_EQ(target.log.back(), "present");
  target.log.clear();

  ImageOptions margins{.nineSlice = FloatMargins{5, 5, 5, 5}, .imageMode = 2};
  SetImage(element, image, margins);
  EXPECT_EQ(ElementAt(FindElement(element)).nineSlice, (FloatMargins{1, 1, 1, 1}));
  EXPECT_TRUE(target.log.empty());

  margins.force = true;
  margins.sourceRect = FloatRect{1, 2, 3, 4};
  SetImage(element, image, margins);
  const Element& record = ElementAt(FindElement(element));
  EXPECT_EQ(record.nineSlice, (FloatMargins{5, 5, 5, 5}));
  EXPECT_EQ(record.imageMode, 2);
  EXPECT_EQ(record.sourceRectOn, 1);
  EXPECT_FALSE(target.log.empty());
}

TEST_F(ElementCoreTest, TextIsKeptAsUtf16AndRepaintsOnlyOnChange) {
  int element = shown(rootId, {0, 0, 10, 10});
  const std::string text = Cp936FromUtf16(u"立即体验");
  SetText(element, text);
  EXPECT_EQ(ElementAt(FindElement(element)).text, u"立即体验");
  EXPECT_EQ(GetText(element), text);
  target.log.clear();

  SetText(element, text, {.fontSize = 0, .fontName = std::string()});
  EXPECT_TRUE(target.log.empty());
  SetText(element, text, {.fontName = Cp936FromUtf16(u"宋体")});
  EXPECT_FALSE(target.log.empty());

  ElementAt(FindElement(element)).text = u"a\u0E01b";
  EXPECT_EQ(GetText(element), "a?b");
  EXPECT_EQ(GetText(12345678), "");
}

TEST_F(ElementCoreTest, HandlersAreReplacedPerCodeAndEmptyOnesAreSkipped) {
  int parent = shown(rootId, {0, 0, 100, 100});
  int first = CreateElement(parent, 0, 0, 1, 1);
  int grandchild = CreateElement(first, 0, 0, 1, 1);
  int second = CreateElement(parent, 0, 0, 1, 1);
  int answer = 0;
  auto returning = [&](int value) {
    return MakeBoundCallable(4, [&answer, value](const CallArguments& a) {
      answer = value;
      return value + a[2];
    });
  };
  EXPECT_TRUE(SetHandler(first, 31, returning(1)));
  EXPECT_TRUE(SetHandler(first, 31, returning(2)));
  EXPECT_EQ(ElementAt(FindElement(first)).handlers.size(), 1u);
  EXPECT_EQ(SendEvent(FindElement(first), 31, 40, 0), 42);
  EXPECT_FALSE(SetHandler(kLastNonElementId, 31, returning(3)));

  SetHandler(first, 31, BoundCallable());
  EXPECT_EQ(SendEvent(FindElement(first), 31, 40, 0), 0);
  EXPECT_EQ(SendEvent(0, 31, 0, 0), 0);
  EXPECT_EQ(SendEvent(-1, 31, 0, 0), 0);
  EXPECT_EQ(SendEvent(static_cast<int>(ElementTable().size()) + 1, 31, 0, 0), 0);

  record(first, {50});
  record(grandchild, {50});
  record(second, {50});
  SendEventToChildren(FindElement(parent), 50, 7, 8);
  EXPECT_EQ(events, (std::vector<EventRecord>{{first, 50, 7, 8}, {second, 50, 7, 8}}));
}

TEST_F(ElementCoreTest, OperationsOnUnknownIdsDoNothing) {
  const int unknown = 77777777;
  SetVisible(unknown, 1);
  SetRect(unknown, {1, 2, 3, 4});
  SetText(unknown, "x");
  SetFillColour(unknown, 1);
  EXPECT_EQ(GetRect(unknown), FloatRect{});
  EXPECT_EQ(GetFillColour(unknown), 0u);
  EXPECT_FALSE(SetMouseTransparent(unknown, 1));
  EXPECT_FALSE(IsShown(unknown));
  EXPECT_EQ(ElementWindow(unknown), nullptr);
  EXPECT_TRUE(target.log.empty());
  EXPECT_EQ(ElementTable().size(), 1u);
}

}  // namespace
}  // namespace tvl
