#include "browser/testing/RecordingTools.h"

namespace browsertest {

int RecordingTools::AskCaption(QWidget*, std::string& caption, const std::string& title, bool offer, bool* applyToAll)
{
    captionTitles.push_back(title);
    captionOffers.push_back(offer);
    if (captionAnswers.empty())
        return kToolCancel;
    const std::size_t at = std::min(captionTitles.size() - 1, captionAnswers.size() - 1);
    const CaptionAnswer& answer = captionAnswers[at];
    if (answer.result == kToolOk) {
        caption = answer.caption;
        *applyToAll = answer.applyToAll;
    }
    return answer.result;
}

int RecordingTools::AskBasketDelete(QWidget*, bool* deleteFromDisk)
{
    basketPresets.push_back(*deleteFromDisk);
    if (basketResult == kToolOk)
        *deleteFromDisk = basketFromDisk;
    return basketResult;
}

int RecordingTools::AskTransferFolder(QWidget*, int, const CDirRefTable&, std::string* folder)
{
    ++transferAsks;
    transferStarts.push_back(*folder);
    if (transferResult == kToolOk)
        *folder = transferFolder;
    return transferResult;
}

bool RecordingTools::RunOpenDialog(QWidget*, OpenRequest& request)
{
    openRequests.push_back(request);
    request.files = openFiles;
    request.refused = openRefused;
    request.showPreview = openPreview;
    request.filterIndex = openFilter;
    return openConfirmed;
}

bool RecordingTools::PickProperty(QWidget*, int* tag, int* group)
{
    if (!pickConfirmed)
        return false;
    *tag = pickTag;
    *group = pickGroup;
    return true;
}

int RecordingTools::SetWallpaper(QWidget*, const char* picture, int flags, double gamma)
{
    wallpapers.push_back({picture ? picture : "", flags, gamma});
    return 1;
}

void RecordingTools::RunBatchTool(UINT command, IBrowser*, const CDirRefTable& entries,
                                  std::vector<std::string>& modified, std::vector<std::string>& created,
                                  std::vector<std::string>& deleted)
{
    BatchRun run;
    run.command = command;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        run.paths.push_back(entries[i]->GetPath());
    batchRuns.push_back(std::move(run));
    if (batchChange)
        batchChange(entries, modified, created, deleted);
}

void RecordingTools::GenerateFileList(QWidget*, bool fromBasket, const CDirRefTable&, const std::string&)
{
    generatedFromBasket.push_back(fromBasket);
}

bool RecordingTools::CopyPicture(QWidget*, const DirEntryRefCountPtr&, const std::string& path)
{
    copiedPictures.push_back(path);
    return copyPictureResult;
}

LONG RecordingTools::StartProgram(const std::vector<std::string>& argv)
{
    startedPrograms.push_back(argv);
    return startResult;
}

LONG RecordingTools::OpenWithDesktop(const std::string& path, const std::string& verb)
{
    desktopOpens.emplace_back(path, verb);
    return desktopResult;
}

LONG RecordingTools::OpenAddress(const std::string& address)
{
    addresses.push_back(address);
    return ERROR_SUCCESS;
}

LONG RecordingTools::ShowHelp(const std::string& helpFile, int topic)
{
    helpPages.emplace_back(helpFile, topic);
    return ERROR_SUCCESS;
}

int RecordingTools::RunExternalDialog(QWidget*, ExternalDialogRequest& request)
{
    const int result = dialogAnswer ? dialogAnswer(request) : kToolCancel;
    RecordedDialog recorded;
    static_cast<ExternalDialogRequest&>(recorded) = request;
    for (std::int32_t i = 0; i < request.entries.GetCount(); ++i)
        recorded.paths.push_back(request.entries[i] ? request.entries[i]->GetPath() : std::string());
    recorded.entries.RemoveAll();
    dialogs.push_back(std::move(recorded));
    return result;
}

std::vector<RecordingTools::RecordedDialog> RecordingTools::DialogsOf(ExternalDialog kind) const
{
    std::vector<RecordedDialog> found;
    for (const RecordedDialog& request : dialogs)
        if (request.kind == kind)
            found.push_back(request);
    return found;
}

} // namespace browsertest
