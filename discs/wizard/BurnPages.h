#pragma once
// The create-disc wizard's seven pages as the sheet reaches them. Each page's own controls
// and flow come with its own work; until then a page keeps what the sheet tells it, so the
// sheet runs through them.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"

#include <cstdint>
#include <string>

class CBurnPage : public PropertyPage {
public:
    CBurnPage() : PropertyPage("") {}
    // The wizard's one help topic, whichever page is shown.
    void OnHelp() override;
};

class CBurnWelcomePage : public CBurnPage {};
class CBurnSelTabPage : public CBurnPage {};
class CBurnSlideshowPage : public CBurnPage {};
class CBurnSummaryPage : public CBurnPage {};

// Shows the build's status (with a busy animation) while the build runs, then its result.
class CBurnSelMediaPage : public CBurnPage {
public:
    virtual void ShowStatus(const std::string& text, bool animate)
    {
        status = text;
        animating = animate;
    }
    virtual void StopAnimation() { animating = false; }
    virtual void OnEraseResult(bool erased) { lastErase = erased ? 1 : 0; }
    virtual void OnBuildEnded(bool built, std::uint64_t totalSize, int errorCode, const std::string& errorPath)
    {
        buildResult = built ? 1 : 0;
        builtSize = totalSize;
        buildError = errorCode;
        buildErrorPath = errorPath;
    }

    std::string status;
    bool animating = false;
    int lastErase = -1;
    int buildResult = -1;
    std::uint64_t builtSize = 0;
    int buildError = 0;
    std::string buildErrorPath;
};

// Shows the passes' progress and status.
class CBurnProgressPage : public CBurnPage {
public:
    virtual void ShowStatus(const std::string& text) { status = text; }
    virtual void OnProgress(WPARAM position, LPARAM remainingMs)
    {
        this->position = position;
        this->remainingMs = remainingMs;
    }

    std::string status;
    WPARAM position = 0;
    LPARAM remainingMs = 0;
};

// Ends the wizard with the result: 0 success, 1 error, 2 cancelled.
class CBurnFinishPage : public CBurnPage {
public:
    virtual void SetResult(int value) { result = value; }
    int result = -1;
};
