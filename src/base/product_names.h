#pragma once
// The names the installer and the installed product's own programs must agree on: the programs' files, the ini
// files beside them and the section the tags are in, the registry keys, and the name the product goes by.
// ASCII names are plain bytes, the same in code page 936 and, widened, in UTF-16; the display name is UTF-16.

#include <string_view>

namespace tvl::product {

// What Windows lists the product as; also its shortcuts' name, its Run value and its uninstall key.
inline constexpr std::u16string_view kDisplayName = u"塔沃拉软件助手";

inline constexpr std::string_view kMainProgramFile = "TvlSoftMain.exe";
inline constexpr std::string_view kUninstallerFile = "TvlUninstall.exe";
inline constexpr std::string_view kAutorunFile = "TvlSoftRun.exe";

// The distribution tags the installer hands to the main program, in this section.
inline constexpr std::string_view kLoginConfigFile = "LoginConfig.ini";
inline constexpr std::string_view kLoginConfigSection = "SignIn";
// The markers the report thread leaves for the product.
inline constexpr std::string_view kSuccessMarkerFile = "TvlIs.ini";
inline constexpr std::string_view kPromotionMarkerFile = "Promotion.ini";

// Under HKEY_LOCAL_MACHINE, in the 32-bit view. The uninstall entry is the display name under kUninstallKeys.
inline constexpr std::string_view kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kUninstallKeys = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

}  // namespace tvl::product
