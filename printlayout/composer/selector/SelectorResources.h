#pragma once
// The chooser's texts.

namespace selector {

inline constexpr const char kSelectorTitle[] = "選擇圖片";     // dialog title
inline constexpr const char kViewerTitleTail[] = "圖片檢視器"; // after the zoom in the viewer's title
inline constexpr const char kColoursOther[] = "未知";          // a depth without a name
inline constexpr const char kColoursHigh[] = "高彩 (16 位元)"; // 15 and 16 bits
inline constexpr const char kColoursTrue[] = "全彩 (24 位元)"; // 24 and 32 bits

} // namespace selector
