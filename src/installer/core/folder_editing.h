#pragma once
// The texts of folder editing on the page: the folder a browsed choice installs into, the drive a typed folder is
// on and the two space texts. Code-page-936 in and out.

#include <string>
#include <string_view>

namespace tvl {

// The browsed folder + "\tarvola", or + "tarvola" when it already ends with a backslash (a drive root). The
// backslash is looked for as a character: in code page 936 its byte is also the second byte of many Chinese
// characters. An empty choice (the browser was cancelled) gives an empty text.
std::string FolderFromBrowsedChoice(std::string_view chosen);

// The text before the first ":\" of the folder; empty when it has none.
std::string DriveOfFolder(std::string_view folder);

// "所需空间：3.89MB": the payload's size as the product states it; it is not measured.
const std::string& RequiredSpaceText();

// "可用空间：" + free + " GB".
std::string FreeSpaceCaption(std::string_view free);

}  // namespace tvl
