// The scene window procedure driven with real messages: which element gets which event, in which order.

#include "bound_window_fixture.h"

#include <gtest/gtest.h>

namespace tvl::test {
namespace {

namespace ev = element_event;
namespace p = window_property;

class SceneWindowProcedureTest : public BoundWindowTest {
 protected:
  void SetUp() override {
    attach(Layered::Yes);
    // a covers x 20 to 80 and y 20 to 60, and b covers x 120 to 180. Local points are the window
    // point minus the box's corner, so (30, 30) in a is Packed(10, 10).
    a = box(root, {20, 20, 60, 40}, 0xFFFF0000);
    b = box(root, {120, 20, 60, 40}, 0xFF00FF00);
    // The root and both boxes record the same codes, so every such event reaching them lands in
    // events in arrival order.
    for (int id : {root, a, b}) record(id, {4, 6, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40});
  }

  int a = 0;
  int b = 0;
};

TEST_F(SceneWindowProcedureTest, MovingFromOneElementToAnotherLeavesEntersThenMoves) {
  send(WM_MOUSEMOVE, MK_SHIFT, At(30, 30));
  send(WM_MOUSEMOVE, MK_SHIFT, At(31, 32));
  send(WM_MOUSEMOVE, MK_CONTROL, At(130, 35));
  // x 0 is the left column, which hits nothing, so b is left and the hover cleared.
  send(WM_MOUSEMOVE, 0, At(0, 35));
  // Enter and leave carry the move's key flags, and moves carry the local point and a second value
  // of 0 while nothing is pressed.
  EXPECT_EQ(events, (std::vector<EventRecord>{{a, ev::kMouseEnter, MK_SHIFT, 0},
                                              {a, ev::kMouseMove, Packed(10, 10), 0},
                                              {a, ev::kMouseMove, Packed(11, 12), 0},
                                              {a, ev::kMouseLeave, MK_CONTROL, 0},
                                              {b, ev::kMouseEnter, MK_CONTROL, 0},
                                              {b, ev::kMouseMove, Packed(10, 15), 0},
                                              {b, ev::kMouseLeave, 0, 0}}));
  EXPECT_EQ(property(p::kHovered), 0);
}

TEST_F(SceneWindowProcedureTest, PressOnOneReleaseOnAnotherTellsTheReleaseWhichWasPressed) {
  // A press does not hover: only moves do, so the move onto b enters b without leaving a.
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(25, 25));
  EXPECT_EQ(property(p::kPressed), a);
  send(WM_MOUSEMOVE, MK_LBUTTON, At(125, 25));
  send(WM_LBUTTONUP, 0, At(126, 26));
  // The left-down names a as pressed in its second value, and the focus gain carries 2. The later
  // move on b and the release on b carry a as the pressed element, and the release holds its point
  // in the second slot.
  EXPECT_EQ(events, (std::vector<EventRecord>{{a, ev::kLeftDown, Packed(5, 5), a},
                                              {a, ev::kFocus, 2, 0},
                                              {b, ev::kMouseEnter, MK_LBUTTON, 0},
                                              {b, ev::kMouseMove, Packed(5, 5), a},
                                              {b, ev::kLeftUp, a, Packed(6, 6)}}));
  EXPECT_EQ(property(p::kPressed), 0);
}

TEST_F(SceneWindowProcedureTest, AReleaseOutsideEveryElementKeepsThePressUntilTheNextEmptyMove) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(25, 25));
  events.clear();
  // (0, 0) lies in the top row and the left column, so the release hits nothing and no element is
  // told of it.
  send(WM_LBUTTONUP, 0, At(0, 0));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(property(p::kPressed), a);
  // (200, 0) is in the top row as well; a move that hits nothing is what finally clears the press.
  send(WM_MOUSEMOVE, 0, At(200, 0));
  EXPECT_EQ(property(p::kPressed), 0);
}

TEST_F(SceneWindowProcedureTest, FocusMovesOnlyToADifferentElementAfterItsLeftDown) {
  send(WM_LBUTTONDOWN, 0, At(25, 25));
  // A second press on the already focused a raises no focus events. The press on b raises its
  // left-down first, then a's loss with 0 and b's gain with 2.
  send(WM_LBUTTONDOWN, 0, At(26, 25));
  send(WM_LBUTTONDOWN, 0, At(125, 25));
  EXPECT_EQ(events, (std::vector<EventRecord>{{a, ev::kLeftDown, Packed(5, 5), a},
                                              {a, ev::kFocus, 2, 0},
                                              {a, ev::kLeftDown, Packed(6, 5), a},
                                              {b, ev::kLeftDown, Packed(5, 5), b},
                                              {a, ev::kFocus, 0, 0},
                                              {b, ev::kFocus, 2, 0}}));
  EXPECT_EQ(property(p::kFocused), b);
}

// Sent messages share one message time, so two presses close together here are a double click by the system's rules.
TEST_F(SceneWindowProcedureTest, ADoubleClicksSecondPressOnAnElementTheFirstUncoveredReachesNothing) {
  const int cover = box(root, {20, 20, 60, 40}, 0xFF0000FF);  // over a, as the options button lies over a caption
  record(cover, {6, 31, 32});
  // The first press and release reach cover, which is newer than a and lies on top of it, and give
  // cover the focus.
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(25, 25));
  send(WM_LBUTTONUP, 0, At(25, 25));
  SetVisible(cover, 0);  // the click hides it
  events.clear();
  // The second press is 1 pixel off and shares the message time, so it completes a double click.
  // It now hits a, a different element from the first press, so it is stray. It is dropped along
  // with its release, and the focus stays on cover.
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(26, 25));
  EXPECT_EQ(property(p::kPressed), 0);
  send(WM_LBUTTONUP, 0, At(26, 25));
  EXPECT_TRUE(events.empty()) << "neither press nor release reaches a";
  EXPECT_EQ(property(p::kFocused), cover);

  // A third press begins anew and is a's.
  send(WM_LBUTTONDOWN, MK_LBUTTON, At(26, 25));
  send(WM_LBUTTONUP, 0, At(26, 25));
  EXPECT_EQ(events, (std::vector<EventRecord>{{a, ev::kLeftDown, Packed(6, 5), a},
                                              {cover, ev::kFocus, 0, 0},
                                              {a, ev::kFocus, 2, 0},
                                              {a, ev::kLeftUp, a, Packed(6, 5)}}));

  // Both presses of a double click on an element that stays reach it, as two clicks.
  events.clear();
  // Here the second press lands on the same element as the first, so it is not stray and reaches b
  // like any click. b already has focus after the first, so no further focus events come.
  for (int i = 0; i < 2; ++i) {
    send(WM_LBUTTONDOWN, MK_LBUTTON, At(125, 25));
    send(WM_LBUTTONUP, 0, At(125, 25));
  }
  EXPECT_EQ(events, (std::vector<EventRecord>{{b, ev::kLeftDown, Packed(5, 5), b},
                                              {a, ev::kFocus, 0, 0},
                                              {b, ev::kFocus, 2, 0},
                                              {b, ev::kLeftUp, b, Packed(5, 5)},
                                              {b, ev::kLeftDown, Packed(5, 5), b},
                                              {b, ev::kLeftUp, b, Packed(5, 5)}}));
}

TEST_F(SceneWindowProcedureTest, CharactersGoToTheFocusedElementOnly) {
  // Nothing has focus yet, so the character goes nowhere. Once b is pressed, it receives wParam
  // and lParam unchanged.
  send(WM_CHAR, 'x', 0x00110001);
  EXPECT_TRUE(events.empty());
  send(WM_LBUTTONDOWN, 0, At(125, 25));
  events.clear();
  send(WM_CHAR, 'x', 0x00110001);
  EXPECT_EQ(events, (std::vector<EventRecord>{{b, ev::kCharacter, 'x', 0x00110001}}));
}

TEST_F(SceneWindowProcedureTest, DoubleClicksAndTheRightButtonGoToTheElementUnderTheMouse) {
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, At(30, 30));
  send(WM_RBUTTONDOWN, MK_RBUTTON, At(130, 30));
  send(WM_RBUTTONUP, 0, At(131, 30));
  send(WM_RBUTTONDBLCLK, MK_RBUTTON, At(30, 31));
  // x 0 is the left column, so this right press hits nothing; none of these messages sets the
  // pressed or focused element.
  send(WM_RBUTTONDOWN, MK_RBUTTON, At(0, 30));
  // Double clicks carry the key flags and the local point. The right-down carries the local point
  // and its own element, and the right-up carries 0 and the local point.
  EXPECT_EQ(events, (std::vector<EventRecord>{{a, ev::kLeftDoubleClick, MK_LBUTTON, Packed(10, 10)},
                                              {b, ev::kRightDown, Packed(10, 10), b},
                                              {b, ev::kRightUp, 0, Packed(11, 10)},
                                              {a, ev::kRightDoubleClick, MK_RBUTTON, Packed(10, 11)}}));
  EXPECT_EQ(property(p::kPressed), 0);
  EXPECT_EQ(property(p::kFocused), 0);
}

TEST_F(SceneWindowProcedureTest, TheWheelHitTestsTheScreenPositionInTheWindow) {
  // The low word holds the key flags and the high word one notch downward; the event receives
  // wParam and lParam unmodified.
  const WPARAM wParam = MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-WHEEL_DELTA));
  // Wheel positions are screen coordinates and kLeft, kTop place the window, so this is window
  // point (130, 30), inside b.
  const LPARAM lParam = At(kLeft + 130, kTop + 30);
  send(WM_MOUSEWHEEL, wParam, lParam);
  // Window x 0 is the left column, so this wheel message reaches nothing.
  send(WM_MOUSEWHEEL, wParam, At(kLeft, kTop + 30));
  EXPECT_EQ(events, (std::vector<EventRecord>{{b, ev::kWheel, static_cast<std::int32_t>(wParam),
                                               static_cast<std::int32_t>(lParam)}}));
}

TEST_F(SceneWindowProcedureTest, EdgesTransparencyAndStackingDecideTheTarget) {
  // The trailing 1 is what makes this label mouse-transparent, so the first press below passes
  // through it.
  int label = box(root, {25, 25, 40, 20}, 0xFF0000FF, 1);
  int cover = box(root, {150, 30, 60, 40}, 0xFF00FFFF);
  record(label, {34});
  record(cover, {34});
  send(WM_LBUTTONDOWN, 0, At(30, 30));    // through the mouse-transparent label
  send(WM_LBUTTONDOWN, 0, At(160, 40));   // the later element wins
  send(WM_LBUTTONDOWN, 0, At(20, 40));    // a's left edge: the root
  send(WM_LBUTTONDOWN, 0, At(250, 0));    // the top row: nothing
  // Focus events raised by the presses are dropped here; only left-downs, code 34, are compared.
  std::vector<EventRecord> downs;
  for (const EventRecord& e : events) {
    if (e.code == ev::kLeftDown) downs.push_back(e);
  }
  // a's left edge, x 20, is outside a, so the root takes the press. Its local point equals the
  // window point because the root sits at 0, 0.
  EXPECT_EQ(downs, (std::vector<EventRecord>{{a, 34, Packed(10, 10), a},
                                             {cover, 34, Packed(10, 10), cover},
                                             {root, 34, Packed(20, 40), root}}));
}

TEST_F(SceneWindowProcedureTest, CoordinatesAreUnsignedSixteenBitHalves) {
  // Widen the root beyond 32767 so that a coordinate past it can be hit at all.
  ElementAt(FindElement(root)).visibleRect.width = 70000;
  ElementAt(FindElement(root)).rect.width = 70000;
  int distant = CreateElement(root, 65500, 10, 100, 50);
  SetVisible(distant, 1);
  record(distant, {34});
  // 65520 is past 32767, so only an unsigned reading of the half reaches distant. It lies 20 past
  // distant's left edge and 10 below its top, giving Packed(20, 10).
  send(WM_LBUTTONDOWN, 0, At(65520, 20));
  EXPECT_EQ(events, (std::vector<EventRecord>{{distant, 34, Packed(20, 10), distant}}));
}

TEST_F(SceneWindowProcedureTest, HoverAndLeaveReportsKeepTheInsideFlag) {
  send(WM_MOUSEMOVE, 0, At(30, 30));
  // A plain move does not set the inside flag; only the hover report does.
  EXPECT_EQ(property(p::kMouseInside), 0);
  send(WM_MOUSEHOVER, 0, At(30, 30));
  EXPECT_EQ(property(p::kMouseInside), 1);
  send(WM_LBUTTONDOWN, 0, At(30, 30));
  events.clear();
  // The leave report clears inside, hover and press together. It raises one leave on the hovered a
  // and no left-up for the pending press.
  send(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(property(p::kMouseInside), 0);
  EXPECT_EQ(property(p::kHovered), 0);
  EXPECT_EQ(property(p::kPressed), 0);
  EXPECT_EQ(events, (std::vector<EventRecord>{{a, ev::kMouseLeave, 0, 0}}));
}

TEST_F(SceneWindowProcedureTest, EveryMessageAnswersWhatThePreviousProcedureAnswered) {
  for (UINT message : {static_cast<UINT>(WM_MOUSEMOVE), static_cast<UINT>(WM_LBUTTONDOWN),
                       static_cast<UINT>(WM_LBUTTONUP), static_cast<UINT>(WM_CHAR), static_cast<UINT>(WM_MOUSEWHEEL),
                       static_cast<UINT>(WM_RBUTTONUP), static_cast<UINT>(WM_USER + 7)}) {
    SCOPED_TRACE(message);
    // Each message, handled or not, returns the previous procedure's answer, including the unknown
    // WM_USER + 7.
    EXPECT_EQ(send(message, 0, At(30, 30)), TestWindow::kAnswer);
  }
  EXPECT_EQ(send(WM_GETTEXTLENGTH, 0, 0), 7);  // "ui test", from the default procedure
}

}  // namespace
}  // namespace tvl::test
