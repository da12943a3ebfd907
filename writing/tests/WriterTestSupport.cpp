#include "WriterTestSupport.h"

#include "platform/files/FileReplacement.h"

#include "platform/files/Paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace writertest {

std::string MustRun(const std::vector<std::string>& arguments)
{
    ToolAnswer answer = RunCommand(arguments);
    EXPECT_EQ(answer.status, 0) << arguments[0] << " " << (arguments.size() > 1 ? arguments.back() : "") << ": "
                                << answer.output;
    return answer.output;
}

long long DifferentPixels(const std::string& a, const std::string& b)
{
    const ToolAnswer answer = RunCommand({"compare", "-metric", "AE", a, b, "null:"});
    if (answer.status != 0 && answer.status != 1)
        return -1;
    char* end = nullptr;
    const double count = std::strtod(answer.output.c_str(), &end);
    return end == answer.output.c_str() ? -1 : static_cast<long long>(count);
}

int TiffPageCount(const std::string& path)
{
    const std::string text = MustRun({"tiffinfo", path});
    // Every directory is listed, the EXIF directories of the pages too.
    const auto count = [&text](const char* what) {
        int found = 0;
        for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at)
            ++found;
        return found;
    };
    return count("TIFF Directory at offset") - count("EXIF directory within");
}

std::string ExifValue(const std::string& path, const std::string& tag)
{
    std::string text = MustRun({"exiftool", "-s", "-s", "-s", "-n", "-" + tag, path});
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

DibPtr MakePicture(int width, int height, int seed)
{
    DibPtr dib(NewDib(width, height, 24));
    for (int y = 0; y < height && dib; ++y)
        for (int x = 0; x < width; ++x) {
            const int blue = (x * 7 + seed * 31) % 256, green = (y * 11 + seed * 3) % 256,
                      red = (x * y + seed * 17) % 256;
            dib->SetPixel24(x, y, blue | green << 8 | red << 16);
        }
    return dib;
}

void WritePpm(const Dib& dib, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << dib.GetWidth() << " " << dib.GetHeight() << "\n255\n";
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x) {
            const DWORD colour = dib.GetPixel(x, y);
            const char rgb[3] = {static_cast<char>(colour >> 16), static_cast<char>(colour >> 8),
                                 static_cast<char>(colour)};
            out.write(rgb, 3);
        }
}

std::string ReadBytes(const std::string& path)
{
    return testsupport::ReadFile(path);
}

std::vector<std::string> NamesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names, found;
    files::ListFolder(folder, &names);
    for (const std::string& name : names)
        if (name.rfind(prefix, 0) == 0)
            found.push_back(name);
    return found;
}

std::vector<std::string> TemporariesLeft(const std::string& folder)
{
    std::vector<std::string> names, found;
    files::ListFolder(folder, &names);
    for (const std::string& name : names)
        if (name.rfind("qor", 0) == 0 || files::IsTemporaryName(name))
            found.push_back(name);
    return found;
}

bool WriterTest::Start(std::initializer_list<const char*> modules)
{
    manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), modules);
    if (!manager_)
        return false;
    manager_->ScanFolders(PlugInManager::kAllFamilies);
    return true;
}

} // namespace writertest
