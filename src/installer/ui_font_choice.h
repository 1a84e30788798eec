#pragma once
// The page's choice of the UI default font name.

namespace tvl {

// "微软雅黑" when GDI+ can make a regular font of that family at em size 12; otherwise the name stays as it is
// ("宋体" from start-up). Needs GDI+ started.
void ChooseUiDefaultFont();

}  // namespace tvl
