#pragma once
// The texts of folder editing on the page: the folder a browsed choice installs into, the drive a typed folder is
// on, the two space texts and what they allow. Code-page-936 in and out.

#include <cstdint>
#include <string>
#include <string_view>

namespace tvl {

// The browsed folder + "\tarvola", or + "tarvola" when it already ends with a backslash (a drive root). The
// backslash is looked for as a character: in code page 936 its byte is also the second byte of many Chinese
// characters. An empty choice (the browser was cancelled) gives an empty text.
std::string FolderFromBrowsedChoice(std::string_view chosen);

// The text before the first ":\" of the folder; empty when it has none.
std::string DriveOfFolder(std::string_view folder);

// "所需空间：" + the megabytes to two decimals + "MB", as "所需空间：3.89MB".
std::string RequiredSpaceText(std::uint64_t requiredBytes);

// "可用空间：" + free + " GB".
std::string FreeSpaceCaption(std::string_view free);

// What became of the question about the folder's drive.
enum class FreeSpaceAnswer { Known, Failed, NoAnswer };

// The two space texts and what they mean for the install buttons.
struct SpaceView {
  std::string requiredText;
  std::string freeText;
  bool installEnabled = false;  // false for a drive that cannot be asked, did not answer, or has less than 0.05 GB
  bool tooSmall = false;        // the drive answered with fewer free bytes than required
};

// Known: "可用空间：" + the gigabytes to one decimal + " GB"; Failed: "可用空间：0 GB"; NoAnswer: "可用空间：未知".
SpaceView SpaceViewFor(FreeSpaceAnswer answer, std::uint64_t freeBytes, std::uint64_t requiredBytes);

// "磁盘空间不足，请选择其他安装目录！": an install button's answer when the drive is too small.
const std::string& NotEnoughSpaceMessage();

}  // namespace tvl
