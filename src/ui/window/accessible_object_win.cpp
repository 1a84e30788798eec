/*
 * Serves a scene window's client area to screen readers through a ClientObject, a COM IAccessible
 * made afresh for each WM_GETOBJECT that asks for the client. Every question re-reads the element
 * table through CurrentChildren, so a child id is only a place: 1 to n for the elements with a
 * role, then n+1 onward for the shown native child windows, whose questions Forward hands to the
 * system's own object for that window. Actions a reader asks for are posted to the window as
 * AccessibleWork. For announcements, a heap copy of the children last told is kept in a window
 * property; AnnounceAccessibleChanges compares it with the children now, and ForgetAccessible
 * frees it.
 */
#include "ui/window/accessible_object.h"

#include "base/com_ref.h"
#include "base/system_library.h"
#include "ui/runtime/element_table.h"
#include "ui/window/accessible_children.h"
#include "ui/window/focus_order.h"
#include "ui/window/window_properties.h"
#include "ui/window/window_property_access.h"

#include <oleacc.h>
#include <oleauto.h>

#include <mutex>
#include <string>
#include <vector>

namespace tvl {
namespace {

namespace p = window_property;

// A value change (the progress) is told no more often than this.
constexpr DWORD kValueChangeGapMs = 250;

// The interface id that QueryInterface accepts, LresultFromObject is given and Forward asks native
// windows for as the accessible interface.
constexpr IID kIidAccessible = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The oleacc functions a server needs, bound from the system folder's copy on first use.
struct Oleacc {
  // Both stay null until BoundOleacc binds them; callers only see the table when both were found.
  LRESULT(WINAPI* LresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
  HRESULT(WINAPI* AccessibleObjectFromWindow)(HWND, DWORD, REFIID, void**) = nullptr;
};

// Binds once per process, thread-safely through call_once. Null means no reader support:
// AnswerGetObject then leaves WM_GETOBJECT to the window's own procedure, and the other callers
// answer E_FAIL.
const Oleacc* BoundOleacc() {
  static std::once_flag once;
  static Oleacc table;
  static bool bound = false;
  std::call_once(once, [] {
    HMODULE library = LoadSystemLibrary("oleacc.dll");
    if (library == nullptr) return;
    table.LresultFromObject = reinterpret_cast<decltype(table.LresultFromObject)>(
        reinterpret_cast<void*>(::GetProcAddress(library, "LresultFromObject")));
    table.AccessibleObjectFromWindow = reinterpret_cast<decltype(table.AccessibleObjectFromWindow)>(
        reinterpret_cast<void*>(::GetProcAddress(library, "AccessibleObjectFromWindow")));
    // Finding only one of the two functions counts as not bound.
    bound = table.LresultFromObject != nullptr && table.AccessibleObjectFromWindow != nullptr;
  });
  return bound ? &table : nullptr;
}

// Readers call in through COM, which needs an apartment on the window's thread; it is entered when the first
// reader asks and kept for the thread's life, so that the object stays reachable.
bool EnsureApartment() {
  // Per thread, as COM apartments are. An S_FALSE result (the thread already in a single-threaded
  // apartment) counts as entered; a refusal leaves entered false, so the next reader's ask tries
  // again.
  thread_local bool entered = false;
  if (entered) return true;
  const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // A thread already in the multithreaded model would take readers' calls on other threads: not served.
  entered = SUCCEEDED(result);
  return entered;
}

std::u16string WindowText(HWND window) {
  // The length may be larger than the text really copied, so the buffer has room for it plus the
  // terminator and is then cut to what GetWindowTextW returned; empty when either call gives 0 or
  // fails.
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = ::GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

// Length-counted, so the text needs no terminator and any embedded nulls are kept; null when the
// allocation fails.
BSTR NewBstr(const std::u16string& text) {
  return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

// Empty text answers S_FALSE with a null string, which IAccessible readers take as no such
// property.
HRESULT ReturnText(const std::u16string& text, BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = NewBstr(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// StaticText, None and any value not listed all fall through to the static text role.
long RoleOf(ElementRole role) {
  switch (role) {
    case ElementRole::PushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case ElementRole::CheckButton:
      return ROLE_SYSTEM_CHECKBUTTON;
    case ElementRole::Link:
      return ROLE_SYSTEM_LINK;
    case ElementRole::EditableText:
      return ROLE_SYSTEM_TEXT;
    case ElementRole::ProgressBar:
      return ROLE_SYSTEM_PROGRESSBAR;
    case ElementRole::StaticText:
    case ElementRole::None:
      break;
  }
  return ROLE_SYSTEM_STATICTEXT;
}

// What a press does, in the words Windows uses for its own controls in this language; empty where there is none.
std::u16string DefaultActionOf(const AccessibleChild& child) {
  // A check button gets one of two words depending on whether it is ticked now. An empty result is
  // also what makes accDoDefaultAction answer DISP_E_MEMBERNOTFOUND.
  switch (child.role) {
    case ElementRole::PushButton:
      return u"按下";
    case ElementRole::CheckButton:
      return child.checked ? u"清除" : u"选中";
    case ElementRole::Link:
      return u"跳转";
    default:
      return {};
  }
}

// The native windows right below the window that are shown: children after the elements.
std::vector<HWND> NativeChildren(HWND window) {
  // GW_CHILD then GW_HWNDNEXT walks only the direct children, in z-order from the top. Hidden ones
  // are skipped, so the places of later native children shift when one shows or hides.
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::IsWindowVisible(child)) children.push_back(child);
  }
  return children;
}

// The window's children as they are now, with the folder box's text as its value.
std::vector<AccessibleChild> CurrentChildren(HWND window) {
  // The value of an editable text element is replaced only where its record exists and has a
  // keyboard window; otherwise the value from AccessibleChildren stays.
  std::vector<AccessibleChild> children = AccessibleChildren(ElementTable(), window, FocusedElement(window));
  for (AccessibleChild& child : children) {
    if (child.role != ElementRole::EditableText) continue;
    if (const Element* element = FindElementRecord(child.id); element && element->keyboard.keyboardWindow) {
      child.value = WindowText(static_cast<HWND>(element->keyboard.keyboardWindow));
    }
  }
  return children;
}

// False for an id with no element record.
bool IsDefaultElement(int id) {
  const Element* element = FindElementRecord(id);
  return element != nullptr && element->keyboard.isDefault;
}

// Holds only the window and its thread: nothing is cached, so each answer reflects the table at
// the moment of the call, and a place can name a different element between two calls. The
// reference count starts at 1 for its creator and the object deletes itself when Release brings it
// to 0.
class ClientObject final : public IAccessible {
 public:
  // The thread that created the window, the only one check() lets read the table.
  explicit ClientObject(HWND window) : window_(window), thread_(::GetWindowThreadProcessId(window, nullptr)) {}
  ClientObject(const ClientObject&) = delete;
  ClientObject& operator=(const ClientObject&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // IAccessible derives from IDispatch, which derives from IUnknown, so the one pointer answers
    // all three ids.
    if (!::IsEqualIID(iid, IID_IUnknown) && !::IsEqualIID(iid, IID_IDispatch) && !::IsEqualIID(iid, kIidAccessible)) {
      return E_NOINTERFACE;
    }
    *out = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
  // Returns the count after the decrement; the object must not be touched once it reaches 0.
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: readers call the interface directly; there is no type information to offer.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    // The parent is the system's object for the whole window (OBJID_WINDOW), of which this client
    // object is a child.
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const Oleacc* oleacc = BoundOleacc();
    if (oleacc == nullptr) return E_FAIL;
    return oleacc->AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                              reinterpret_cast<void**>(parent));
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    if (HRESULT usable = check(); usable != S_OK) return usable;
    *count = static_cast<long>(CurrentChildren(window_).size() + NativeChildren(window_).size());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT which, IDispatch** child) override {
    if (child == nullptr) return E_POINTER;
    *child = nullptr;
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const Target target = resolve(which);
    if (target.kind == Target::None) return E_INVALIDARG;
    // The window itself and its elements are answered here; an element is no object of its own.
    if (target.kind != Target::Native) return S_FALSE;
    const Oleacc* oleacc = BoundOleacc();
    if (oleacc == nullptr) return E_FAIL;
    return oleacc->AccessibleObjectFromWindow(target.native, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                              reinterpret_cast<void**>(child));
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT which, BSTR* name) override {
    return answerText(
        which, name,
        [this](const Target& target) {
          // The window's own name is its title text.
          return target.kind == Target::Element ? target.element.name : WindowText(window_);
        },
        [name](IAccessible* object, const VARIANT& self) { return object->get_accName(self, name); });
  }

  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT which, BSTR* value) override {
    return answerText(
        which, value,
        [](const Target& target) { return target.kind == Target::Element ? target.element.value : std::u16string(); },
        [value](IAccessible* object, const VARIANT& self) { return object->get_accValue(self, value); });
  }

  // noText still checks the id, so an unknown place gets E_INVALIDARG, while a native child gets
  // S_FALSE without being asked.
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT which, BSTR* text) override { return noText(which, text); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT which, BSTR* text) override { return noText(which, text); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT which, long* topic) override {
    if (topic != nullptr) *topic = 0;
    return noText(which, file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT which, BSTR* text) override {
    // Only the default element gets the shortcut, whether or not it is unavailable; every other
    // child and the window itself get S_FALSE.
    return answerText(
        which, text,
        [](const Target& target) {
          // Enter presses the shown default button wherever the focus is.
          return target.kind == Target::Element && IsDefaultElement(target.element.id) ? std::u16string(u"Enter")
                                                                                         : std::u16string();
        },
        [text](IAccessible* object, const VARIANT& self) { return object->get_accKeyboardShortcut(self, text); });
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT which, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    ::VariantInit(role);
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const Target target = resolve(which);
    if (target.kind == Target::None) return E_INVALIDARG;
    if (target.kind == Target::Native) {
      return Forward(target.native, [role](IAccessible* object, const VARIANT& self) {
        return object->get_accRole(self, role);
      });
    }
    role->vt = VT_I4;
    // The window itself reports the client role; each element maps its own role through RoleOf.
    role->lVal = target.kind == Target::Self ? ROLE_SYSTEM_CLIENT : RoleOf(target.element.role);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT which, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    ::VariantInit(state);
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const Target target = resolve(which);
    if (target.kind == Target::None) return E_INVALIDARG;
    if (target.kind == Target::Native) {
      return Forward(target.native, [state](IAccessible* object, const VARIANT& self) {
        return object->get_accState(self, state);
      });
    }
    long bits = 0;
    if (target.kind == Target::Self) {
      bits = STATE_SYSTEM_FOCUSABLE;
      if (!::IsWindowVisible(window_) || ::IsIconic(window_)) bits |= STATE_SYSTEM_INVISIBLE;
      // The window is marked focused only when it holds the keyboard focus and none of its
      // elements does, so at most one of the two is reported focused.
      if (::GetFocus() == window_ && FocusedElement(window_) == 0) bits |= STATE_SYSTEM_FOCUSED;
    } else {
      const AccessibleChild& child = target.element;
      if (child.focusable) bits |= STATE_SYSTEM_FOCUSABLE;
      // focused comes from AccessibleChildren, which marks only the element FocusedElement found.
      if (child.focused) bits |= STATE_SYSTEM_FOCUSED;
      if (child.checked) bits |= STATE_SYSTEM_CHECKED;
      if (child.unavailable) bits |= STATE_SYSTEM_UNAVAILABLE;
      if (child.role == ElementRole::Link) bits |= STATE_SYSTEM_LINKED;
      if (child.role == ElementRole::StaticText || child.role == ElementRole::ProgressBar) {
        bits |= STATE_SYSTEM_READONLY;
      }
      // Unlike the keyboard shortcut, the default mark is withheld while the element is
      // unavailable.
      if (IsDefaultElement(child.id) && !child.unavailable) bits |= STATE_SYSTEM_DEFAULT;
      // Elements share the window's visibility: a hidden or minimised window makes every element
      // invisible.
      if (!::IsWindowVisible(window_) || ::IsIconic(window_)) bits |= STATE_SYSTEM_INVISIBLE;
    }
    state->vt = VT_I4;
    state->lVal = bits;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    ::VariantInit(focus);
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const int focused = FocusedElement(window_);
    // Focus outside the window and its elements gives S_FALSE with an empty variant.
    if (focused == 0 && ::GetFocus() != window_) return S_FALSE;
    focus->vt = VT_I4;
    // A focused element that is not among the children (no role or not shown) maps through placeOf
    // to CHILDID_SELF.
    focus->lVal = focused != 0 ? placeOf(focused) : CHILDID_SELF;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) return E_POINTER;
    ::VariantInit(selection);
    // No child is ever selectable, so there is never a selection.
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT which, BSTR* action) override {
    return answerText(
        which, action,
        [](const Target& target) {
          return target.kind == Target::Element ? DefaultActionOf(target.element) : std::u16string();
        },
        [action](IAccessible* object, const VARIANT& self) { return object->get_accDefaultAction(self, action); });
  }

  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT which) override {
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const Target target = resolve(which);
    if (target.kind == Target::None) return E_INVALIDARG;
    // Checked after resolving, so an unknown place still answers E_INVALIDARG before the flags are
    // judged.
    if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
    if (target.kind != Target::Element || !target.element.focusable) return S_FALSE;
    // Only queued: the window procedure moves the focus later, and S_OK means no more than that
    // the post went through.
    return post(AccessibleWork::TakeFocus, target.element.id);
  }

  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT which) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
    *left = *top = *width = *height = 0;
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const Target target = resolve(which);
    if (target.kind == Target::None) return E_INVALIDARG;
    if (target.kind == Target::Native) {
      return Forward(target.native, [=](IAccessible* object, const VARIANT& self) {
        return object->accLocation(left, top, width, height, self);
      });
    }
    // Answers are in screen pixels; element rectangles are offset from the window rectangle's
    // top-left corner, which includes the frame.
    RECT window{};
    ::GetWindowRect(window_, &window);
    if (target.kind == Target::Self) {
      *left = window.left;
      *top = window.top;
      *width = window.right - window.left;
      *height = window.bottom - window.top;
      return S_OK;
    }
    const FloatRect& rect = target.element.rect;
    *left = window.left + static_cast<long>(rect.left);
    *top = window.top + static_cast<long>(rect.top);
    *width = static_cast<long>(rect.width);
    *height = static_cast<long>(rect.height);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (end == nullptr) return E_POINTER;
    ::VariantInit(end);
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const Target target = resolve(start);
    if (target.kind == Target::None) return E_INVALIDARG;
    // Recounted on each call, so navigation follows the children as they are now.
    const long count = static_cast<long>(CurrentChildren(window_).size() + NativeChildren(window_).size());
    long to = 0;
    if (target.kind == Target::Self) {
      if (direction == NAVDIR_FIRSTCHILD) to = 1;
      if (direction == NAVDIR_LASTCHILD) to = count;
    } else {
      // Next and previous work on places, so stepping past the last element reaches the first
      // native window; up, down, left and right leave to at 0 and answer S_FALSE.
      if (direction == NAVDIR_NEXT) to = target.place + 1;
      if (direction == NAVDIR_PREVIOUS) to = target.place - 1;
    }
    // An empty window (count 0) answers S_FALSE even for the first child.
    if (to < 1 || to > count) return S_FALSE;
    // A native place comes back as its object, an element's as its number.
    return childVariant(to, end);
  }

  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
    if (hit == nullptr) return E_POINTER;
    ::VariantInit(hit);
    if (HRESULT usable = check(); usable != S_OK) return usable;
    RECT window{};
    ::GetWindowRect(window_, &window);
    // The right and bottom edges lie outside, as PtInRect also counts them.
    if (x < window.left || y < window.top || x >= window.right || y >= window.bottom) return S_FALSE;
    const POINT screen{x, y};
    const std::vector<HWND> natives = NativeChildren(window_);
    const std::vector<AccessibleChild> children = CurrentChildren(window_);
    // Native windows are tested first, as they lie over the elements; a hit at index i is place
    // elements + i + 1, given as its object.
    for (std::size_t i = 0; i < natives.size(); ++i) {
      RECT rect{};
      ::GetWindowRect(natives[i], &rect);
      if (::PtInRect(&rect, screen)) return childVariant(static_cast<long>(children.size() + i + 1), hit);
    }
    // With the window at left 100, a point at x 150 becomes local x 50, compared with the element
    // rectangles in window pixels.
    const float localX = static_cast<float>(x - window.left);
    const float localY = static_cast<float>(y - window.top);
    // Later elements are painted over earlier ones.
    for (std::size_t i = children.size(); i-- > 0;) {
      const FloatRect& rect = children[i].rect;
      if (localX >= rect.left && localX < rect.left + rect.width && localY >= rect.top &&
          localY < rect.top + rect.height) {
        hit->vt = VT_I4;
        hit->lVal = static_cast<long>(i + 1);
        return S_OK;
      }
    }
    // A point inside the window but on no child answers the window itself.
    hit->vt = VT_I4;
    hit->lVal = CHILDID_SELF;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT which) override {
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const Target target = resolve(which);
    if (target.kind == Target::None) return E_INVALIDARG;
    if (target.kind == Target::Native) {
      return Forward(target.native, [](IAccessible* object, const VARIANT& self) {
        return object->accDoDefaultAction(self);
      });
    }
    // The window itself and elements with no press word have no default action.
    if (target.kind != Target::Element || DefaultActionOf(target.element).empty()) return DISP_E_MEMBERNOTFOUND;
    if (target.element.unavailable) return E_FAIL;
    // Posted, not done here: a press may ask a question in a modal box, and the reader must not wait for it.
    return post(AccessibleWork::DefaultAction, target.element.id);
  }

  // Readers may not rename or set values.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // What a child id names, read from the window as it is now.
  struct Target {
    enum Kind { None, Self, Element, Native } kind = None;
    long place = 0;
    AccessibleChild element;
    HWND native = nullptr;
  };

  // Only VT_I4 ids are understood; any other variant, or a number below 0, gives None.
  Target resolve(const VARIANT& which) const {
    Target target;
    if (which.vt != VT_I4) return target;
    if (which.lVal == CHILDID_SELF) {
      target.kind = Target::Self;
      return target;
    }
    if (which.lVal < 1) return target;
    const std::vector<AccessibleChild> children = CurrentChildren(window_);
    // Example with 3 elements and 2 native windows: 2 is element 2, 4 is natives[0], 5 is
    // natives[1], 6 is None.
    const auto place = static_cast<std::size_t>(which.lVal);
    target.place = which.lVal;
    if (place <= children.size()) {
      target.kind = Target::Element;
      target.element = children[place - 1];
      return target;
    }
    const std::vector<HWND> natives = NativeChildren(window_);
    // place is above children.size() here, so the difference is at least 1 and the subtraction
    // cannot wrap.
    if (place - children.size() <= natives.size()) {
      target.kind = Target::Native;
      target.native = natives[place - children.size() - 1];
    }
    return target;
  }

  // The 1-based place of the element with that id, or CHILDID_SELF when it is not among the
  // children.
  long placeOf(int id) const {
    const std::vector<AccessibleChild> children = CurrentChildren(window_);
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i].id == id) return static_cast<long>(i + 1);
    }
    return CHILDID_SELF;
  }

  // A place as a child variant: a number for an element, the object for a native window.
  HRESULT childVariant(long place, VARIANT* out) const {
    VARIANT which{};
    which.vt = VT_I4;
    which.lVal = place;
    // Resolves the place afresh; a place that names no child still comes back as a number, so
    // callers keep it within the count.
    const Target target = resolve(which);
    if (target.kind == Target::Native) {
      const Oleacc* oleacc = BoundOleacc();
      IDispatch* object = nullptr;
      if (oleacc != nullptr && SUCCEEDED(oleacc->AccessibleObjectFromWindow(target.native,
                                                                            static_cast<DWORD>(OBJID_WINDOW),
                                                                            IID_IDispatch,
                                                                            reinterpret_cast<void**>(&object)))) {
        out->vt = VT_DISPATCH;
        // The reference AccessibleObjectFromWindow returned goes to the caller with the variant.
        out->pdispVal = object;
        return S_OK;
      }
      return E_FAIL;
    }
    out->vt = VT_I4;
    out->lVal = place;
    return S_OK;
  }

  // A native child window answers for itself: the question goes to its own object.
  template <typename Asking>
  static HRESULT Forward(HWND native, Asking asking) {
    const Oleacc* oleacc = BoundOleacc();
    if (oleacc == nullptr) return E_FAIL;
    ComRef<IAccessible> object;
    // The native object is asked about itself (CHILDID_SELF) and released by ComRef once asking
    // returns.
    const HRESULT found =
        oleacc->AccessibleObjectFromWindow(native, static_cast<DWORD>(OBJID_WINDOW), kIidAccessible, object.putVoid());
    // A success that leaves no object is turned into E_FAIL.
    if (FAILED(found) || !object) return FAILED(found) ? found : E_FAIL;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return asking(object.get(), self);
  }

  template <typename Reading, typename Asking>
  HRESULT answerText(const VARIANT& which, BSTR* out, Reading reading, Asking asking) const {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (HRESULT usable = check(); usable != S_OK) return usable;
    const Target target = resolve(which);
    if (target.kind == Target::None) return E_INVALIDARG;
    if (target.kind == Target::Native) return Forward(target.native, asking);
    return ReturnText(reading(target), out);
  }

  HRESULT noText(const VARIANT& which, BSTR* out) const {
    return answerText(which, out, [](const Target&) { return std::u16string(); },
                      [](IAccessible*, const VARIANT&) { return S_FALSE; });
  }

  HRESULT post(AccessibleWork work, int id) const {
    const UINT message = AccessibleMessage();
    // E_FAIL when the message could not be registered or the post fails.
    if (message == 0 || !::PostMessageW(window_, message, static_cast<WPARAM>(work), static_cast<LPARAM>(id))) {
      return E_FAIL;
    }
    return S_OK;
  }

  // The element table belongs to the window's thread, and a reader may hold the object after the window went.
  HRESULT check() const {
    // IsWindow is tested first, so a window that has gone reports disconnected even to a call from
    // another thread.
    if (!::IsWindow(window_)) return RPC_E_DISCONNECTED;
    if (::GetCurrentThreadId() != thread_) return RPC_E_WRONG_THREAD;
    return S_OK;
  }

  LONG references_ = 1;
  HWND window_;
  DWORD thread_;
};

}  // namespace

UINT AccessibleMessage() {
  // Registered once per process; a 0 from a failed registration is kept and makes every post fail.
  static const UINT message = ::RegisterWindowMessageW(L"VadidadUZ_AccessibleWork");
  return message;
}

bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Only the low 32 bits of lParam carry the object id, read as signed because OBJID_CLIENT is
  // negative.
  if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT) return false;
  const Oleacc* oleacc = BoundOleacc();
  if (oleacc == nullptr || !EnsureApartment()) return false;
  auto* object = new (std::nothrow) ClientObject(window);
  if (object == nullptr) return false;
  const ComRef<IAccessible> held(object);
  // A negative result is a failed HRESULT, and the window's own procedure then answers.
  result = oleacc->LresultFromObject(kIidAccessible, wParam, held.get());
  if (result < 0) return false;
  // Only the first ask queues the Announce, whose first run stores the children without telling
  // anything.
  if (GetWindowInt(window, p::kAccessibleAsked) == 0) {
    SetWindowProperty(window, p::kAccessibleAsked, 1);
    // What the reader reads now is what it is told of from here on.
    NoteAccessibleChange(window);
  }
  return true;
}

int FocusedElement(HWND window) {
  const HWND focus = ::GetFocus();
  if (focus == nullptr) return 0;
  // When the window itself has the focus, its element is kept in the kFocused property; when a
  // native window has it, the element table decides which element holds that window, 0 for none.
  if (focus == window) return GetWindowInt(window, p::kFocused);
  return ElementHoldingNativeFocus(ElementTable(), window, focus);
}

void AnnounceFocus(HWND window, int id) {
  // Focus inside a native child window is not announced here.
  if (::GetFocus() != window) return;
  const std::vector<AccessibleChild> children = AccessibleChildren(ElementTable(), window, id);
  long place = CHILDID_SELF;
  for (std::size_t i = 0; i < children.size(); ++i) {
    // A 0 id, or one not among the children, leaves the event on the client object itself.
    if (children[i].id == id) place = static_cast<long>(i + 1);
  }
  ::NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, place);
}

void NoteAccessibleChange(HWND window) {
  // kAnnouncePending keeps at most one Announce queued; nothing is queued before a reader has
  // asked.
  if (GetWindowInt(window, p::kAccessibleAsked) == 0 || GetWindowInt(window, p::kAnnouncePending) == 1) return;
  const UINT message = AccessibleMessage();
  if (message == 0) return;
  if (::PostMessageW(window, message, static_cast<WPARAM>(AccessibleWork::Announce), 0)) {
    // Set only after a successful post, so a failed post is tried again at the next presentation.
    SetWindowProperty(window, p::kAnnouncePending, 1);
  }
}

void AnnounceAccessibleChanges(HWND window) {
  // Cleared first, so a presentation made after this point queues a fresh Announce.
  SetWindowProperty(window, p::kAnnouncePending, 0);
  auto* told = GetWindowPointer<std::vector<AccessibleChild>*>(window, p::kAccessibleTold);
  std::vector<AccessibleChild> now = CurrentChildren(window);
  if (told == nullptr) {
    told = new (std::nothrow) std::vector<AccessibleChild>();
    if (told == nullptr) return;
    SetWindowProperty(window, p::kAccessibleTold, reinterpret_cast<std::intptr_t>(told));
    // The first answer is what the reader just read: nothing to tell yet.
    *told = std::move(now);
    return;
  }
  const DWORD tick = ::GetTickCount();
  // Unsigned subtraction stays right across the tick counter's wrap. Told last at 1000 and now
  // 1200: 200 is under 250, so no value is told in this pass. The decision is made once per pass,
  // so every value change in a told pass goes out.
  const bool valueMayBeTold =
      tick - static_cast<DWORD>(GetWindowProperty(window, p::kValueToldTick)) >= kValueChangeGapMs;
  for (const AccessibleEvent& event : AccessibleEvents(*told, now)) {
    const LONG child = event.child == 0 ? CHILDID_SELF : event.child;
    switch (event.change) {
      case AccessibleChange::Reorder:
        ::NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF);
        // A reader reads the new children, the focused one first.
        if (int focused = FocusedElement(window); focused != 0) AnnounceFocus(window, focused);
        break;
      case AccessibleChange::NameChange:
        ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, child);
        break;
      case AccessibleChange::StateChange:
        ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, child);
        break;
      case AccessibleChange::ValueChange:
        if (valueMayBeTold) {
          ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, child);
          SetWindowProperty(window, p::kValueToldTick, static_cast<std::intptr_t>(tick));
        } else {
          // Left as it was told, so that the next presentation tells it.
          const auto place = static_cast<std::size_t>(event.child - 1);
          now[place].value = (*told)[place].value;
        }
        break;
    }
  }
  *told = std::move(now);
}

void ForgetAccessible(HWND window) {
  // Deleting null does nothing, so this holds whether or not a reader ever asked; the property is
  // zeroed so that a later Announce starts a new list.
  delete GetWindowPointer<std::vector<AccessibleChild>*>(window, p::kAccessibleTold);
  SetWindowProperty(window, p::kAccessibleTold, 0);
}

}  // namespace tvl
