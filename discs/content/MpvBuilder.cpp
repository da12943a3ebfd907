// The MPV album: manifest, thumbnails and player page.

#include "discs/content/MpvBuilder.h"

#include "core/XmlDocument.h"
#include "discs/content/DiscExtras.h"
#include "discs/content/DiscFiles.h"
#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/EncodeOptions.h"
#include "writing/WriterSupport.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DWORD kMpvJpegCode = LVX_FORMAT_CODE('J', 'P', 'G', 0);
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;

// The OSTA MPV 1.0 namespaces and profile identifiers.
constexpr char kManifestNamespace[] = "http://ns.osta.org/manifest/1.0/";
constexpr char kMpvNamespace[] = "http://ns.osta.org/mpv/1.0/";
constexpr char kPresentationNamespace[] = "http://ns.osta.org/mpv/presentation/1.0/";
constexpr char kMetadataNamespace[] = "http://ns.osta.org/nmf/1.0/";
constexpr char kBasicProfile[] = "http://ns.osta.org/profile/mpv/basic/1.0/";
constexpr char kPresentationProfile[] = "http://ns.osta.org/profile/mpv/presentation/1.0/";
constexpr char kDublinCoreElements[] = "http://purl.org/dc/elements/1.1/";
constexpr char kDublinCoreTerms[] = "http://purl.org/dc/terms/";

// One counter for the whole run: a second album goes on from the first one's numbers.
std::atomic<std::int32_t> g_assetCounter{0};

std::string Hex6(const char* format, std::int32_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(number));
    return text;
}

std::string AssetId(const CMPVBuilder::CMPVFile& file)
{
    return Hex6("ID%.6X", file.assetNumber);
}
std::string ThumbnailId(const CMPVBuilder::CMPVFile& file)
{
    return Hex6("ID%.6Xt", file.assetNumber);
}
std::string ThumbnailName(const CMPVBuilder::CMPVFile& file)
{
    return Hex6("th%.6X.jpg", file.assetNumber);
}

} // namespace

std::string MakePrivateWorkFolder(const std::string& name, std::string* parent)
{
    const std::string base = NamedObjectFolder();
    if (base.empty())
        return {};
    std::string pattern = files::Join(base, "disc-XXXXXX");
    if (!mkdtemp(pattern.data())) // 0700: nobody else sees or changes what the build puts there
        return {};
    const std::string folder = files::Join(pattern, name);
    if (mkdir(folder.c_str(), 0755) != 0) {
        rmdir(pattern.c_str());
        return {};
    }
    *parent = pattern;
    return folder;
}

std::string CurrentUserName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

CMPVBuilder::CMPVBuilder(PlugInManager* plugIns) : plugIns_(plugIns)
{
    folder_ = MakePrivateWorkFolder("MPV", &privateFolder_);
}

CMPVBuilder::~CMPVBuilder() = default;

void CMPVBuilder::AddFolderTo(std::vector<std::string>& paths) const
{
    if (!privateFolder_.empty())
        paths.push_back(privateFolder_);
}

int CMPVBuilder::ClassifyFile(CDirEntry& entry)
{
    if (entry.HasDecoderFlag8())
        return 2;
    if (entry.HasDecoderFlag4())
        return 3;
    if (entry.IsImage())
        return 1;
    return 0;
}

const char* CMPVBuilder::KindElementName(int kind)
{
    switch (kind) {
    case 1:
        return "Still";
    case 2:
        return "Audio";
    case 3:
        return "Video";
    default:
        return "";
    }
}

const char* CMPVBuilder::KindRefElementName(int kind)
{
    switch (kind) {
    case 1:
        return "StillRef";
    case 2:
        return "AudioRef";
    case 3:
        return "VideoRef";
    default:
        return "";
    }
}

std::string CMPVBuilder::CreatedTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

int CMPVBuilder::AddFile(const DirEntryRefCountPtr& entry, const std::string& discPath)
{
    CMPVFile file;
    file.assetNumber = ++g_assetCounter;
    file.entry = entry;
    file.discPath = discPath;
    file.kind = entry ? ClassifyFile(*entry.Get()) : 0;
    files_.push_back(std::move(file));
    return 1;
}

int CMPVBuilder::WriteManifest(const std::string& path)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += std::string("<file:Manifest xmlns:file=\"") + kManifestNamespace + "\" xmlns:mpv=\"" + kMpvNamespace +
           "\" xmlns:mpvp=\"" + kPresentationNamespace + "\" xmlns:nmf=\"" + kMetadataNamespace + "\">\n";
    out += std::string("<nmf:Metadata> <ManifestProperties xmlns=\"") + kManifestNamespace +
           "\"> <ProfileBag> <Profile>" + kBasicProfile + "</Profile> <Profile>" + kPresentationProfile +
           "</Profile> </ProfileBag> </ManifestProperties> </nmf:Metadata>\n";
    WriteAlbum(out);
    WriteAssetList(out);
    out += "</file:Manifest>\n";
    // Thumbnails follow their manifest entries; the manifest is written whole once they are made.
    return discfiles::WriteFile(path, out, discfiles::Create::Truncate) ? 1 : 0;
}

void CMPVBuilder::WriteAlbum(std::string& out)
{
    out += "<mpvp:Album mpv:id=\"ALB001\">\n";
    out += std::string("<nmf:Metadata>\n<Properties xmlns=\"") + kDublinCoreElements + "\">\n";
    out += "<creator>" + XmlEscapeText(creator_) + "</creator>\n";
    out += "<description>" + XmlEscapeText(description_) + "</description>\n";
    out += "<title>" + XmlEscapeText(title_) + "</title>\n";
    out += std::string("</Properties><Properties xmlns=\"") + kDublinCoreTerms + "\">\n";
    out += "<created>" + CreatedTimeText() + "</created>\n</Properties>\n</nmf:Metadata>\n";
    out += "<mpvp:Background>\n";
    for (CMPVFile& file : files_)
        if (file.kind == 2) {
            out += "<mpv:AudioRef mpv:idRef=\"" + AssetId(file) + "\"/>\n";
            file.referenced = true;
        }
    out += "</mpvp:Background>\n<mpvp:Foreground>\n";
    for (CMPVFile& file : files_)
        if (file.kind == 1 || file.kind == 3) {
            out += std::string("<mpv:") + KindRefElementName(file.kind) + " mpv:idRef=\"" + AssetId(file) + "\"/>\n";
            file.referenced = true;
        }
    out += "</mpvp:Foreground>\n</mpvp:Album>\n";
}

void CMPVBuilder::WriteAssetList(std::string& out)
{
    out += "<mpv:AssetList>\n";
    for (const CMPVFile& file : files_)
        if (file.referenced)
            WriteAsset(out, file);
    out += "</mpv:AssetList>\n";
}

void CMPVBuilder::WriteAsset(std::string& out, const CMPVFile& file)
{
    const std::string element = std::string("mpv:") + KindElementName(file.kind);
    out += "<" + element + " mpv:id=\"" + AssetId(file) + "\">\n";
    out += "<mpv:LastURL>" + XmlEscapeText(file.discPath) + "</mpv:LastURL>\n";
    if (file.kind == 2) {
        out += "</" + element + ">\n";
        return;
    }
    out += "<mpv:Rendition mpv:renditionUsage=\"thumbnail\"><mpv:StillRef mpv:idRef=\"" + ThumbnailId(file) +
           "\"/></mpv:Rendition></" + element + ">\n";
    const std::string name = ThumbnailName(file);
    out += "<mpv:Still mpv:id=\"" + ThumbnailId(file) + "\">\n<mpv:LastURL>MPV\\" + name +
           "</mpv:LastURL>\n</mpv:Still>\n";
    MakeThumbnail(file, name);
}

// A picture that cannot be decoded leaves its entry without a file.
void CMPVBuilder::MakeThumbnail(const CMPVFile& file, const std::string& name)
{
    if (!plugIns_ || folder_.empty() || !file.entry)
        return;
    const std::string source = file.entry->GetPath();
    Image image(*plugIns_, source.c_str());
    if (!image.CanOpen())
        return;
    DecodeOptions options;
    options.targetWidth = kThumbnailWidth;
    options.targetHeight = kThumbnailHeight;
    options.targetDepth = 24;
    DecodedPage page;
    if (!image.Decode(options) || !page.TakeCurrent(image, nullptr, nullptr) || !page.Get() || !page.Get()->header)
        return;
    const std::string target = files::Join(folder_, name);
    if (!WriteEncodedPicture(*plugIns_, image, *page.Get(), kMpvJpegCode,
                             GetDefaultEncodeOptions(*plugIns_, kMpvJpegCode), target))
        files::DeleteFile(target);
}

int WritePlayerPage(const std::string& path)
{
    // The file is made (emptied) first: a page that cannot be found leaves it empty.
    if (!discfiles::WriteFile(path, {}, discfiles::Create::Truncate))
        return 0;
    const BinaryResource* resource = FindBinaryResource(DiscContentModule(), kHtmlResourceType, IDR_MPV_PLAYER);
    if (!resource)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(resource->data), resource->size);
    return discfiles::WriteFile(path, bytes, discfiles::Create::Truncate) ? 1 : 0;
}
