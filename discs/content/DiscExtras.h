#pragma once
// DiscExtras: the create-disc wizard's extras that start by themselves or travel with the
// pictures - the autorun pair ("Autorun.inf" and the launcher "ShellExe.exe"), the album disc,
// the disc catalogue in "Catalog/70" and the HTML slide show in "Slide show" - built in the
// build's work folder and added to the layout tree. DiscBuild calls them on its build thread.
//
// Files the extras write are 0644 and their folders 0755 whatever the process's umask, since a
// disc's file system takes the modes as it finds them and every user must read the disc.
//
// Threads: the build thread only (status reaches the sheet by posted messages).

#include "discs/wizard/DiscBuild.h"
#include "platform/resources/Resources.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PlugInManager;
class Image;
struct Dib;
struct DiscNode;

// What the disc catalogue asks of the catalogue: one backup run of the records of the disc's
// files, written as a catalogue of their own into a folder.
class DiscCatalogueAccess {
public:
    virtual ~DiscCatalogueAccess() = default;
    virtual bool BeginBackup() = 0;
    virtual bool AddAssetBackupRecord(std::int64_t assetId, const std::string& discPath) = 0;
    // Writes the run's records into the folder, without the category record given.
    virtual bool BackupCatalog(const std::string& folder, std::int64_t categoryId) = 0;
    virtual bool EndBackup() = 0;
};

namespace DataManager {
class CDBFSAccess;
}
// The access over the data context's catalogue.
std::unique_ptr<DiscCatalogueAccess> MakeDiscCatalogueAccess(DataManager::CDBFSAccess* access);

class DiscExtras : public DiscBuildSteps {
public:
    // plugIns: the encoders and decoders of the slide show; catalogue may be null (no catalogue
    // can be exported); album: the album file of an album disc.
    DiscExtras(PlugInManager* plugIns, std::unique_ptr<DiscCatalogueAccess> catalogue, DirEntryRefCountPtr album = {});
    ~DiscExtras() override;

    bool PrepareAlbumDisc(DiscBuild& build) override;
    bool PrepareMpvMedia(DiscBuild& build, QWidget* dialog) override;
    bool BuildMpvDisc(DiscBuild& build) override;
    bool PrepareHighMatMedia(DiscBuild& build, QWidget* dialog) override;
    bool BuildHighMatDisc(DiscBuild& build) override;

    // The HighMAT conversions of one file into the target; true when converted (a JPEG that
    // already fits is left as it is, and true).
    bool TranscodeVideoToWmv(CDirEntry& entry, const std::string& target, QWidget* dialog);
    bool TranscodeAudioToWma(CDirEntry& entry, const std::string& target, QWidget* dialog);
    bool ConvertPictureForHighMat(CDirEntry& entry, const std::string& target);
    // The HighMAT module another path than the one beside the programs (tests).
    void SetHighMatModule(const std::string& path) { highMatModule_ = path; }
    bool BuildHtmlSlideshow(DiscBuild& build) override;
    bool AddSlideshowToTree(DiscBuild& build) override;
    bool ExportDiscCatalogue(DiscBuild& build, int* files) override;
    bool AddCatalogueToTree(DiscBuild& build) override;

    bool WriteSlideshowAutorun(DiscBuild& build);
    // False, writing nothing, for an album name that holds a quotation mark or a line break.
    bool WriteAlbumAutorun(DiscBuild& build);

    // The slide show's steps (BuildHtmlSlideshow runs them in this order).
    static bool CountSlideshowImages(const DiscNodeList& list, int* count);
    bool WriteSlideshowPictures(DiscBuild& build, DiscNodeList& list, const std::string& folder, bool thumbnails,
                                DWORD format, int* done, int total);
    static bool WriteSlideshowTemplates(const std::string& folder);
    static bool WriteSlideshowData(const std::string& folder, const DiscNodeList& list);
    static bool AppendPictureList(std::string& text, const DiscNodeList& list, const std::string& prefix,
                                  bool thumbnails);

    // The catalogue's walk: one backup record per content file, under its disc path.
    bool RegisterDiscFiles(DiscBuild& build, const std::string& prefix, const DiscNodeList& list);

private:
    // A fresh private "Transcode" folder, registered for the cleanup.
    static std::string TranscodeFolder(DiscBuild& build);
    bool ConvertPictureToJpeg(const std::string& source, const std::string& target, bool* made);
    bool ConvertForMpv(DiscNode& node, const std::string& folder, int index, std::string* target,
                       const char** extension, QWidget* dialog);
    // The node's source becomes the converted file; its names take the new extension.
    static void PointNodeAt(DiscBuild& build, DiscNode& node, const std::string& target, const char* extension);
    bool WritePicture(DiscBuild& build, DiscNode& node, const std::string& folder, bool thumbnails, DWORD format,
                      int* done, int total, bool* stop);
    bool BoxOf(const BurnChoices& choices, bool thumbnails, int* width, int* height) const;

    PlugInManager* plugIns_;
    std::unique_ptr<DiscCatalogueAccess> catalogue_;
    DirEntryRefCountPtr album_;
    std::string highMatModule_;
};

// What HighMAT players take: video at most 640 x 480 at 1 to 30 frames a second (25 when the
// source's rate cannot be read), pictures at most 2560 x 1920, and the profiles' resources.
enum : int {
    kHighMatVideoWidth = 640,
    kHighMatVideoHeight = 480,
    kHighMatPictureWidth = 2560,
    kHighMatPictureHeight = 1920,
    kHighMatVideoProfile = 13839,
    kHighMatAudioProfile = 13831,
};
// The MPV rules: the extension ("wmv", "wma", "jpg") a file of the kind (tested in this order)
// and format code is converted to, or null when MPV players read it as it is.
const char* MpvConversion(bool video, bool audio, bool picture, DWORD code);
// The video size of a source's size (0 when it cannot be read).
void HighMatVideoSize(int width, int height, int* outWidth, int* outHeight);
double HighMatFrameRate(double rate);

// Resource ids of the extras' files in the program's module (DiscContentModule).
enum : UINT {
    IDR_SLIDESHOW_BG_TILE = 556,
    IDR_SLIDESHOW_HOME_BUTTON = 557,
    IDR_SLIDESHOW_MASTHEAD = 558,
    IDR_SLIDESHOW_NEXT_BUTTON = 559,
    IDR_SLIDESHOW_PLAY_BUTTON = 560,
    IDR_SLIDESHOW_PREVIOUS_BUTTON = 561,
    IDR_SLIDESHOW_STOP_BUTTON = 562,
    IDR_SLIDESHOW_THEME = 563,
    IDR_AUTORUN_LAUNCHER = 564,
    IDR_SLIDESHOW_INDEX = 565,
    IDR_SLIDESHOW_THUMBS = 566,
    IDR_SLIDESHOW_PAGE = 567,
    IDR_SLIDESHOW_COMMON = 569,
    IDR_SLIDESHOW_THUMBS_STYLE = 570,
    IDR_SLIDESHOW_PAGE_STYLE = 571,
    IDR_MPV_PLAYER = 3342,
};
// The resource types: binary files, and HTML pages (type 23).
inline constexpr char kBinaryResourceType[] = "BINARY";
inline constexpr char kHtmlResourceType[] = "#23";

// The module that holds the extras' files.
HINSTANCE DiscContentModule();

// Writes the resource into a new file (refused when the name exists), mode 0644. hidden has no
// counterpart in the file systems the work folder lies on and is not kept.
bool ExtractResourceToFile(HINSTANCE module, UINT id, const std::string& target, const char* type, bool hidden);

// "[autorun]\r\nOPEN=ShellExe.exe \"<target>\"" with no line break after it.
std::string AutorunText(const std::string& target);

// A value inside double quotes of a JavaScript string; a path's components URL-encoded ('/'
// kept between them).
std::string JavaScriptString(const std::string& text);
std::string UrlEncodePath(const std::string& path);

// The catalogue's root form for pictures on removable discs.
inline constexpr char kDiscCatalogueRoot[] = "<CD,CD,Removable,Removable\\CD>:";

// Writes the picture through the format's encoder with the options (empty: the encoder's own),
// with the companions the image's page carries; false when any writer step fails.
bool WriteEncodedPicture(PlugInManager& plugIns, Image& image, Dib& picture, DWORD format,
                         const std::vector<std::uint8_t>& options, const std::string& path);
