#include "zip_builder.h"

#include "base/files.h"
#include "scratch_folder.h"

#include <zip.h>

#include <windows.h>

namespace tvl::testing {

Bytes MakeZip(const std::vector<ZipEntry>& entries) {
  static int made = 0;
  std::string path = TemporaryFolderPath() + "\\tvl-zip-" + std::to_string(::GetCurrentProcessId()) + "-" +
                     std::to_string(++made) + ".zip";
  zipFile archive = ::zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!archive) return {};
  bool ok = true;
  for (const ZipEntry& entry : entries) {
    bool folder = !entry.name.empty() && entry.name.back() == '/';
    zip_fileinfo info{};
    info.external_fa = folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
    ok = ok && ::zipOpenNewFileInZip64(archive, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       folder ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
    if (ok && !folder && !entry.contents.empty()) {
      ok =
          ::zipWriteInFileInZip(archive, entry.contents.data(), static_cast<unsigned>(entry.contents.size())) == ZIP_OK;
    }
    ok = ok && ::zipCloseFileInZip(archive) == ZIP_OK;
  }
  ok = ::zipClose(archive, nullptr) == ZIP_OK && ok;
  std::optional<Bytes> bytes = ReadWholeFile(path);
  RemoveTree(path);
  return ok && bytes ? *bytes : Bytes{};
}

std::vector<ZipEntry> SmallPayload() {
  return {
      {"TvlSoftMain.exe", "main program"},
      {"TvlUninstall.exe", "uninstaller"},
      {"TvlSoftRun.exe", "autorun"},
      {"Config/", ""},
      {"Config/main.ini", "[main]\r\nClose=1\r\n"},
      {"Skin/", ""},
      {"Skin/ResPack/", ""},
      {"Skin/ResPack/Skin.cdb", "CDB"},
  };
}

}  // namespace tvl::testing
