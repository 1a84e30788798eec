#pragma once
// The names of the window properties that hold a bound window's state, so that code holding only the window
// handle reaches it. The system shows these names; they are set through the UTF-16 property calls.

namespace tvl::window_property {

inline constexpr const char16_t* kRootElement = u"VadidadUZ_控件句柄";
inline constexpr const char16_t* kLayered = u"VadidadUZ_分层透明";
inline constexpr const char16_t* kPreviousProcedure = u"VadidadUZ_窗口过程";
inline constexpr const char16_t* kAlpha = u"VadidadUZ_透明程度";
inline constexpr const char16_t* kWindowBitmap = u"VadidadUZ_窗口位图";
inline constexpr const char16_t* kMemoryDc = u"VadidadUZ.窗口场景";
inline constexpr const char16_t* kPreviousSelection = u"VadidadUZ_选入窗口";
inline constexpr const char16_t* kForegroundBitmap = u"VadidadUZ_前台位图";
inline constexpr const char16_t* kForegroundGraphics = u"VadidadUZ_前台图形";
inline constexpr const char16_t* kBackGraphics = u"VadidadUZ_后台图形";
inline constexpr const char16_t* kSuppressRedraw = u"VadidadUZ_禁止窗口重画";
inline constexpr const char16_t* kHovered = u"VadidadUZ_点燃控件";
inline constexpr const char16_t* kPressed = u"VadidadUZ_已按控件";
inline constexpr const char16_t* kFocused = u"VadidadUZ_焦点控件";
inline constexpr const char16_t* kMouseInside = u"VadidadUZ_在窗口内";
inline constexpr const char16_t* kFirstSize = u"首次载入";
// 1 once a key has been pressed in the window: from then on the focused element shows the focus mark.
inline constexpr const char16_t* kFocusMarksShown = u"VadidadUZ_焦点标记";
// The element that shows the focus mark now.
inline constexpr const char16_t* kFocusMarked = u"VadidadUZ_标记控件";

// 1 once a screen reader has asked for the window's accessible object.
inline constexpr const char16_t* kAccessibleAsked = u"VadidadUZ_辅助已用";
// 1 while an Announce work is posted and not yet handled.
inline constexpr const char16_t* kAnnouncePending = u"VadidadUZ_辅助待告";
// What readers were last told of the window's children (owned, freed when the window goes).
inline constexpr const char16_t* kAccessibleTold = u"VadidadUZ_辅助已告";
// GetTickCount when a value change was last told.
inline constexpr const char16_t* kValueToldTick = u"VadidadUZ_数值已告";
// The last press of the left button that may begin a double click: the element it hit, its message time and
// its point (packed as the message's lParam).
inline constexpr const char16_t* kLastPress = u"VadidadUZ_上次按下";
inline constexpr const char16_t* kLastPressTime = u"VadidadUZ_按下时刻";
inline constexpr const char16_t* kLastPressPoint = u"VadidadUZ_按下位置";
// 1 from a press that was dropped as the stray end of a double click until its release, which is dropped too.
inline constexpr const char16_t* kStrayPress = u"VadidadUZ_误按";

inline constexpr const char16_t* kAll[] = {
    kRootElement,      kLayered,           kPreviousProcedure,  kAlpha,          kWindowBitmap, kMemoryDc,
    kPreviousSelection, kForegroundBitmap, kForegroundGraphics, kBackGraphics,   kSuppressRedraw, kHovered,
    kPressed,          kFocused,           kMouseInside,        kFirstSize,      kFocusMarksShown, kFocusMarked,
    kAccessibleAsked,  kAnnouncePending,   kAccessibleTold,     kValueToldTick,
    kLastPress,        kLastPressTime,     kLastPressPoint,     kStrayPress,
};

}  // namespace tvl::window_property
