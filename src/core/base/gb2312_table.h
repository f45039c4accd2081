#pragma once

namespace velora {

// 87 rows × 94 columns: the characters of GB2312 codes A1A1 … F7FE in order.
constexpr int kGb2312Rows = 87;
constexpr int kGb2312Cols = 94;
const char16_t *Gb2312Table();

} // namespace velora
