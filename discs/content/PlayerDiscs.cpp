// The MPV disc's steps: the content's media converted into what MPV players read, then the
// album (manifest, thumbnails, player page) added to the disc's root.

#include "discs/content/DiscExtras.h"
#include "discs/content/MpvBuilder.h"
#include "discs/media/MediaTranscoder.h"
#include "discs/media/TranscodingProgressDlg.h"
#include "discs/wizard/BurnChoices.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/EncodeOptions.h"
#include "writing/WriterSupport.h"

#include <QWidget>

#include <cstdio>
#include <initializer_list>

namespace {

constexpr DWORD Code(char a, char b, char c) { return LVX_FORMAT_CODE(a, b, c, 0); }
constexpr DWORD kJpegFormat = Code('J', 'P', 'G');

bool OneOf(DWORD code, std::initializer_list<DWORD> codes)
{
    for (DWORD kept : codes)
        if (code == kept)
            return true;
    return false;
}

// The dialog's answer is its cancel flag.
LRESULT SendToDialog(QWidget* dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!dialog)
        return 0;
    return SendMessage(static_cast<CTranscodingProgressDlg*>(dialog)->Handle(), message, wParam, lParam);
}

std::string ChangeExtension(const std::string& name, const char* extension)
{
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    return base + "." + extension;
}

} // namespace

std::string DiscExtras::TranscodeFolder(DiscBuild& build)
{
    std::string parent;
    const std::string folder = MakePrivateWorkFolder("Transcode", &parent);
    if (!folder.empty())
        build.AddTemporaryPath(parent);
    return folder;
}

// A picture decoded at its own size and written as JPEG; false only when the writing fails (a
// picture no decoder reads stays as it is).
bool DiscExtras::ConvertPictureToJpeg(const std::string& source, const std::string& target, bool* made)
{
    *made = false;
    if (!plugIns_)
        return true;
    Image image(*plugIns_, source.c_str());
    if (!image.CanOpen())
        return true;
    DecodeOptions options;
    options.targetDepth = 24;
    DecodedPage page;
    if (!image.Decode(options) || !page.TakeCurrent(image, nullptr, nullptr) || !page.Get() || !page.Get()->header)
        return true;
    if (!WriteEncodedPicture(*plugIns_, image, *page.Get(), kJpegFormat, GetDefaultEncodeOptions(*plugIns_, kJpegFormat),
                             target)) {
        files::DeleteFile(target);
        return false;
    }
    *made = true;
    return true;
}

// The MPV rules: media MPV players do not read are converted; the rest stays.
bool DiscExtras::ConvertForMpv(DiscNode& node, const std::string& folder, int index, std::string* target,
                               const char** extension, QWidget* dialog)
{
    CDirEntry& entry = *node.sourceEntry.Get();
    DWORD code = 0;
    if (!entry.GetImageType(&code, 0))
        return true; // a format that cannot be read: nothing is converted
    char name[64];
    auto transcode = [&](std::uint32_t tag, const char* ext) {
        std::snprintf(name, sizeof name, "qor%d.%s", index, ext);
        *target = files::Join(folder, name);
        *extension = ext;
        const TranscodeRequest request{node.source.c_str(), 0, GetMediaDurationMs(node.source.c_str()),
                                       target->c_str(), tag, nullptr};
        return TranscodeMedia(&request, dialog, dialog ? TranscodeProgressToDialog : nullptr, folder.c_str()) == 0;
    };
    if (entry.HasDecoderFlag4())
        return OneOf(code, {Code('A', 'V', 'I'), Code('Q', 'T', 0), Code('M', 'P', 'G'), Code('W', 'M', 'V'),
                            Code('M', 'O', 'V')}) ||
               transcode(kFormatWmv, "wmv");
    if (entry.HasDecoderFlag8())
        return OneOf(code, {Code('M', 'P', '3'), Code('W', 'M', 'A'), Code('W', 'A', 'V')}) ||
               transcode(kFormatWma, "wma");
    if (entry.IsImage() && !OneOf(code, {kJpegFormat, Code('G', 'I', 'F'), Code('P', 'N', 'G'), Code('B', 'M', 'P')})) {
        std::snprintf(name, sizeof name, "qor%d.jpg", index);
        *target = files::Join(folder, name);
        *extension = "jpg";
        bool made = false;
        return ConvertPictureToJpeg(node.source, *target, &made);
    }
    return true;
}

bool DiscExtras::PrepareMpvMedia(DiscBuild& build, QWidget* dialog)
{
    std::vector<DiscLayout::CNode> table;
    build.Layout().CollectFiles(table, build.Layout().ActiveRootList(), true, {});
    const std::string folder = TranscodeFolder(build);
    if (folder.empty())
        return false;
    SendToDialog(dialog, kTranscodeSetOverallRange, 0, static_cast<LPARAM>(table.size()));
    SendToDialog(dialog, kTranscodeSetFileRange, 0, 100);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (SendToDialog(dialog, kTranscodeQueryCancel, 0, 0) != 0 || build.Choices().Cancelled())
            return false;
        SendToDialog(dialog, kTranscodeSetOverallPos, i, 0);
        DiscNode& node = *table[i].node;
        if (!node.sourceEntry)
            continue;
        std::string target;
        const char* extension = nullptr;
        if (!ConvertForMpv(node, folder, static_cast<int>(i), &target, &extension, dialog))
            return false;
        if (!extension || !files::Exists(target))
            continue;
        DirEntryRefCountPtr converted = build.Layout().GetEntry(target);
        if (!converted)
            continue;
        node.sourceEntry = converted;
        node.source = target;
        node.discName = ChangeExtension(node.discName, extension);
        node.sourceName = ChangeExtension(node.sourceName, extension);
    }
    return true;
}

bool DiscExtras::BuildMpvDisc(DiscBuild& build)
{
    CMPVBuilder builder(plugIns_);
    std::vector<std::string> folders;
    builder.AddFolderTo(folders);
    for (const std::string& folder : folders)
        build.AddTemporaryPath(folder);
    builder.SetCreator(CurrentUserName());
    builder.SetDescription(build.Choices().discLabel);
    builder.SetTitle(build.Choices().discLabel);
    std::vector<DiscLayout::CNode> table;
    build.Layout().CollectFiles(table, build.Layout().ActiveRootList(), true, {});
    for (const DiscLayout::CNode& file : table)
        builder.AddFile(file.node->sourceEntry, file.path);
    // Both files go into the build's own work folder, never to fixed names shared with others.
    const std::string manifest = build.WorkPath("album.pvm");
    build.AddTemporaryPath(manifest);
    builder.WriteManifest(manifest);
    build.Layout().AddPathToTree(manifest, kDiscNodeMpv);
    const std::string player = build.WorkPath("player.htm");
    build.AddTemporaryPath(player);
    WritePlayerPage(player);
    build.Layout().AddPathToTree(player, kDiscNodeMpv);
    if (!builder.GetFolder().empty())
        build.Layout().AddEntryToTree(build.Layout().GetEntry(builder.GetFolder()), &build.Layout().ActiveRoot(),
                                      kDiscNodeMpv);
    return true;
}
