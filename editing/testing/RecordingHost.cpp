#include "editing/testing/RecordingHost.h"

#include <algorithm>

RecordingHost::~RecordingHost()
{
    for (Dib* picture : history)
        DeleteDib(picture);
}

int RecordingHost::ReportProgress(int done, int total)
{
    Record("ReportProgress");
    return progressAnswer;
}

int RecordingHost::BeginProgress(BOOL modal, const char* text)
{
    Record(modal ? "BeginProgress(1)" : "BeginProgress(0)");
    progressTexts.push_back(text ? text : "");
    return 1;
}

void RecordingHost::SetEditedImage(Dib* picture, Dib*, const char* description, BOOL keepEditing)
{
    Record("SetEditedImage");
    history.push_back(picture);
    descriptions.push_back(description ? description : "");
    keptEditing.push_back(keepEditing);
}

int RecordingHost::Count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}
