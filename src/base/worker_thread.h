#pragma once
// Work run on a thread of its own, made with CreateThread (the shipped programs link no std::thread). Windows only.

#include <functional>

#include <windows.h>

namespace tvl {

// Starts work on a new thread at construction; join() waits for it to end, and the destructor joins too. Where no
// thread can be made, join() does the work on the calling thread instead: it is done once either way. An
// exception out of the work stops at GuardCallback (logged with name) and goes no further.
class WorkerThread {
 public:
  WorkerThread(const char* name, std::function<void()> work);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  void join();

 private:
  static DWORD WINAPI Run(void* self);
  void runGuarded();

  const char* name_;
  std::function<void()> work_;
  HANDLE thread_ = nullptr;
};

}  // namespace tvl
