#include "base/temporary_file.h"

#include "base/tick_count.h"
#include "base/unlinked_files.h"
#include "base/wide_text.h"

#include <algorithm>
#include <array>
#include <random>
#include <utility>

#include <windows.h>

namespace tvl {
namespace {

constexpr int kNameAttempts = 64;

std::u16string RandomHex(std::mt19937_64& engine) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  std::uint64_t value = engine();
  for (int i = 0; i < 16; ++i, value >>= 4) text += kDigits[value & 0xF];
  return text;
}

std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct CreatedFile {
  UniqueFile file;
  std::u16string path;
};

// CREATE_NEW refuses any name that already exists, whatever it is; a taken name only means another try.
CreatedFile CreateExclusive(std::string_view stem, std::string_view extension, DWORD access, DWORD flags) {
  const std::u16string folder = TemporaryFolder();
  if (folder.empty()) return {};
  std::random_device device;
  std::mt19937_64 engine((static_cast<std::uint64_t>(device()) << 32) ^ device() ^ TickNow() ^
                         (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 16) ^ ::GetCurrentThreadId());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::u16string path = folder + Widen(stem) + u"-" + RandomHex(engine) + Widen(extension);
    UniqueFile file(::CreateFileW(Wide(path), access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | flags,
                                  nullptr));
    if (file) return {std::move(file), std::move(path)};
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

}  // namespace

std::u16string TemporaryFolder() {
  std::u16string folder(MAX_PATH + 1, u'\0');
  const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), Wide(folder));
  if (length == 0 || length >= folder.size()) return {};
  folder.resize(length);
  if (folder.back() != u'\\') folder += u'\\';
  return folder;
}

TemporaryFile TemporaryFile::Open(std::string_view stem, std::string_view extension) {
  CreatedFile created =
      CreateExclusive(stem, extension, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_FLAG_DELETE_ON_CLOSE);
  if (!created.file) return {};
  return TemporaryFile(std::move(created.file), std::move(created.path));
}

TemporaryFile TemporaryFile::Open(std::string_view stem, std::string_view extension, ByteView contents) {
  TemporaryFile file = Open(stem, extension);
  if (!file || !WriteOpenFile(file.handle(), contents)) return {};
  return file;
}

TemporaryFile TemporaryFile::Write(std::string_view stem, std::string_view extension, ByteView contents) {
  CreatedFile created = CreateExclusive(stem, extension, GENERIC_WRITE, 0);
  if (!created.file) return {};
  // The owner first, so that a failed write is deleted too; it holds only the path, as a closed file needs.
  TemporaryFile owner(UniqueFile(), std::move(created.path));
  const bool written = WriteOpenFile(created.file.get(), contents);
  created.file.reset();  // before the owner may delete it: an open file without sharing cannot be deleted
  if (!written) return {};
  return owner;
}

TemporaryFile::TemporaryFile(UniqueFile file, std::u16string path) : file_(std::move(file)), path_(std::move(path)) {}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : file_(std::move(other.file_)), path_(std::exchange(other.path_, {})) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    remove();
    file_ = std::move(other.file_);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TemporaryFile::~TemporaryFile() { remove(); }

void TemporaryFile::remove() {
  if (path_.empty()) return;
  // An open file goes with its handle; a closed one by its name.
  if (file_) {
    file_.reset();
  } else {
    ::DeleteFileW(Wide(path_));
  }
  path_.clear();
}

std::optional<Bytes> TemporaryFile::readAll(std::size_t maxBytes) const {
  if (!file_) return std::nullopt;
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN)) return std::nullopt;
  Bytes bytes;
  std::array<std::uint8_t, 4096> buffer;
  while (bytes.size() < maxBytes) {
    DWORD read = 0;
    if (!::ReadFile(file_.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      return std::nullopt;
    }
    if (read == 0) break;
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + std::min<std::size_t>(read, maxBytes - bytes.size()));
  }
  return bytes;
}

}  // namespace tvl
