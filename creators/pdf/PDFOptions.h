#pragma once
// The PDF creator's settings, kept between runs as values under the program's key below
// HKEY_CURRENT_USER: loaded when made, saved when destroyed. The values are read only when
// "PDFTransTime" holds a non-zero number; otherwise every member keeps its default.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"
#include "platform/settings/Registry.h"

#include <string>

class PDFOptions {
public:
    PDFOptions();
    virtual ~PDFOptions();
    PDFOptions(const PDFOptions&) = delete;
    PDFOptions& operator=(const PDFOptions&) = delete;

    virtual void Load();
    virtual void Save();

    // 0 forward, 1 reverse, 2 random.
    int direction = 0;
    int transitionTime = 2;
    // Seconds each slide-show page is shown.
    int delay = 2;
    bool repeat = false;
    bool fullScreen = false;
    bool manual = false;
    // 0x00BBGGRR.
    COLORREF backgroundColor = 0;
    // Output folder of the one-file-per-picture build.
    std::string folderPath;

private:
    HKEY root_ = HKEY_CURRENT_USER;
    std::string keyPath_;
};
