// What a screen reader finds in another process's window, asked through oleacc as readers ask:
//   accessible_probe list CLASS          one line per child of the window's client object:
//                                        role<TAB>name<TAB>state<TAB>left,top,width,height<TAB>value<TAB>action
//                                        (state as hex, the place relative to the window's top-left corner; a
//                                        property the child's object does not answer shows as !HRESULT)
//   accessible_probe press CLASS NAME    carries out the default action of the first child with that name
// CLASS names the top-level window class to look for. Output is UTF-8; the exit code is 0 when the window's
// object and its child count were read (and the press was made), 2 when the window was not found, 3 when a call
// failed (its HRESULT is printed).

#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
  if (text == nullptr) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();
  return out;
}

std::string Take(BSTR text) {
  std::string out = text ? Utf8(text, static_cast<int>(::SysStringLen(text))) : std::string();
  ::SysFreeString(text);
  return out;
}

std::string Failed(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "!%08lx", static_cast<unsigned long>(result));
  return text;
}

int Fail(const char* what, HRESULT result) {
  std::printf("%s failed: 0x%08lx\n", what, static_cast<unsigned long>(result));
  return 3;
}

VARIANT Child(long id) {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::printf("usage: accessible_probe list|press CLASS [NAME]\n");
    return 1;
  }
  const std::wstring command = argv[1];
  HWND window = ::FindWindowW(argv[2], nullptr);
  if (window == nullptr) {
    std::printf("no window of class %s\n", Utf8(argv[2]).c_str());
    return 2;
  }
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccessible* client = nullptr;
  HRESULT result = ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&client));
  if (FAILED(result) || client == nullptr) return Fail("AccessibleObjectFromWindow", result);
  long count = 0;
  if (result = client->get_accChildCount(&count); FAILED(result)) return Fail("get_accChildCount", result);
  RECT windowRect{};
  ::GetWindowRect(window, &windowRect);
  int code = 0;
  bool pressed = false;
  for (long id = 1; id <= count; ++id) {
    VARIANT child = Child(id);
    BSTR name = nullptr;
    result = client->get_accName(child, &name);
    const std::string nameText = FAILED(result) ? Failed(result) : Take(name);
    if (command == L"press") {
      if (argc < 4 || nameText != Utf8(argv[3]) || pressed) continue;
      pressed = true;
      if (result = client->accDoDefaultAction(child); FAILED(result)) code = Fail("accDoDefaultAction", result);
      continue;
    }
    VARIANT role;
    VARIANT state;
    ::VariantInit(&role);
    ::VariantInit(&state);
    const HRESULT roleResult = client->get_accRole(child, &role);
    const HRESULT stateResult = client->get_accState(child, &state);
    long left = 0, top = 0, width = 0, height = 0;
    const HRESULT placeResult = client->accLocation(&left, &top, &width, &height, child);
    BSTR value = nullptr;
    BSTR action = nullptr;
    client->get_accValue(child, &value);
    client->get_accDefaultAction(child, &action);
    const std::string roleText = FAILED(roleResult) || role.vt != VT_I4 ? Failed(roleResult)
                                                                          : std::to_string(role.lVal);
    char stateText[16];
    std::snprintf(stateText, sizeof stateText, "%lx", static_cast<unsigned long>(state.lVal));
    std::printf("%s\t%s\t%s\t%ld,%ld,%ld,%ld\t%s\t%s\n", roleText.c_str(), nameText.c_str(),
                FAILED(stateResult) || state.vt != VT_I4 ? Failed(stateResult).c_str() : stateText,
                FAILED(placeResult) ? 0 : left - windowRect.left, FAILED(placeResult) ? 0 : top - windowRect.top,
                width, height, Take(value).c_str(), Take(action).c_str());
  }
  if (command == L"press" && !pressed) {
    std::printf("no child named %s\n", argc >= 4 ? Utf8(argv[3]).c_str() : "");
    code = 3;
  }
  client->Release();
  std::fflush(stdout);
  return code;
}
