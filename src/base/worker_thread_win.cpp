#include "base/worker_thread.h"

#include "base/callback_guard.h"

#include <utility>

namespace tvl {

WorkerThread::WorkerThread(const char* name, std::function<void()> work) : name_(name), work_(std::move(work)) {
  // Last, once every member the thread reads is in place.
  thread_ = ::CreateThread(nullptr, 0, &WorkerThread::Run, this, 0, nullptr);
}

WorkerThread::~WorkerThread() { join(); }

void WorkerThread::join() {
  if (thread_ != nullptr) {
    ::WaitForSingleObject(thread_, INFINITE);
    ::CloseHandle(thread_);
    thread_ = nullptr;
  } else if (work_) {
    runGuarded();
  }
  work_ = nullptr;
}

DWORD WINAPI WorkerThread::Run(void* self) {
  static_cast<WorkerThread*>(self)->runGuarded();
  return 0;
}

void WorkerThread::runGuarded() {
  GuardCallback(name_, [this] { work_(); });
}

}  // namespace tvl
