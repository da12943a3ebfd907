#include "creators/pdf/tests/PdfTestFiles.h"

#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace pdftest {

namespace {

// Smooth in every channel, so that two decoders of the same data agree within a few levels.
int Ramp(int channel, int x, int y, int width, int height, int seed)
{
    const int across = x * 160 / std::max(width - 1, 1);
    const int down = y * 160 / std::max(height - 1, 1);
    switch (channel) {
    case 0:
        return 40 + across + seed * 20;
    case 1:
        return 40 + down + seed * 10;
    default:
        return 220 - across / 2 - down / 2;
    }
}

} // namespace

std::string MakeJpeg(const std::string& path, int width, int height, int seed, bool grey)
{
    const int channels = grey ? 1 : 3;
    std::string pnm = (grey ? "P5\n" : "P6\n") + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pnm += static_cast<char>(Ramp(c, x, y, width, height, seed));
    const std::string source = path + ".pnm";
    std::ofstream(source, std::ios::binary) << pnm;
    testsupport::RunTool({"cjpeg", "-quality", "95", "-outfile", path, source}, "", path + ".log");
    std::remove(source.c_str());
    std::remove((path + ".log").c_str());
    return path;
}

PDFImageRecord RecordOf(const std::string& path, int width, int height, bool grey)
{
    PDFImageRecord record;
    record.colorKind = grey ? 1 : 3;
    record.width = width;
    record.height = height;
    record.dataLength = static_cast<int>(testsupport::ReadFile(path).size());
    record.jpegPath = path;
    return record;
}

namespace {

long long StartXref(const std::string& pdf)
{
    const std::size_t at = pdf.rfind("startxref\r\n");
    if (at == std::string::npos)
        return -1;
    return std::stoll(pdf.substr(at + 11));
}

} // namespace

std::vector<int> CheckCrossReferences(const std::string& pdf)
{
    const long long xref = StartXref(pdf);
    EXPECT_GT(xref, 0);
    if (xref <= 0 || pdf.compare(static_cast<std::size_t>(xref), 6, "xref\r\n") != 0) {
        ADD_FAILURE() << "startxref does not point at the xref section";
        return {};
    }
    std::istringstream lines(pdf.substr(static_cast<std::size_t>(xref) + 6));
    std::string line;
    std::getline(lines, line);
    const int count = std::stoi(line.substr(2));
    std::getline(lines, line);
    EXPECT_EQ(line, "0000000000 65535 f\r");
    std::vector<std::pair<long long, int>> placed;
    for (int number = 1; number < count; ++number) {
        std::getline(lines, line);
        const long long offset = std::stoll(line.substr(0, 10));
        const std::string head = std::to_string(number) + " 0 obj\r\n";
        EXPECT_EQ(pdf.compare(static_cast<std::size_t>(offset), head.size(), head), 0)
            << "object " << number << " is not at " << offset;
        placed.emplace_back(offset, number);
    }
    std::sort(placed.begin(), placed.end());
    std::vector<int> order;
    for (const auto& p : placed)
        order.push_back(p.second);
    return order;
}

Pixels ReadPpm(const std::string& bytes)
{
    Pixels pixels;
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> pixels.width >> pixels.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255)
        return {};
    pixels.rgb.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 3);
    in.read(reinterpret_cast<char*>(pixels.rgb.data()), static_cast<std::streamsize>(pixels.rgb.size()));
    return pixels;
}

} // namespace pdftest
