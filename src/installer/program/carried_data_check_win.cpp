#include "installer/program/carried_data_check.h"

#include "base/kernel_handles.h"
#include "base/message_pump.h"
#include "base/phase_marks.h"
#include "base/run_log.h"
#include "base/tick_count.h"

#include "embedded_ids.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>
#include <zlib.h>

namespace tvl {
namespace {

constexpr char kRecordMagic[8] = {'T', 'V', 'L', 'C', 'R', 'C', '3', '2'};
constexpr std::uint32_t kRecordRowBytes = 12;
constexpr std::uint32_t kMaxRecordBytes = 4096;
constexpr std::uint32_t kChunkBytes = 1u << 20;

struct Carried {
  int resource;
  const char* name;
};

// Every one of these must be in the record: a record that leaves one out is itself damaged.
constexpr std::array<Carried, 4> kCarried = {{
    {TVL_RES_PAYLOAD, "the payload (the product's files)"},
    {TVL_RES_SKIN_PACK, "the skin pack"},
    {TVL_RES_INSTALLER_IMAGE_PACK, "the installer's image pack"},
    {TVL_RES_AGREEMENT, "the agreement"},
}};

std::uint32_t Read32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint16_t Read16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

struct Section {
  std::uint32_t address;
  std::uint32_t rawSize;
  std::uint32_t rawOffset;
};

// The running executable's file, read at given offsets.
class ModuleFile {
 public:
  // Opened by its path for reading, sharing reading only: nobody writes or deletes it while it is checked.
  bool open() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
      const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) {
        error_ = ::GetLastError();
        return false;
      }
      if (length < path.size()) break;
      if (path.size() >= 32768) {
        error_ = ERROR_FILENAME_EXCED_RANGE;
        return false;
      }
      path.resize(path.size() * 2);
    }
    file_.reset(::CreateFileW(path.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file_) error_ = ::GetLastError();
    return static_cast<bool>(file_);
  }

  // Exactly size bytes at offset, or false with the system's error (ERROR_HANDLE_EOF for a short file).
  bool readAt(std::uint64_t offset, void* out, std::uint32_t size) {
    auto* into = static_cast<std::uint8_t*>(out);
    while (size > 0) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD read = 0;
      if (!::ReadFile(file_.get(), into, size, &read, &at)) {
        error_ = ::GetLastError();
        return false;
      }
      if (read == 0) {
        error_ = ERROR_HANDLE_EOF;
        return false;
      }
      into += read;
      offset += read;
      size -= read;
    }
    return true;
  }

  std::uint32_t error() const { return error_; }

 private:
  UniqueFile file_;
  std::uint32_t error_ = 0;
};

// The section table, read from the file's own headers.
bool ReadSections(ModuleFile& file, std::vector<Section>& sections) {
  std::uint8_t dos[64];
  if (!file.readAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
  const std::uint32_t peAt = Read32(dos + 0x3C);
  std::uint8_t pe[24];
  if (!file.readAt(peAt, pe, sizeof pe) || std::memcmp(pe, "PE\0\0", 4) != 0) return false;
  const std::uint16_t count = Read16(pe + 6);
  const std::uint16_t optionalSize = Read16(pe + 20);
  std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * 40);
  if (count == 0 || !file.readAt(std::uint64_t{peAt} + 24 + optionalSize, table.data(),
                                 static_cast<std::uint32_t>(table.size()))) {
    return false;
  }
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* header = table.data() + i * 40;
    sections.push_back({Read32(header + 12), Read32(header + 16), Read32(header + 20)});
  }
  return true;
}

struct Located {
  bool found = false;
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
};

// Where a resource's bytes lie in the file. The resource table is looked up in the loaded image; the data's
// address is only computed there, never read.
Located Locate(int resource, const std::vector<Section>& sections) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!info) return {};
  HGLOBAL loaded = ::LoadResource(module, info);
  const DWORD size = ::SizeofResource(module, info);
  if (!loaded) return {};
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(loaded) -
                                                  reinterpret_cast<std::uintptr_t>(module));
  for (const Section& section : sections) {
    if (address >= section.address && address + size <= std::uint64_t{section.address} + section.rawSize) {
      return {true, section.rawOffset + (address - section.address), size};
    }
  }
  return {};
}

// The CRC-32 of size bytes at offset, read a chunk at a time.
std::optional<std::uint32_t> Crc32Of(ModuleFile& file, std::uint64_t offset, std::uint32_t size) {
  std::vector<std::uint8_t> chunk(std::min(size, kChunkBytes));
  uLong crc = ::crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const std::uint32_t part = std::min(size, kChunkBytes);
    if (!file.readAt(offset, chunk.data(), part)) return std::nullopt;
    crc = ::crc32(crc, chunk.data(), part);
    offset += part;
    size -= part;
  }
  return static_cast<std::uint32_t>(crc);
}

// Microseconds on the performance counter, for the check's cost in the log.
std::uint64_t MicrosecondsNow() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER now{};
  if (!::QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 || !::QueryPerformanceCounter(&now)) {
    return std::uint64_t{TickNow()} * 1000;
  }
  return static_cast<std::uint64_t>(now.QuadPart / frequency.QuadPart * 1'000'000 +
                                    now.QuadPart % frequency.QuadPart * 1'000'000 / frequency.QuadPart);
}

std::string Unreadable(const ModuleFile& file) {
  return "the installer's own file cannot be read (" + LogError(file.error()) + ")";
}

// The check's result, published by the thread that ran it.
std::atomic<bool> checkStarted{false};
std::atomic<bool> checkDone{false};
std::optional<std::string> checkResult;

HANDLE DoneEvent() {
  static const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

DWORD WINAPI CheckThread(void*) {
  std::optional<std::string> result;
  try {
    result = CheckCarriedData();
  } catch (...) {
    result = "the check of the carried data ran out of memory";
  }
  checkResult = std::move(result);
  checkDone.store(true, std::memory_order_release);
  if (HANDLE event = DoneEvent()) ::SetEvent(event);
  return 0;
}

}  // namespace

std::optional<std::string> CheckCarriedData() {
  MarkPhase("carried data check started");
  const std::uint64_t start = MicrosecondsNow();
  ModuleFile file;
  if (!file.open()) return Unreadable(file);
  std::vector<Section> sections;
  if (!ReadSections(file, sections)) {
    return file.error() ? Unreadable(file) : std::string("the installer's own file is not a whole program");
  }

  const Located record = Locate(TVL_RES_CARRIED_CHECKSUMS, sections);
  if (!record.found) return std::string("the record of the carried data's checksums is missing");
  if (record.size < sizeof kRecordMagic + 4 || record.size > kMaxRecordBytes) {
    return std::string("the record of the carried data's checksums is damaged");
  }
  std::vector<std::uint8_t> rows(record.size);
  if (!file.readAt(record.offset, rows.data(), record.size)) return Unreadable(file);
  const std::uint32_t count = Read32(rows.data() + sizeof kRecordMagic);
  if (std::memcmp(rows.data(), kRecordMagic, sizeof kRecordMagic) != 0 ||
      record.size != sizeof kRecordMagic + 4 + std::uint64_t{count} * kRecordRowBytes) {
    return std::string("the record of the carried data's checksums is damaged");
  }

  std::uint64_t checkedBytes = 0;
  for (const Carried& carried : kCarried) {
    const std::uint8_t* row = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* candidate = rows.data() + sizeof kRecordMagic + 4 + i * kRecordRowBytes;
      if (Read32(candidate) == static_cast<std::uint32_t>(carried.resource)) row = candidate;
    }
    if (!row) return std::string("the record of the carried data's checksums is damaged");
    const Located data = Locate(carried.resource, sections);
    if (!data.found) return std::string(carried.name) + " is missing";
    if (data.size != Read32(row + 4)) {
      return std::string(carried.name) + " is damaged: " + std::to_string(data.size) + " bytes, " +
             std::to_string(Read32(row + 4)) + " when built";
    }
    const std::optional<std::uint32_t> crc = Crc32Of(file, data.offset, data.size);
    if (!crc) return Unreadable(file);
    if (*crc != Read32(row + 8)) return std::string(carried.name) + " is damaged: its checksum does not match";
    checkedBytes += data.size;
  }
  MarkPhase("carried data checked");
  const std::uint64_t took = MicrosecondsNow() - start;
  const std::uint64_t perMiB = checkedBytes ? took * (1u << 20) / checkedBytes : 0;
  LogLine("carried data checked: " + std::to_string(checkedBytes) + " bytes whole (" + std::to_string(took) +
          " us, " + std::to_string(perMiB) + " us per MiB)");
  return std::nullopt;
}

void StartCarriedDataCheck() {
  if (checkStarted.exchange(true)) return;
  DoneEvent();  // made before the thread can set it
  const UniqueKernelHandle thread(::CreateThread(nullptr, 0, CheckThread, nullptr, 0, nullptr));
  if (!thread) checkStarted.store(false);
}

std::optional<std::string> CarriedDataDamage() {
  if (!checkStarted.load()) return CheckCarriedData();
  while (!checkDone.load(std::memory_order_acquire)) {
    if (HANDLE event = DoneEvent()) {
      WaitPumpingFor(event, 1000);
    } else {
      WaitPumping(10);
    }
  }
  return checkResult;
}

}  // namespace tvl
