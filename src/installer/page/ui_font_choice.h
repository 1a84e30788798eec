#pragma once
// The page's choice of the UI default font name.

namespace tvl {

// "微软雅黑" when GDI+ can make a regular font of that family at em size 12; else "宋体" when it can make that;
// else the family GDI+ gives the system's GUI font, so that a system without the Chinese faces (an XP without
// East Asian support) still shows the page's texts, in its own face. Needs GDI+ started.
void ChooseUiDefaultFont();

}  // namespace tvl
