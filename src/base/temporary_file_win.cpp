#include "base/temporary_file.h"

#include "base/wide_text.h"
#include "base/kernel_handles.h"
#include "base/tick_count.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>

#include <windows.h>

namespace tvl {
namespace {

constexpr int kNameAttempts = 64;

// The folder Windows reports for temporary files, with its trailing backslash.
std::u16string TemporaryFolder() {
  std::u16string folder(MAX_PATH + 1, u'\0');
  DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), reinterpret_cast<wchar_t*>(folder.data()));
  if (length == 0 || length > folder.size()) return {};
  folder.resize(length);
  return folder;
}

std::u16string CandidateName(std::mt19937_64& random) {
  char name[32];
  std::snprintf(name, sizeof(name), "tvl%016llx.tmp", static_cast<unsigned long long>(random()));
  return std::u16string(name, name + std::char_traits<char>::length(name));
}

bool WriteAll(HANDLE file, ByteView contents) {
  std::size_t written = 0;
  while (written < contents.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size() - written, 1u << 30));
    DWORD done = 0;
    if (!::WriteFile(file, contents.data() + written, chunk, &done, nullptr) || done == 0) return false;
    written += done;
  }
  return true;
}

}  // namespace

TemporaryFile TemporaryFile::Create(ByteView contents) {
  std::u16string folder = TemporaryFolder();
  if (folder.empty()) return {};
  std::random_device seed;
  std::mt19937_64 random((std::uint64_t{seed()} << 32) ^ seed() ^ ::GetCurrentProcessId() ^ TickNow());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::u16string path = folder + CandidateName(random);
    // CREATE_NEW refuses any name that already exists, whatever it is.
    UniqueFile file(
        ::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!file) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return {};
    }
    TemporaryFile owner(std::move(path));
    bool written = WriteAll(file.get(), contents);
    file.reset();  // before the owner may delete it: an open file without sharing cannot be deleted
    if (!written) return {};
    return owner;
  }
  return {};
}

TemporaryFile::TemporaryFile(std::u16string widePath) : widePath_(std::move(widePath)) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept : widePath_(std::exchange(other.widePath_, {})) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    remove();
    widePath_ = std::exchange(other.widePath_, {});
  }
  return *this;
}

TemporaryFile::~TemporaryFile() { remove(); }

void TemporaryFile::remove() {
  if (widePath_.empty()) return;
  ::DeleteFileW(Wide(widePath_));
  widePath_.clear();
}

}  // namespace tvl
