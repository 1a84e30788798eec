// The installer's unpack step against the least a program can do for the same result: read the archive, inflate
// each entry with zlib and write its bytes. Both take turns into fresh folders; the medians and the ratio of the
// rates are printed.
//
//   unpack_bench <archive.zip> <scratch folder> <runs>
//
// Output lines (tab-separated):
//   unpack <ours|direct> <median ms> <MB/s of unpacked bytes>
//   unpack-ratio <ours rate / direct rate>

#include "base/bytes.h"
#include "base/codepage.h"
#include "base/kernel_handles.h"
#include "base/utf8.h"
#include "installer/job/unpack_archive.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include <windows.h>

namespace {

using tvl::UniqueFile;

static_assert(sizeof(wchar_t) == sizeof(char16_t));

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "unpack_bench: %s\n", message.c_str());
  std::exit(1);
}

std::wstring WideOf(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::uint32_t U16(const std::vector<unsigned char>& bytes, std::size_t at) {
  if (at + 2 > bytes.size()) Fail("archive truncated");
  return bytes[at] | (bytes[at + 1] << 8);
}

std::uint32_t U32(const std::vector<unsigned char>& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) Fail("archive truncated");
  return U16(bytes, at) | (U16(bytes, at + 2) << 16);
}

std::vector<unsigned char> ReadFileBytes(const std::wstring& path) {
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) Fail("cannot open the archive");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) Fail("cannot size the archive");
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
    Fail("cannot read the archive");
  }
  return bytes;
}

void CreateFolderOnce(const std::wstring& folder, std::set<std::wstring>& made) {
  if (folder.empty() || made.count(folder)) return;
  std::size_t slash = folder.find_last_of(L'\\');
  if (slash != std::wstring::npos) CreateFolderOnce(folder.substr(0, slash), made);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  made.insert(folder);
}

// Reads the central directory, inflates each entry into memory with zlib, checks its CRC and writes it with one
// call. Returns the number of unpacked bytes.
std::uint64_t DirectUnpack(const std::wstring& archivePath, const std::wstring& target) {
  std::vector<unsigned char> zip = ReadFileBytes(archivePath);
  std::size_t end = zip.size() >= 22 ? zip.size() - 22 : 0;
  while (end > 0 && U32(zip, end) != 0x06054b50) --end;
  if (U32(zip, end) != 0x06054b50) Fail("no end of central directory");
  std::uint32_t count = U16(zip, end + 10);
  std::size_t at = U32(zip, end + 16);
  std::set<std::wstring> made;
  CreateFolderOnce(target, made);
  std::uint64_t total = 0;
  std::vector<unsigned char> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (U32(zip, at) != 0x02014b50) Fail("bad central header");
    std::uint32_t flags = U16(zip, at + 8);
    std::uint32_t method = U16(zip, at + 10);
    std::uint32_t crc = U32(zip, at + 16);
    std::uint32_t packedSize = U32(zip, at + 20);
    std::uint32_t size = U32(zip, at + 24);
    std::uint32_t nameLength = U16(zip, at + 28);
    std::uint32_t extraLength = U16(zip, at + 30);
    std::uint32_t commentLength = U16(zip, at + 32);
    std::size_t local = U32(zip, at + 42);
    if (at + 46 + nameLength > zip.size()) Fail("archive truncated");
    std::string raw(reinterpret_cast<const char*>(zip.data() + at + 46), nameLength);
    at += 46 + nameLength + extraLength + commentLength;

    std::u16string name = (flags & (1u << 11)) ? tvl::Utf16FromUtf8(raw) : tvl::Utf16FromCp936(raw);
    std::replace(name.begin(), name.end(), u'/', u'\\');
    std::wstring path = target + L"\\" + WideOf(name);
    if (!path.empty() && path.back() == L'\\') {
      path.pop_back();
      CreateFolderOnce(path, made);
      continue;
    }
    CreateFolderOnce(path.substr(0, path.find_last_of(L'\\')), made);

    std::size_t data = local + 30 + U16(zip, local + 26) + U16(zip, local + 28);
    if (data + packedSize > zip.size()) Fail("archive truncated");
    out.resize(size);
    if (method == 0) {
      std::copy_n(zip.data() + data, size, out.data());
    } else if (method == 8) {
      z_stream stream{};
      if (::inflateInit2(&stream, -MAX_WBITS) != Z_OK) Fail("inflateInit2");
      stream.next_in = zip.data() + data;
      stream.avail_in = packedSize;
      stream.next_out = out.data();
      stream.avail_out = size;
      int status = ::inflate(&stream, Z_FINISH);
      ::inflateEnd(&stream);
      if (status != Z_STREAM_END || stream.total_out != size) Fail("inflate failed");
    } else {
      Fail("unsupported method");
    }
    if (::crc32(0, out.data(), size) != crc) Fail("CRC mismatch");
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !::WriteFile(file.get(), out.data(), size, &written, nullptr) || written != size) Fail("write failed");
    total += size;
  }
  return total;
}

struct TreeSummary {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  bool operator==(const TreeSummary&) const = default;
};

void Summarise(const std::wstring& folder, TreeSummary& summary) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Summarise(folder + L"\\" + name, summary);
    } else {
      ++summary.files;
      summary.bytes += (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(child.c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(path.c_str());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: unpack_bench <archive.zip> <scratch folder> <runs>\n");
    return 2;
  }
  const std::wstring archive = argv[1];
  const std::wstring scratch = argv[2];
  const int runs = std::max(1, _wtoi(argv[3]));
  const std::string archiveCp936 = tvl::Cp936FromUtf16(std::u16string(archive.begin(), archive.end()));
  ::CreateDirectoryW(scratch.c_str(), nullptr);

  std::uint64_t unpackedBytes = 0;
  std::vector<double> ours, direct;
  // One warm-up of each, then the two take turns, each into a folder of its own that is removed untimed.
  for (int round = -1; round < runs; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool oursNow = (turn + round) % 2 == 0;
      std::wstring folder = scratch + L"\\" + (oursNow ? L"ours" : L"direct") + std::to_wstring(round + 1);
      RemoveTree(folder);
      auto start = std::chrono::steady_clock::now();
      if (oursNow) {
        if (!tvl::UnpackArchive(archiveCp936, tvl::Cp936FromUtf16(std::u16string(folder.begin(), folder.end())))) {
          Fail("UnpackArchive failed");
        }
      } else {
        unpackedBytes = DirectUnpack(archive, folder);
      }
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      TreeSummary summary;
      Summarise(folder, summary);
      if (round == -1 && summary.files == 0) Fail("nothing was unpacked");
      static TreeSummary expected = summary;
      if (!(summary == expected)) Fail("the two unpacks differ in files or bytes");
      RemoveTree(folder);
      if (round >= 0) (oursNow ? ours : direct).push_back(ms);
    }
  }
  RemoveTree(scratch);

  const double megabytes = static_cast<double>(unpackedBytes) / (1024.0 * 1024.0);
  const double oursMs = Median(ours);
  const double directMs = Median(direct);
  std::printf("unpack\tours\t%.2f\t%.1f\n", oursMs, megabytes / (oursMs / 1000.0));
  std::printf("unpack\tdirect\t%.2f\t%.1f\n", directMs, megabytes / (directMs / 1000.0));
  std::printf("unpack-ratio\t%.3f\n", directMs / oursMs);
  return 0;
}
