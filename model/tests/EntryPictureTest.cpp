// What an entry knows of its picture, its audio annotation and its thumbnails, over the
// scripted test decoder: a file "LVXS w=640 h=480 bpp=8 pages=3 audio" describes the picture.

#include "ModelTestSupport.h"

#include "core/DBTypedValue.h"
#include "core/Formatting.h"
#include "core/MetadataValue.h"
#include "imaging/SharedDib.h"
#include "platform/ui/SystemLook.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"

#include <sys/stat.h>

namespace {

constexpr DWORD kScriptCode = 'L' | 'V' << 8 | 'X' << 16 | 'S' << 24;
constexpr std::int64_t kScriptType = 41;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Kilobytes(std::uint64_t bytes)
{
    const std::uint64_t kilobytes = (bytes + 1023) >> 10;
    char grouped[64];
    FormatInt64Grouped(static_cast<DWORD>(kilobytes), static_cast<DWORD>(kilobytes >> 32), grouped, sizeof grouped);
    return std::string(grouped) + " KB";
}

SharedDib* SmallPicture()
{
    auto dib = std::make_unique<Dib>();
    EXPECT_TRUE(dib->Create(4, 4, 24));
    return SharedDib::SharedDibFromDib(dib.release());
}

} // namespace

class EntryPicture : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_SCRIPT_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        decoding_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        decoding_->AddDecoderFormat("lvs", 4);
        decoding_->AddDecoderFormat("avi", 8);
        decoding_->AddDecoderFormat("jpg", 4);
        decoding_->AddDecoderFormat("png", 4);
        ShutdownFolderModel();
        InitializeFolderModel(decoding_.get());
        Context().AddImageType(kScriptType, kScriptCode, true);
        Context().SetFileType("LVS", 9);
    }
    void TearDown() override
    {
        ModelTest::TearDown();
        decoding_.reset();
        manager_.reset();
    }
    // A scripted picture below the temporary folder.
    DirEntryRefCountPtr Picture(const std::string& name, const std::string& script)
    {
        return Context().GetEntry(WriteFile(name, "LVXS " + script));
    }
    modeltest::TestCatalogueAccess& Catalogue() { return Context().Catalogue(); }

    std::unique_ptr<modeltest::TestPlugIns> decoding_;

private:
    testsupport::TempDir plugInFolder_{"lumvex-model-plugins"}, journal_{"lumvex-model-journal"};
    std::unique_ptr<PlugInManager> manager_;
};

// ---- Image information

TEST_F(EntryPicture, TheTextsOfThePicturesSizeDepthAndPages)
{
    const struct {
        const char* script;
        const char* dimensions;
        UINT orientation;
        const char* widthHeight;
        std::uint64_t rawBytes;
    } cases[] = {
        {"w=640 h=480 bpp=8", "640x480x256", 1401, "640x480", 640 * 480},
        {"w=640 h=480 bpp=24 pages=3", "3@640x480x24b", 1401, "640x480", 640 * 480 * 3 * 3},
        {"w=100 h=50 bpp=1", "100x50x2", 1401, "100x50", 625},
        {"w=50 h=100 bpp=24", "50x100x24b", 1403, "50x100", 50 * 100 * 3},
    };
    std::vector<DirEntryRefCountPtr> entries;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        DirEntryRefCountPtr entry = Picture("picture" + std::to_string(entries.size()) + ".lvs", c.script);
        entries.push_back(entry);
        std::string text;
        EXPECT_TRUE(entry->GetDimensionsText(&text, kLoadCatalogueThenSource));
        EXPECT_EQ(text, c.dimensions);
        EXPECT_TRUE(entry->GetOrientationText(&text, kLoadCatalogueThenSource));
        EXPECT_EQ(text, c.orientation == 1401 ? "橫向" : "直向");
        EXPECT_TRUE(entry->GetWidthHeightText(&text, kLoadCatalogueThenSource));
        EXPECT_EQ(text, c.widthHeight);
        EXPECT_TRUE(entry->GetRawSizeText(&text, kLoadCatalogueThenSource));
        EXPECT_EQ(text, Kilobytes(c.rawBytes));
    }
    EXPECT_EQ(Kilobytes(625), "1 KB");

    // A new depth makes the dimensions again and keeps the other texts; a new width all.
    DirEntryRefCountPtr entry = entries[0];
    entry->SetBitsPerPixel(24, kSetCacheOnly);
    std::string text;
    entry->GetDimensionsText(&text, kLoadCacheOnly);
    EXPECT_EQ(text, "640x480x24b");
    entry->GetOrientationText(&text, kLoadCacheOnly);
    EXPECT_EQ(text, "橫向");
    entry->GetRawSizeText(&text, kLoadCacheOnly);
    EXPECT_EQ(text, Kilobytes(640 * 480 * 3));
    entry->SetWidth(300, kSetCacheOnly);
    entry->GetOrientationText(&text, kLoadCacheOnly);
    EXPECT_EQ(text, "直向");
    entry->GetWidthHeightText(&text, kLoadCacheOnly);
    EXPECT_EQ(text, "300x480");

    DirEntryRefCountPtr plain = Context().GetEntry(WriteFile("notes.txt", "text"));
    EXPECT_FALSE(plain->GetDimensionsText(&text, kLoadCatalogueThenSource));
    EXPECT_EQ(text, "");
    double size = 0;
    EXPECT_TRUE(plain->GetSize(&size, kLoadSourceOnly));
    EXPECT_TRUE(plain->GetSizeText(&text, kLoadCacheOnly));
    EXPECT_EQ(text, "1 KB");
}

TEST_F(EntryPicture, TheImageTypeComesFromThePictureAndGivesItsClasses)
{
    DirEntryRefCountPtr entry = Picture("photo.lvs", "w=8 h=8");
    bool exif = false, media = true;
    EXPECT_FALSE(entry->GetExtendedInfoFlag(&exif, kLoadCacheOnly)) << "not known yet";
    EXPECT_TRUE(entry->LoadExtendedInfo(kLoadSourceOnly, nullptr));
    EXPECT_TRUE(entry->GetExtendedInfoFlag(&exif, kLoadCacheOnly));
    EXPECT_TRUE(exif);
    EXPECT_TRUE(entry->GetMediaInfoFlag(&media, kLoadCacheOnly));
    EXPECT_FALSE(media);
    DWORD code = 0;
    EXPECT_TRUE(entry->GetImageType(&code, kLoadCacheOnly));
    EXPECT_EQ(code, kScriptCode);
    EXPECT_TRUE(entry->IsImage());

    // Kind 4 writes the type to the catalogue; a file the catalogue holds gets it.
    DirEntryRefCountPtr kept = Picture("kept.lvs", "w=8 h=8");
    ASSERT_NE(kept->GetAssetID(kLoadCatalogueAgain), 0);
    EXPECT_TRUE(kept->LoadExtendedInfo(kLoadSourceThenWrite, nullptr));
    EXPECT_EQ(Catalogue().Asset(kept->GetAssetID(kLoadCacheOnly)).imageType, kScriptType);

    // A file that no decoder opens has type 0 and neither class.
    DirEntryRefCountPtr broken = Context().GetEntry(WriteFile("broken.jpg", "not a picture"));
    EXPECT_FALSE(broken->LoadExtendedInfo(kLoadSourceOnly, nullptr));
    EXPECT_TRUE(broken->GetExtendedInfoFlag(&exif, kLoadCacheOnly));
    EXPECT_FALSE(exif);
    int width = -1;
    EXPECT_FALSE(broken->GetWidth(&width, kLoadSourceOnly)) << "nothing is read from a file no decoder opens";
}

TEST_F(EntryPicture, AnUntypedFileIsAnImageWhenAnyDecoderListsItsExtension)
{
    // The standard formats carry no class flags: listing the extension is what counts.
    decoding_->AddDecoderFormat("bmp", 0);
    EXPECT_TRUE(Context().GetEntry(WriteFile("plain.bmp", "x"))->IsImage());
    EXPECT_FALSE(Context().GetEntry(WriteFile("notes.txt", "x"))->IsImage());
    EXPECT_FALSE(Context().GetEntry(WriteFile("noextension", "x"))->IsImage());
}

TEST_F(EntryPicture, APureMovieFormatReportsNoImageFieldsAndAMixedOneDoes)
{
    DirEntryRefCountPtr movie = Context().GetEntry(WriteFile("movie.avi", "LVXS w=640 h=480"));
    const int calls = Catalogue().Calls();
    int value = -1;
    EXPECT_TRUE(movie->IsImage());
    EXPECT_FALSE(movie->GetWidth(&value, kLoadCatalogueThenSource));
    EXPECT_FALSE(movie->GetHeight(&value, kLoadSourceOnly));
    EXPECT_FALSE(movie->GetBitsPerPixel(&value, kLoadSourceOnly));
    EXPECT_FALSE(movie->GetPageCount(&value, kLoadSourceOnly));
    EXPECT_FALSE(movie->GetAttributes(&value, kLoadSourceOnly));
    EXPECT_EQ(value, 0);
    std::string text;
    EXPECT_FALSE(movie->GetDimensionsText(&text, kLoadSourceOnly));
    EXPECT_EQ(Catalogue().Calls(), calls) << "not even the catalogue is asked";

    decoding_->AddDecoderFormat("lvs", 4 | 8);
    DirEntryRefCountPtr both = Picture("both.lvs", "w=640 h=480");
    EXPECT_TRUE(both->GetWidth(&value, kLoadSourceOnly));
    EXPECT_EQ(value, 640);
}

TEST_F(EntryPicture, TheLoadModesOfAnImageField)
{
    const struct {
        int mode;
        bool excluded;
        int width; // 300 from the catalogue, 640 from the picture, 0 nothing read
        bool answer;
    } cases[] = {
        {kLoadCatalogueThenSource, false, 300, true}, {kLoadCatalogueThenSource, true, 640, true},
        {kLoadCatalogueOnly, false, 300, true},       {kLoadCatalogueOnly, true, 0, false},
        {kLoadCatalogueAgain, false, 300, true},      {kLoadCacheOnly, false, 0, true},
        {kLoadSourceThenWrite, false, 640, true},     {kLoadSourceOnly, true, 640, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " excluded " << c.excluded);
        const std::string folder = Path("case" + std::to_string(n++));
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        WriteFile(folder.substr(dir_.path().size() + 1) + "/photo.lvs", "LVXS w=640 h=480");
        if (c.excluded)
            Folder(folder)->SetExcludedCache(1);
        DirEntryRefCountPtr entry = Context().GetEntry(folder + "/photo.lvs");
        CDBAssetRec record;
        record.folderId = BrowsedFolderID(entry);
        record.name = "photo.lvs";
        record.width = 300;
        record.lastScanComplete = DBFileTime(126'227'808'000'000'000ull);
        const std::int64_t asset = Catalogue().AddAssetRecord(record);
        if (c.mode == kLoadSourceThenWrite) {
            EXPECT_EQ(entry->GetAssetID(kLoadCatalogueOnly), c.excluded ? 0 : asset) << "a write needs the asset";
        }
        int width = -1;
        EXPECT_EQ(entry->GetWidth(&width, c.mode), c.answer);
        EXPECT_EQ(width, c.width);
        if (c.mode == kLoadSourceThenWrite) {
            EXPECT_EQ(Catalogue().Asset(asset).width, c.excluded ? 300 : 640);
        }
    }
}

TEST_F(EntryPicture, TheFormatsColourTintsAndAFormatWithoutOneIsYellow)
{
    decoding_->SetFormatColour("jpg", RGB(0, 0, 200));
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    auto mixed = [window](COLORREF colour) {
        return RGB(static_cast<BYTE>((GetRValue(colour) + GetRValue(window)) / 2),
                   static_cast<BYTE>((GetGValue(colour) + GetGValue(window)) / 2),
                   static_cast<BYTE>((GetBValue(colour) + GetBValue(window)) / 2));
    };
    COLORREF tint = 0;
    EXPECT_TRUE(Context().GetEntry(WriteFile("a.jpg"))->GetTintColour(&tint));
    EXPECT_EQ(tint, mixed(RGB(0, 0, 200)));
    EXPECT_TRUE(Context().GetEntry(WriteFile("b.png"))->GetTintColour(&tint));
    EXPECT_EQ(tint, mixed(RGB(255, 255, 0)));
    EXPECT_FALSE(Context().GetEntry(WriteFile("c.txt"))->GetTintColour(&tint));
}

TEST_F(EntryPicture, TheExifDateComesFromTheCatalogueOrThePictureAsTheModeSays)
{
    const FILETIME embedded = U64ToFileTime(126'227'808'000'000'000ull);
    Context().SetEmbeddedExifDate(embedded);
    DirEntryRefCountPtr entry = Picture("photo.lvs", "w=8 h=8");
    FILETIME date{};
    const int calls = Catalogue().Calls();
    EXPECT_FALSE(entry->GetExifDate(&date, kLoadCacheOnly)) << "whether the format has EXIF data is not known yet";
    EXPECT_EQ(FileTimeToU64(date), 0u);
    EXPECT_EQ(Catalogue().Calls(), calls);
    EXPECT_EQ(Context().MetadataReads(), 0) << "mode 3 touches neither catalogue nor file";

    EXPECT_TRUE(entry->GetExifDate(&date, kLoadCatalogueThenSource)) << "not in the catalogue: read from the file";
    EXPECT_EQ(FileTimeToU64(date), FileTimeToU64(embedded));
    EXPECT_EQ(Context().MetadataReads(), 1);
    const int known = Catalogue().Calls();
    EXPECT_TRUE(entry->GetExifDate(&date, kLoadCacheOnly));
    EXPECT_EQ(FileTimeToU64(date), FileTimeToU64(embedded));
    EXPECT_EQ(Catalogue().Calls(), known);
    EXPECT_EQ(Context().MetadataReads(), 1);

    // A file scanned for metadata without a date is not read again.
    DirEntryRefCountPtr scanned = Picture("scanned.lvs", "w=8 h=8");
    CDBAssetRec record;
    record.folderId = BrowsedFolderID(scanned);
    record.name = "scanned.lvs";
    record.hasExifScan = kAnswerYes;
    Catalogue().AddAssetRecord(record);
    EXPECT_FALSE(scanned->GetExifDate(&date, kLoadCatalogueThenSource));
    EXPECT_EQ(Context().MetadataReads(), 1);

    // Writing into the file comes first; a refused write stores nothing.
    const FILETIME later = U64ToFileTime(FileTimeToU64(embedded) + 1'000'000'000);
    EXPECT_FALSE(entry->SetExifDate(later, kSetFileAndCatalogue));
    entry->GetExifDate(&date, kLoadCacheOnly);
    EXPECT_EQ(FileTimeToU64(date), FileTimeToU64(embedded));
    Context().SetMetadataWriteResult(1);
    EXPECT_TRUE(entry->SetExifDate(later, kSetFileAndCatalogue));
    entry->GetExifDate(&date, kLoadCacheOnly);
    EXPECT_EQ(FileTimeToU64(date), FileTimeToU64(later));
    EXPECT_EQ(Context().MetadataWrites(), 2);
}

// ---- Audio annotation

TEST_F(EntryPicture, ACompanionSoundFileIsFoundExtractedAndDeleted)
{
    DirEntryRefCountPtr photo = Picture("photo.lvs", "w=8 h=8");
    WriteFile("photo.wav", "RIFF companion");
    ASSERT_EQ(symlink(Path("photo.lvs").c_str(), Path("link.lvs").c_str()), 0);
    DirEntryRefCountPtr link = Context().GetEntry(Path("link.lvs"));

    std::string companion;
    EXPECT_TRUE(link->GetCompanionWavPath(&companion)) << "a shortcut answers for its target";
    EXPECT_EQ(companion, Path("photo.wav"));
    EXPECT_TRUE(photo->HasAudio(false));
    EXPECT_FALSE(photo->HasEmbeddedAudio(kLoadSourceOnly));
    EXPECT_TRUE(photo->ExtractAudio(Path("out.wav")));
    EXPECT_EQ(ReadAll(Path("out.wav")), "RIFF companion");
    EXPECT_TRUE(photo->DeleteAudio(nullptr));
    EXPECT_FALSE(files::Exists(Path("photo.wav")));
    EXPECT_TRUE(photo->HasAudio(false)) << "the cached answer stays until refreshed";
    EXPECT_FALSE(photo->HasAudio(true));
    EXPECT_FALSE(photo->DeleteAudio(nullptr));
    EXPECT_FALSE(photo->ExtractAudio(Path("again.wav")));
}

TEST_F(EntryPicture, EmbeddedAudioWinsOverTheCompanion)
{
    DirEntryRefCountPtr photo = Picture("photo.lvs", "w=8 h=8 audio");
    WriteFile("photo.wav", "RIFF companion");
    EXPECT_TRUE(photo->HasEmbeddedAudio(kLoadSourceOnly));
    EXPECT_TRUE(photo->ExtractAudio(Path("out.wav")));
    EXPECT_EQ(ReadAll(Path("out.wav")), "LVXS audio");

    EXPECT_FALSE(photo->DeleteAudio(nullptr)) << "without an audio writer nothing is removed";
    std::string removedFrom;
    decoding_->SetAudioReplacer([&](const std::string& path, const char* sound) {
        removedFrom = path;
        std::ofstream(path, std::ios::binary) << "LVXS w=8 h=8";
        return sound ? -1 : 0;
    });
    EXPECT_TRUE(photo->DeleteAudio(nullptr));
    EXPECT_EQ(removedFrom, Path("photo.lvs"));
    EXPECT_TRUE(files::Exists(Path("photo.wav"))) << "the companion is left alone";
    int attributes = -1;
    photo->GetAttributes(&attributes, kLoadCacheOnly);
    EXPECT_EQ(attributes & 4, 0);
    EXPECT_FALSE(photo->HasEmbeddedAudio(kLoadCacheOnly));
    EXPECT_TRUE(photo->ExtractAudio(Path("now.wav")));
    EXPECT_EQ(ReadAll(Path("now.wav")), "RIFF companion") << "the picture is read as it is now";
}

TEST_F(EntryPicture, APictureNoDecoderOpensStillGivesItsCompanionNote)
{
    DirEntryRefCountPtr photo = Context().GetEntry(WriteFile("broken.lvs", "not a picture"));
    WriteFile("broken.wav", "RIFF companion");
    EXPECT_TRUE(photo->HasAudio(false));
    EXPECT_TRUE(photo->ExtractAudio(Path("out.wav")));
    EXPECT_EQ(ReadAll(Path("out.wav")), "RIFF companion");
}

TEST_F(EntryPicture, AFileWithoutExtensionHasNoCompanionEvenBelowADottedFolder)
{
    ASSERT_EQ(mkdir(Path("my.pics").c_str(), 0755), 0);
    WriteFile("my.wav", "RIFF not this one");
    DirEntryRefCountPtr photo = Context().GetEntry(WriteFile("my.pics/photo", "LVXS w=8 h=8"));
    std::string companion = "?";
    EXPECT_FALSE(photo->GetCompanionWavPath(&companion));
    EXPECT_EQ(companion, "");
    EXPECT_FALSE(photo->HasAudio(true));
    EXPECT_FALSE(photo->DeleteAudio(nullptr));
    EXPECT_FALSE(photo->ExtractAudio(Path("out.wav")));
    EXPECT_EQ(ReadAll(Path("my.wav")), "RIFF not this one");
}

// ---- Thumbnails

TEST_F(EntryPicture, AnExcludedEntryKeepsThumbnailsInMemoryOnly)
{
    Folder(dir_.path())->SetExcludedCache(1);
    DirEntryRefCountPtr entry = Picture("photo.lvs", "w=8 h=8");
    SharedDib* out = nullptr;
    EXPECT_FALSE(entry->GetThumbnail(entry, &out, 0, 2, false));
    EXPECT_EQ(Context().LastThumbnailMode(), 0) << "made by no one: memory only";
    SharedDib* picture = SmallPicture();
    EXPECT_TRUE(entry->SaveBitmapThumbnail(entry, picture, true, 0, 0));
    picture->Release();
    EXPECT_EQ(Catalogue().CallsOf("StoreThumbnail"), 0);
    EXPECT_EQ(Catalogue().AssetCount(), 0);
    EXPECT_FALSE(Context().HasThumbnailInMemory(entry->GetPath()));
    EXPECT_FALSE(LoadDatabaseThumbnail(&Context(), entry, &out));
}

TEST_F(EntryPicture, SavingAThumbnailAddsTheAssetFirstAndLoadingFindsIt)
{
    DirEntryRefCountPtr entry = Picture("photo.lvs", "w=8 h=8");
    const std::int64_t folderId = BrowsedFolderID(entry);
    ASSERT_EQ(Catalogue().FindAsset(folderId, "photo.lvs").assetId, 0);
    Image* image = entry->GetImage(false);
    ASSERT_TRUE(image);
    DecodeOptions options;
    ASSERT_TRUE(image->Decode(options));
    EXPECT_TRUE(entry->SaveImageThumbnail(entry, image, true, 90, 0));
    const std::int64_t asset = Catalogue().FindAsset(folderId, "photo.lvs").assetId;
    ASSERT_NE(asset, 0);
    EXPECT_EQ(Catalogue().Asset(asset).imageType, kScriptType) << "the type is known before the asset is added";
    EXPECT_TRUE(Catalogue().HasStoredThumbnail(asset));
    EXPECT_TRUE(Context().HasThumbnailInMemory(entry->GetPath()));

    SharedDib* loaded = nullptr;
    ASSERT_TRUE(LoadDatabaseThumbnail(&Context(), entry, &loaded));
    EXPECT_EQ(loaded->GetDib().GetWidth(), 8);
    loaded->Release();
    ASSERT_EQ(symlink(Path("photo.lvs").c_str(), Path("link.lvs").c_str()), 0);
    ASSERT_TRUE(LoadDatabaseThumbnail(&Context(), Context().GetEntry(Path("link.lvs")), &loaded));
    loaded->Release();

    // An entry that does not know its asset finds the thumbnail by its folder and name.
    Context().ForgetEntry(Path("photo.lvs"));
    entry = DirEntryRefCountPtr();
    DirEntryRefCountPtr fresh = Context().GetEntry(Path("photo.lvs"));
    ASSERT_TRUE(LoadDatabaseThumbnail(&Context(), fresh, &loaded));
    loaded->Release();
    EXPECT_EQ(Catalogue().CallsOf("GetThumbnailForDefinition"), 1);
}

TEST_F(EntryPicture, InvalidatingClearsMemoryAndThePictureWithOrWithoutAnAsset)
{
    DirEntryRefCountPtr entry = Picture("photo.lvs", "w=8 h=8");
    Context().SetThumbnail(entry->GetPath(), SmallPicture());
    ASSERT_EQ(entry->GetImage(false)->GetPageWidth(-1), 8);
    WriteFile("photo.lvs", "LVXS w=16 h=8");
    entry->InvalidateThumbnails(entry);
    EXPECT_FALSE(Context().HasThumbnailInMemory(entry->GetPath()));
    EXPECT_EQ(entry->GetImage(false)->GetPageWidth(-1), 16) << "the changed file is read again";
    EXPECT_EQ(Catalogue().CallsOf("DeleteThumbnails"), 0);
    EXPECT_EQ(Catalogue().FindAsset(entry->GetFolderID(), "photo.lvs").assetId, 0) << "invalidating adds nothing";

    SharedDib* picture = SmallPicture();
    ASSERT_TRUE(entry->SaveBitmapThumbnail(entry, picture, false, 0, 0));
    picture->Release();
    const std::int64_t asset = entry->GetAssetID(kLoadCacheOnly);
    ASSERT_TRUE(Catalogue().HasStoredThumbnail(asset));
    entry->InvalidateThumbnails(entry);
    EXPECT_FALSE(Catalogue().HasStoredThumbnail(asset));
}

// ---- Properties by metadata tag

namespace {

constexpr int kFileGroup = 1;
constexpr int kExifGroup = 8;
constexpr DWORD kPngCode = 'P' | 'N' << 8 | 'G' << 16 | ' ' << 24;

} // namespace

class EntryProperties : public EntryPicture {
protected:
    void SetUp() override
    {
        EntryPicture::SetUp();
        // The fixed tags of the file group, each a field of the type its getter gives.
        const struct {
            int tag;
            std::int32_t type;
        } fields[] = {{4, 5},  {5, 5},  {6, 5},  {7, 5},  {8, 2},  {9, 5},  {10, 4}, {11, 4}, {12, 4},
                      {13, 0}, {14, 0}, {15, 0}, {17, 5}, {18, 4}, {19, 5}, {20, 6}, {21, 0}, {23, 5},
                      {24, 0}, {25, 0}, {26, 0}, {27, 0}, {28, 8}, {29, 0}, {30, 5}, {31, 5}, {32, 5},
                      {33, 5}, {22, 9}, {16, 0}, {61, 4}};
        for (const auto& field : fields)
            Context().AddMetadataField(kFileGroup, field.tag, field.type, 100 + field.tag);
        Context().AddMetadataField(kExifGroup, 100, 0, 500);
        Context().AddMetadataField(4, 40, 5, 440);
    }
    const MetadataField* Field(int group, int tag) { return Context().GetMetadataField(group, tag); }
    std::int64_t Catalogued(DirEntryRefCountPtr& entry, const std::string& name, BYTE scanned = 0)
    {
        entry = Picture(name, "w=8 h=8");
        CDBAssetRec record;
        record.folderId = BrowsedFolderID(entry);
        record.name = name;
        record.fileTypeId = 9;
        record.hasExifScan = scanned;
        return Catalogue().AddAssetRecord(record);
    }
};

TEST_F(EntryProperties, EachFixedTagReadsAndWritesThroughItsGetterAndSetter)
{
    DirEntryRefCountPtr entry = Picture("photo.lvs", "w=640 h=480 bpp=24");
    entry->SetImageType(kScriptCode, kSetCacheOnly); // a format with EXIF data
    const FILETIME date = U64ToFileTime(126'227'808'000'000'000ull);
    const struct {
        int tag;
        std::int32_t number;
        const char* text;
        bool isDate;
    } cases[] = {
        {13, 1, nullptr, false}, {14, 1, nullptr, false}, {21, 4, nullptr, false},  {24, 8, nullptr, false},
        {25, 3, nullptr, false}, {26, 77, nullptr, false}, {27, 2, nullptr, false}, {29, 99, nullptr, false},
        {17, 0, "An author", false}, {19, 0, "A caption", false}, {20, 0, "Some notes", false},
        {10, 0, nullptr, true},  {11, 0, nullptr, true},  {12, 0, nullptr, true},  {18, 0, nullptr, true},
        {61, 0, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        MetadataValue in, out;
        if (c.text)
            ASSERT_TRUE(in.SetText(c.text, Field(kFileGroup, c.tag)));
        else if (c.isDate)
            ASSERT_TRUE(in.SetDateTime(date, Field(kFileGroup, c.tag)));
        else
            ASSERT_TRUE(in.SetInteger(c.number, Field(kFileGroup, c.tag)));
        EXPECT_EQ(entry->SetPropertyValue(kFileGroup, c.tag, in, kSetCacheOnly), 1);
        ASSERT_TRUE(entry->GetPropertyValue(kFileGroup, c.tag, &out, kLoadCacheOnly));
        std::int32_t number = -1;
        std::string text;
        FILETIME read{};
        if (c.text) {
            EXPECT_TRUE(out.GetText(&text));
            EXPECT_EQ(text, c.text);
        } else if (c.isDate) {
            EXPECT_TRUE(out.GetDateTime(&read));
            EXPECT_EQ(FileTimeToU64(read), FileTimeToU64(date));
        } else {
            EXPECT_TRUE(out.GetInteger(&number));
            EXPECT_EQ(number, c.number);
        }
    }
    // The getters themselves saw the values.
    int width = 0;
    EXPECT_TRUE(entry->GetWidth(&width, kLoadCacheOnly));
    EXPECT_EQ(width, 99);
    EXPECT_EQ(entry->GetCaption(kLoadCacheOnly), "A caption");
    EXPECT_TRUE(entry->IsReadOnly());

    // The image type travels as its IMAGE_TYPE item.
    Context().AddImageType(42, kPngCode, false);
    CDBLookupListItemRec png;
    png.itemId = 42;
    MetadataValue type, readType;
    ASSERT_TRUE(type.SetBuffer({png}, Field(kFileGroup, 28)));
    EXPECT_EQ(entry->SetPropertyValue(kFileGroup, 28, type, kSetCacheOnly), 1);
    DWORD code = 0;
    EXPECT_TRUE(entry->GetImageType(&code, kLoadCacheOnly));
    EXPECT_EQ(code, kPngCode);
    LookupItemList items;
    ASSERT_TRUE(entry->GetPropertyValue(kFileGroup, 28, &readType, kLoadCacheOnly));
    ASSERT_TRUE(readType.GetBuffer(&items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].itemId, 42);

    MetadataValue size;
    ASSERT_TRUE(size.SetDouble(4096, Field(kFileGroup, 8)));
    EXPECT_EQ(entry->SetPropertyValue(kFileGroup, 8, size, kSetCacheOnly), 1);
    double bytes = 0;
    EXPECT_TRUE(entry->GetSize(&bytes, kLoadCacheOnly));
    EXPECT_EQ(bytes, 4096);

    // Texts of the entry's own.
    const struct {
        int tag;
        std::string text;
    } texts[] = {{4, entry->GetTitle()}, {5, "photo"}, {6, entry->GetFolderPath()}, {33, "99x77"}};
    for (const auto& t : texts) {
        MetadataValue out;
        std::string text;
        ASSERT_TRUE(entry->GetPropertyValue(kFileGroup, t.tag, &out, kLoadCacheOnly)) << t.tag;
        EXPECT_TRUE(out.GetText(&text));
        EXPECT_EQ(text, t.text) << t.tag;
    }
}

TEST_F(EntryProperties, ReadOnlyTagsAcceptAndIgnoreAValue)
{
    DirEntryRefCountPtr entry = Picture("photo.lvs", "w=640 h=480 bpp=24");
    for (int tag : {9, 33}) {
        MetadataValue before, after, in;
        ASSERT_TRUE(entry->GetPropertyValue(kFileGroup, tag, &before, kLoadCatalogueThenSource));
        const int calls = Catalogue().Calls();
        ASSERT_TRUE(in.SetText("changed", Field(kFileGroup, tag)));
        EXPECT_EQ(entry->SetPropertyValue(kFileGroup, tag, in, kSetCatalogue), 1);
        EXPECT_EQ(Catalogue().Calls(), calls);
        ASSERT_TRUE(entry->GetPropertyValue(kFileGroup, tag, &after, kLoadCacheOnly));
        std::string a, b;
        before.GetText(&a);
        after.GetText(&b);
        EXPECT_EQ(a, b);
        EXPECT_NE(b, "changed");
    }
}

TEST_F(EntryProperties, ExtendedTagsNeedAFormatThatCarriesThem)
{
    // A PNG, whose format carries no EXIF data: answered without catalogue or file.
    Context().AddImageType(42, kPngCode, false);
    DirEntryRefCountPtr png = Context().GetEntry(WriteFile("plain.png"));
    png->SetImageType(kPngCode, kSetCacheOnly);
    const int calls = Catalogue().Calls();
    MetadataValue value;
    EXPECT_FALSE(png->GetPropertyValue(kExifGroup, 100, &value, kLoadCatalogueThenSource));
    EXPECT_EQ(Catalogue().Calls(), calls);
    EXPECT_EQ(Context().MetadataReads(), 0);

    // A picture already scanned for metadata, whose catalogue has no value: no file read.
    DirEntryRefCountPtr scanned;
    Catalogued(scanned, "scanned.lvs", kAnswerYes);
    scanned->SetImageType(kScriptCode, kSetCacheOnly);
    EXPECT_FALSE(scanned->GetPropertyValue(kExifGroup, 100, &value, kLoadCatalogueThenSource));
    EXPECT_EQ(Context().MetadataReads(), 0);

    // One that was not scanned reads the file, which stores the value in the entry only.
    MetadataValue embedded;
    ASSERT_TRUE(embedded.SetInteger(320, Field(kExifGroup, 100)));
    Context().SetEmbeddedValue(kExifGroup, 100, embedded);
    DirEntryRefCountPtr fresh;
    const std::int64_t id = Catalogued(fresh, "fresh.lvs");
    fresh->SetImageType(kScriptCode, kSetCacheOnly);
    ASSERT_TRUE(fresh->GetPropertyValue(kExifGroup, 100, &value, kLoadCatalogueThenSource));
    std::int32_t number = 0;
    EXPECT_TRUE(value.GetInteger(&number));
    EXPECT_EQ(number, 320);
    EXPECT_EQ(Context().MetadataReads(), 1);
    EXPECT_EQ(Catalogue().Asset(id).fieldValues, nullptr);

    // A value the catalogue holds is the answer of mode 1, and then of mode 3 without a call.
    DirEntryRefCountPtr known;
    const std::int64_t knownID = Catalogued(known, "known.lvs", kAnswerYes);
    Catalogue().ExtraValue(knownID, 0, 500)->SetInt32(72);
    known->SetImageType(kScriptCode, kSetCacheOnly);
    ASSERT_TRUE(known->GetPropertyValue(kExifGroup, 100, &value, kLoadCatalogueOnly));
    EXPECT_TRUE(value.GetInteger(&number));
    EXPECT_EQ(number, 72);
    const int before = Catalogue().Calls();
    EXPECT_TRUE(known->GetPropertyValue(kExifGroup, 100, &value, kLoadCacheOnly));
    EXPECT_EQ(Catalogue().Calls(), before);
    EXPECT_FALSE(known->GetPropertyValue(kExifGroup, 101, &value, kLoadCacheOnly)) << "no such field";
}

TEST_F(EntryProperties, KeywordsAreExtraValuesThatTheSetModeWrites)
{
    DirEntryRefCountPtr entry;
    const std::int64_t id = Catalogued(entry, "photo.lvs");
    entry->GetAssetID(kLoadCatalogueOnly);
    CDBLookupListItemRec beach, sea;
    beach.itemId = 71;
    beach.listId = 3;
    beach.value = "Beach";
    sea.itemId = 72;
    sea.listId = 3;
    sea.value = "Sea";
    Catalogue().AddLookupItem(beach);
    Catalogue().AddLookupItem(sea);
    MetadataValue keywords;
    ASSERT_TRUE(keywords.SetBuffer({beach, sea}, Field(kFileGroup, 22)));

    const int calls = Catalogue().Calls();
    EXPECT_EQ(entry->SetPropertyValue(kFileGroup, 22, keywords, kSetCacheOnly), 1);
    EXPECT_EQ(Catalogue().Calls(), calls) << "mode 2 touches only the map";
    MetadataValue read;
    ASSERT_TRUE(entry->GetPropertyValue(kFileGroup, 22, &read, kLoadCacheOnly));
    LookupItemList items;
    ASSERT_TRUE(read.GetBuffer(&items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].value, "Sea") << "the items come from the catalogue's lookup list";

    EXPECT_EQ(entry->SetPropertyValue(kFileGroup, 22, keywords, kSetCatalogue), 1);
    const CDBAssetRec asset = Catalogue().Asset(id);
    ASSERT_NE(asset.fieldValues, nullptr);
    const DBTypedValue* stored = asset.fieldValues->Find(122);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetIdList().Count(), 2);
}

TEST_F(EntryProperties, ValuesOfFileGroupsGoIntoTheFileFirst)
{
    DirEntryRefCountPtr entry = Picture("photo.lvs", "w=8 h=8");
    entry->SetImageType(kScriptCode, kSetCacheOnly);
    MetadataValue text;
    ASSERT_TRUE(text.SetText("Title", Field(4, 40)));
    Context().SetMetadataWriteResult(0);
    EXPECT_EQ(entry->SetPropertyValue(4, 40, text, kSetFileAndCatalogue), 0);
    MetadataValue read;
    EXPECT_FALSE(entry->GetPropertyValue(4, 40, &read, kLoadCacheOnly)) << "a refused write stores nothing";
    Context().SetMetadataWriteResult(7);
    EXPECT_EQ(entry->SetPropertyValue(4, 40, text, kSetFileAndCatalogue), 7);
    EXPECT_TRUE(entry->GetPropertyValue(4, 40, &read, kLoadCacheOnly));
    EXPECT_EQ(Context().MetadataWrites(), 2);
    EXPECT_EQ(entry->SetPropertyValue(4, 41, text, kSetCacheOnly), 0) << "no such field";
}

TEST_F(EntryProperties, CategoriesJoinTheirNames)
{
    modeltest::TestCategoryStore& store = Context().Categories();
    const std::int64_t people = store.AddRoot("People", 343);
    const std::int64_t family = store.AddCategory(people, "Family");
    const std::int64_t friends = store.AddCategory(people, "Friends");
    DirEntryRefCountPtr entry;
    const std::int64_t id = Catalogued(entry, "photo.lvs");

    const struct {
        std::vector<std::int64_t> categories;
        const char* text;
    } cases[] = {
        {{family, friends}, "Family, Friends"},
        {{999, friends}, ", Friends"}, // the first is not in the tree
        {{}, ""},
    };
    for (const auto& c : cases) {
        Catalogue().SetAssetCategories(id, c.categories);
        MetadataValue value;
        std::string text;
        ASSERT_TRUE(entry->GetPropertyValue(kFileGroup, 23, &value, kLoadCatalogueThenSource));
        EXPECT_TRUE(value.GetText(&text));
        EXPECT_EQ(text, c.text);
    }
    DirEntryRefCountPtr uncatalogued = Picture("other.lvs", "w=8 h=8");
    MetadataValue value;
    EXPECT_FALSE(uncatalogued->GetPropertyValue(kFileGroup, 23, &value, kLoadCatalogueThenSource));
}
