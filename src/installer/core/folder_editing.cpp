#include "installer/core/folder_editing.h"

#include "base/codepage.h"
#include "installer/core/install_dir.h"
#include "installer/core/payload_size.h"

namespace tvl {
namespace {

// A lead byte of a two-byte code-page-936 character.
bool IsLeadByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

bool EndsWithBackslashCharacter(std::string_view text) {
  bool lastIsBackslash = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(text[i]) && i + 1 < text.size()) {
      lastIsBackslash = false;
      ++i;
    } else {
      lastIsBackslash = text[i] == '\\';
    }
  }
  return lastIsBackslash;
}

}  // namespace

std::string FolderFromBrowsedChoice(std::string_view chosen) {
  if (chosen.empty()) return {};
  std::string folder(chosen);
  folder += EndsWithBackslashCharacter(chosen) ? "tarvola" : "\\tarvola";
  return folder;
}

std::string DriveOfFolder(std::string_view folder) {
  // ':' is never the second byte of a two-byte character, so a byte search finds the real one.
  std::size_t at = folder.find(":\\");
  return at == std::string_view::npos ? std::string() : std::string(folder.substr(0, at));
}

std::string RequiredSpaceText(std::uint64_t requiredBytes) {
  static const std::string prefix = Cp936FromUtf16(u"所需空间：");
  return prefix + MegabytesText(requiredBytes) + "MB";
}

std::string FreeSpaceCaption(std::string_view free) {
  static const std::string prefix = Cp936FromUtf16(u"可用空间：");
  return prefix + std::string(free) + " GB";
}

SpaceView SpaceViewFor(FreeSpaceAnswer answer, std::uint64_t freeBytes, std::uint64_t requiredBytes) {
  static const std::string unknown = Cp936FromUtf16(u"可用空间：未知");
  SpaceView view;
  view.requiredText = RequiredSpaceText(requiredBytes);
  switch (answer) {
    case FreeSpaceAnswer::Known: {
      const std::string free = FreeSpaceTextFromBytes(freeBytes);
      view.freeText = FreeSpaceCaption(free);
      view.installEnabled = free != "0";
      view.tooSmall = freeBytes < requiredBytes;
      break;
    }
    case FreeSpaceAnswer::Failed:
      view.freeText = FreeSpaceCaption("0");
      break;
    case FreeSpaceAnswer::NoAnswer:
      view.freeText = unknown;
      break;
  }
  return view;
}

const std::string& NotEnoughSpaceMessage() {
  static const std::string text = Cp936FromUtf16(u"磁盘空间不足，请选择其他安装目录！");
  return text;
}

}  // namespace tvl
