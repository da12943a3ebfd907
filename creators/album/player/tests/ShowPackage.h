#pragma once
// Shows for the player's tests: solid-colour JPEG pictures, and a package of a show written
// behind a copy of a "program" (any bytes) as the album build writes it.

#include "creators/album/PackageFile.h"
#include "creators/album/player/ReelShow.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace reeltest {

struct Picture {
    std::string jpeg;
    std::string header, footer, caption;
    int transition = -1;
    std::string soundName;  // "" for none
    std::string sound;      // the sound item's bytes
};

inline const QColor kHeaderBand(0, 0, 200);
inline const QColor kBackground(16, 16, 16);

// A solid picture of that colour.
inline std::string MakeJpeg(const std::string& path, QColor colour, QSize size = QSize(320, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(QString::fromStdString(path), "JPG", 95));
    return path;
}

// Forward, 3 s a slide, no repeat, header white on a blue band, centred, 24 pixels.
inline ReelGlobalProperties DefaultProperties()
{
    ReelGlobalProperties p;
    p.displayTime = 3000;
    p.background = 0x101010;
    p.transitionQuality = 3;
    for (ReelTextStyle* style : {&p.header, &p.footer, &p.caption}) {
        style->textColour = 0xFFFFFF;
        style->backgroundShown = 1;
        style->backgroundColour = 0xC80000;  // COLORREF: blue 200
        style->alignment = 1;
        style->font.lfHeight = -24;
        style->font.lfWeight = 700;
    }
    return p;
}

inline void AddItem(PackageFile& package, const std::string& name, const std::string& data)
{
    ASSERT_EQ(package.AddItem(-1, name.data(), static_cast<std::int32_t>(name.size()), data.data(),
                              static_cast<std::int32_t>(data.size())),
              1);
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes program's bytes to target, then the show's items behind them.
inline void WriteShow(const std::string& program, const std::string& target, const ReelGlobalProperties& properties,
                      const std::vector<Picture>& pictures, const std::string& backgroundName = {},
                      const std::string& background = {})
{
    std::filesystem::copy_file(program, target, std::filesystem::copy_options::overwrite_existing);
    PackageFile package;
    ASSERT_EQ(package.Open(target.c_str(), 1), 1);
    ReelGlobalProperties p = properties;
    p.backgroundAudio = backgroundName.empty() ? 0 : std::max(1, p.backgroundAudio);
    AddItem(package, std::string("Global Properties", 18), FormatGlobalProperties(p));
    if (!backgroundName.empty())
        AddItem(package, backgroundName + '\0', background);
    for (const Picture& picture : pictures) {
        AddItem(package, FormatPictureName(picture.transition, picture.header, picture.footer, picture.caption),
                FileBytes(picture.jpeg));
        const std::int32_t flag = picture.soundName.empty() ? 0 : 1;
        AddItem(package, std::string("Audio", 6), std::string(reinterpret_cast<const char*>(&flag), 4));
        if (flag)
            AddItem(package, picture.soundName + '\0', picture.sound);
    }
    package.Close();
}

} // namespace reeltest
