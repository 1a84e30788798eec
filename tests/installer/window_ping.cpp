// Asks a window of another process whether its thread still answers: WM_NULL sent with a time-out, again and
// again, as a system judges a window "not responding". Prints one "reply_ms=N" line per message, or
// "reply_ms=timeout" when the thread did not answer within the time-out, and "window=none" when no window of
// the class exists.
//
//   window_ping CLASS COUNT INTERVAL_MS TIMEOUT_MS

#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: window_ping CLASS COUNT INTERVAL_MS TIMEOUT_MS\n");
    return 2;
  }
  const int count = ::_wtoi(argv[2]);
  const DWORD interval = static_cast<DWORD>(::_wtoi(argv[3]));
  const UINT timeout = static_cast<UINT>(::_wtoi(argv[4]));
  HWND window = ::FindWindowW(argv[1], nullptr);
  if (!window) {
    std::printf("window=none\n");
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    const DWORD start = ::GetTickCount();
    DWORD_PTR result = 0;
    const LRESULT answered = ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeout, &result);
    if (answered) {
      std::printf("reply_ms=%lu\n", static_cast<unsigned long>(::GetTickCount() - start));
    } else {
      std::printf("reply_ms=timeout\n");
    }
    std::fflush(stdout);
    if (i + 1 < count) ::Sleep(interval);
  }
  return 0;
}
