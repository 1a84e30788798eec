#pragma once
// What the install job hands to the Windows registration of the installed product.

#include <cstdint>
#include <string>
#include <string_view>

namespace tvl {

// Texts of the uninstall entry and the shortcuts, code-page-936.
struct ProductRegistration {
  std::string displayName;
  std::string iconPath;
  std::string version;
  std::string publisher;
  std::string uninstallCommand;
  std::string aboutAddress;
  std::string installLocation;  // with a trailing backslash
  std::string programPath;
  std::uint32_t estimatedSizeKb = 0;  // the payload's files unpacked, in kilobytes
};

struct ShortcutChoices {
  bool startMenuGroup = true;
  bool quickLaunch = true;  // also the install-folder shortcut and the taskbar pin
  bool desktop = true;
};

// The Run-key entry that starts the autorun program at boot.
struct AutorunEntry {
  std::string valueName;
  std::string programPath;
  std::string argument;
};

// installDir has no trailing backslash; aboutAddress is the vendor's home page; payloadBytes the sum of the
// payload's file sizes.
ProductRegistration ProductRegistrationFor(std::string_view installDir, std::string_view aboutAddress,
                                           std::uint64_t payloadBytes);

AutorunEntry AutorunEntryFor(std::string_view installDir);

// The product's name as Windows lists it, "塔沃拉软件助手".
const std::string& ProductDisplayName();

}  // namespace tvl
