#pragma once
// What the viewer's file commands share: their ids, their texts and the rules of a new name
// typed while the desktop hides extensions.

#include "platform/base/Types.h"

#include <string>

enum : UINT {
    ID_VIEWER_OPEN = 2258,
    ID_VIEWER_COPY_PICTURE = 2260,
    ID_VIEWER_DELETE = 2261,
    ID_VIEWER_RENAME = 2262,
    ID_VIEWER_SET_CAPTION = 2263,
    ID_VIEWER_CONVERT_FORMAT = 2268,
    ID_VIEWER_PASTE = 2273,
    ID_VIEWER_COPY_TO = 2274,
    ID_VIEWER_MOVE_TO = 2275,
    ID_VIEWER_SAVE_AS = 2280,
    ID_VIEWER_CUT_FILE = 2281,
    ID_VIEWER_TIME_STAMP = 2284,
    ID_VIEWER_ROTATE_FLIP = 2285,
    // The browser's command of the rotate tool, which the viewer's runs over its picture.
    kBatchConvertCommand = 2043,
    kBatchRotateCommand = 2044,
    kBatchTimeStampCommand = 2047,
};

// The question before an edited picture is deleted, and its caption.
inline constexpr char kDeleteEditedText[] = "若刪除之，您將不能儲存您對這幅圖像所做的修改。\n您要執行此刪除作業嗎?";
inline constexpr char kDeleteEditedCaption[] = "放棄改變";
// The clipboard's failure, the open dialog's title and the name of a pasted picture.
inline constexpr char kClipboardErrorText[] = "剪貼簿錯誤";
inline constexpr char kOpenFilesTitle[] = "開啟檔案";
inline constexpr char kPastedPictureName[] = "剪輯";
inline constexpr char kCopyPictureFailedText[] = "無法複製圖像。";

// The name a rename shows for fileName: without its extension when hideExtensions is set and
// the name has a dot after its first character (the extension, from the last dot, goes to
// *kept), else the name itself (*kept empty).
std::string NameShownForRename(const std::string& fileName, bool hideExtensions, std::string* kept);
// The name a typed name stands for: with a kept extension that the typed name does not end in
// (compared with case), the kept extension appended.
std::string NameAfterRename(const std::string& typed, const std::string& kept);
// The desktop's "HideFileExt" switch (this desktop has none: 0 unless the setting is stored).
bool DesktopHidesExtensions();
// name, or name_1, name_2, ... (sep: the rename separator) before the extension, the first
// that names nothing in folder.
std::string UniqueFileName(const std::string& folder, const std::string& name, const std::string& extension,
                           char separator);
