// The autorun pair and the album disc.

#include "discs/content/DiscExtras.h"

#include "discs/content/DiscFiles.h"
#include "discs/wizard/BurnChoices.h"
#include "platform/files/Paths.h"

namespace {

constexpr char kAutorunName[] = "Autorun.inf";
constexpr char kLauncherName[] = "ShellExe.exe";
constexpr char kSlideshowStart[] = "Slide show\\index.htm";

// A name that would end the quoted value or the line early.
bool FitsAutorunLine(const std::string& name)
{
    return name.find_first_of("\"\r\n") == std::string::npos;
}

bool WriteAutorun(DiscBuild& build, const std::string& target)
{
    return discfiles::WriteFile(build.WorkPath(kAutorunName), AutorunText(target), discfiles::Create::Truncate);
}

} // namespace

std::string AutorunText(const std::string& target)
{
    return std::string("[autorun]\r\nOPEN=") + kLauncherName + " \"" + target + "\"";
}

bool ExtractResourceToFile(HINSTANCE module, UINT id, const std::string& target, const char* type, bool)
{
    const BinaryResource* resource = FindBinaryResource(module, type, id);
    if (!resource)
        return false;
    const std::string_view bytes(reinterpret_cast<const char*>(resource->data), resource->size);
    return discfiles::WriteFile(target, bytes, discfiles::Create::New);
}

bool DiscExtras::WriteSlideshowAutorun(DiscBuild& build)
{
    return WriteAutorun(build, kSlideshowStart);
}

bool DiscExtras::WriteAlbumAutorun(DiscBuild& build)
{
    if (!album_)
        return false;
    const std::string path = album_->GetPath();
    const std::string name(files::FileName(path));
    if (name.empty() || !FitsAutorunLine(name))
        return false;
    return WriteAutorun(build, name);
}

bool DiscExtras::PrepareAlbumDisc(DiscBuild& build)
{
    DiscLayout& layout = build.Layout();
    if (!build.CreateWorkFolder() || !layout.AddEntryToTree(album_, &layout.ContentRoot(), kDiscNodeContent))
        return false;
    if (!ExtractResourceToFile(DiscContentModule(), IDR_AUTORUN_LAUNCHER, build.WorkPath(kLauncherName),
                               kBinaryResourceType, true) ||
        !WriteAlbumAutorun(build))
        return false;
    return layout.AddPathToTree(build.WorkPath(kLauncherName), kDiscNodeContent) &&
           layout.AddPathToTree(build.WorkPath(kAutorunName), kDiscNodeContent);
}

bool DiscExtras::AddSlideshowToTree(DiscBuild& build)
{
    DiscLayout& layout = build.Layout();
    return layout.AddPathToTree(build.WorkPath(kAutorunName), kDiscNodeSlideshow) &&
           layout.AddPathToTree(build.WorkPath(kLauncherName), kDiscNodeSlideshow) &&
           layout.AddPathToTree(build.WorkPath("Slide show"), kDiscNodeSlideshow);
}
