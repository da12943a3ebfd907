// The image, media and audio annotation pages.

#include "browser/panes/PropsImageDlgs.h"
#include "browser/panes/PropertyResources.h"
#include "browser/panes/tests/PropertiesTestSupport.h"
#include "platform/icm/Profiles.h"

#include <QMediaPlayer>

#include <cstdio>
#include <filesystem>

namespace {

class DetailPages : public propstest::PropertiesTest {
protected:
    template <class PageType> PageType& Page()
    {
        auto page = std::make_unique<PageType>(bar_.get());
        PageType& ref = *page;
        // One host for every page of a test.
        page->Create(host_ ? host_.get() : &Host());
        page->show();
        pages_.push_back(std::move(page));
        return ref;
    }

    void TearDown() override
    {
        pages_.clear();
        PropertiesTest::TearDown();
    }

    // A mono 8 kHz 16-bit wave of samples zeros.
    void Wave(const std::string& path, int samples)
    {
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        u32(36 + samples * 2);
        out << "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(16000);
        u16(2);
        u16(16);
        out << "data";
        u32(samples * 2);
        out << std::string(static_cast<std::size_t>(samples * 2), '\0');
    }

    std::vector<std::unique_ptr<CPropertyDialog>> pages_;
};

TEST_F(DetailPages, DepthTextsOfBlackAndWhiteGreyAndColourPictures)
{
    struct Case {
        const char* name;
        std::vector<std::string> type;
        std::string expected;
    };
    char grey[64], colour[64];
    std::snprintf(grey, sizeof grey, PropertiesString(IDS_PROPS_GREY_DEPTH), 8);
    std::snprintf(colour, sizeof colour, PropertiesString(IDS_PROPS_COLOUR_DEPTH), 24);
    CPropsImageDlg& page = Page<CPropsImageDlg>();
    for (const Case& c : {Case{"bw.tif", {"-type", "bilevel", "-depth", "1"}, PropertiesString(IDS_PROPS_BLACK_AND_WHITE)},
                          Case{"grey.tif", {"-type", "grayscale", "-depth", "8"}, grey},
                          Case{"colour.tif", {"-type", "truecolor", "-depth", "8"}, colour}}) {
        const std::string path = dir_.file(c.name);
        std::vector<std::string> convert = {"convert", "-size", "8x4", "gradient:"};
        convert.insert(convert.end(), c.type.begin(), c.type.end());
        convert.push_back(path);
        ASSERT_EQ(testsupport::RunToolAnswer(convert).status, 0) << c.name;
        // The entry knows a picture by its extension.
        bar_->Select({Entry(path)});
        ASSERT_TRUE(page.IsApplicable(bar_->selection)) << c.name;
        page.UpdateProperties();
        EXPECT_EQ(GetDlgItemText(&page, CPropsImageDlg::IDC_DEPTH), c.expected) << c.name;
        char pages[64];
        std::snprintf(pages, sizeof pages, PropertiesString(IDS_PROPS_PAGE_COUNT), 1);
        EXPECT_EQ(GetDlgItemText(&page, CPropsImageDlg::IDC_PAGES), pages) << c.name;
        EXPECT_NE(GetDlgItemText(&page, CPropsImageDlg::IDC_DIMENSIONS).find("8 x 4"), std::string::npos) << c.name;
    }
}

// The profile ImageMagick embeds is told by its own description, not by the generic text.
TEST_F(DetailPages, AnEmbeddedProfileShowsItsDescription)
{
    const std::string icc = dir_.file("srgb.icc");
    const icm::Profile srgb = icm::Profile::SRGB();
    ASSERT_TRUE(srgb.SaveToFile(icc));
    const std::string description = srgb.Description();
    ASSERT_FALSE(description.empty());
    const std::string path = dir_.file("profiled.jpg");
    ASSERT_EQ(testsupport::RunToolAnswer({"convert", "-size", "8x8", "xc:#cc3366", "-profile", icc, path}).status, 0);
    ASSERT_EQ(Exiftool("ProfileDescription", path), description) << "the picture carries the profile";

    CPropsImageDlg& page = Page<CPropsImageDlg>();
    bar_->Select({Typed(path)});
    page.UpdateProperties();
    EXPECT_EQ(GetDlgItemText(&page, CPropsImageDlg::IDC_PROFILE), description);
    EXPECT_NE(description, PropertiesString(IDS_PROPS_EMBEDDED_PROFILE));
}

TEST_F(DetailPages, APictureWithoutAProfileShowsNoProfileText)
{
    CPropsImageDlg& page = Page<CPropsImageDlg>();
    bar_->Select({Typed(Netpbm("plain.ppm", "P6", 2, 2))});
    page.UpdateProperties();
    EXPECT_EQ(GetDlgItemText(&page, CPropsImageDlg::IDC_PROFILE), "");
}

TEST_F(DetailPages, MediaPagesApplyByDecoderFlagAndShowNothingAFileLacks)
{
    const std::string sound = dir_.file("song.mp3");
    std::ofstream(sound) << "not really a sound";
    CPropsMediaAudioDlg& audio = Page<CPropsMediaAudioDlg>();
    CPropsMediaVideoDlg& video = Page<CPropsMediaVideoDlg>();
    CPropsImageDlg& image = Page<CPropsImageDlg>();
    bar_->Select({Entry(sound)});
    EXPECT_TRUE(audio.IsApplicable(bar_->selection));
    EXPECT_FALSE(video.IsApplicable(bar_->selection));
    EXPECT_FALSE(image.IsApplicable(bar_->selection));
    for (int id : {3357, 3358, 3361, 3367, 3364, 3619, 3368, 3369})
        SetDlgItemText(&audio, id, "stale");
    audio.UpdateProperties();
    for (int id : {3357, 3358, 3361, 3367, 3364, 3619, 3368, 3369})
        EXPECT_EQ(GetDlgItemText(&audio, id), "") << id;
}

TEST_F(DetailPages, TheAudioPagePlaysAnAnnotationAndStopsForTwoPictures)
{
    Wave(dir_.file("noted.wav"), 8000);
    // Entries that know their pictures by the extension.
    const DirEntryRefCountPtr noted = Entry(Netpbm("noted.ppm", "P6", 4, 4));
    const DirEntryRefCountPtr other = Entry(Netpbm("other.ppm", "P6", 4, 4));
    CPropsAudioDlg& page = Page<CPropsAudioDlg>();
    ASSERT_FALSE(page.GetSoundFile().empty());
    EXPECT_NE(std::filesystem::path(page.GetSoundFile()).filename().string().find("LumvexAudio"), std::string::npos);
    bar_->Select({noted});
    ASSERT_TRUE(page.IsApplicable(bar_->selection));
    page.UpdateProperties();
    ASSERT_NE(page.GetPlayer(), nullptr);
    EXPECT_EQ(page.GetPlayer()->source().toLocalFile().toStdString(), page.GetSoundFile());
    EXPECT_TRUE(std::filesystem::exists(page.GetSoundFile()));

    bar_->Select({noted, other});
    page.UpdateProperties();
    ASSERT_NE(page.GetPlayer(), nullptr) << "the player stays";
    EXPECT_TRUE(page.GetPlayer()->source().isEmpty());
    EXPECT_NE(page.GetPlayer()->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_FALSE(std::filesystem::exists(page.GetSoundFile()));

    bar_->Select({other});
    EXPECT_FALSE(page.IsApplicable(bar_->selection));
    page.UpdateProperties();
    EXPECT_EQ(page.GetPlayer(), nullptr) << "a picture without sound removes the player";
}

} // namespace
