#include "platform/print/JpegPage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <locale>
#include <sstream>
#include <vector>

namespace {

int Word(const std::string& bytes, std::size_t at)
{
    return (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
}

// Points with a point as the decimal mark, whatever the C library's locale.
std::string Number(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(3);
    out << value;
    return out.str();
}

// A segment's marker, and where its body (after the length field) lies in the bytes.
using JpegSegmentVisit = std::function<bool(unsigned char marker, std::size_t body, std::size_t length)>;

// Hands visit the marker segments ahead of the picture's data, in file order, until it answers
// false. True when visit ended the walk; false when the bytes are no JPEG file, a segment runs
// past their end, or the data or the end marker came first.
bool WalkJpegSegments(const std::string& bytes, const JpegSegmentVisit& visit)
{
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return false;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF)
            return false;
        const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)
            return false;
        const std::size_t length = static_cast<std::size_t>(Word(bytes, at + 2));
        if (length < 2 || at + 2 + length > bytes.size())
            return false;
        if (!visit(marker, at + 4, length - 2))
            return true;
        at += 2 + length;
    }
    return false;
}

// The base tables of the IJG library, in natural order: every quality it writes scales them.
// clang-format off
constexpr int kJpegPageLuminance[64] = {
    16, 11, 10, 16,  24,  40,  51,  61,
    12, 12, 14, 19,  26,  58,  60,  55,
    14, 13, 16, 24,  40,  57,  69,  56,
    14, 17, 22, 29,  51,  87,  80,  62,
    18, 22, 37, 56,  68, 109, 103,  77,
    24, 35, 55, 64,  81, 104, 113,  92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103,  99};
constexpr int kJpegPageChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99};
// The natural position of each entry of a table as a file stores it (zig-zag order).
constexpr int kJpegPageZigzag[64] = {
     0,  1,  8, 16,  9,  2,  3, 10,
    17, 24, 32, 25, 18, 11,  4,  5,
    12, 19, 26, 33, 40, 48, 41, 34,
    27, 20, 13,  6,  7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46,
    53, 60, 61, 54, 47, 55, 62, 63};
// clang-format on

// The luminance (0) and chrominance (1) tables of a file, in natural order.
struct JpegQuantTables {
    std::array<std::array<int, 64>, 2> values{};
    std::array<bool, 2> present{};
    std::array<bool, 2> wide{}; // 16-bit entries
};

// The tables of one DQT segment; false when they run past it or are not tables.
bool ReadJpegQuantTables(const std::string& bytes, std::size_t body, std::size_t length, JpegQuantTables* tables)
{
    const std::size_t end = body + length;
    std::size_t at = body;
    while (at < end) {
        const int head = static_cast<unsigned char>(bytes[at++]);
        const int precision = head >> 4;
        const int id = head & 0x0F;
        const std::size_t size = precision == 0 ? 64 : 128;
        if (precision > 1 || id > 3 || end - at < size)
            return false;
        if (id < 2) {
            for (int k = 0; k < 64; ++k)
                tables->values[id][kJpegPageZigzag[k]] =
                    precision ? Word(bytes, at + 2 * k) : static_cast<unsigned char>(bytes[at + k]);
            tables->present[id] = true;
            tables->wide[id] = precision != 0;
        }
        at += size;
    }
    return true;
}

// The entry the IJG library writes for a base entry at a quality.
int IjgQuantEntry(int base, int quality, bool wide)
{
    const long scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    return static_cast<int>(std::clamp((base * scale + 50) / 100, 1L, wide ? 32767L : 255L));
}

// How far the file's tables lie from those the IJG library writes at the quality.
long IjgTableDistance(const JpegQuantTables& tables, int quality)
{
    long distance = 0;
    for (int id = 0; id < 2; ++id) {
        if (!tables.present[id])
            continue;
        const int* base = id == 0 ? kJpegPageLuminance : kJpegPageChrominance;
        for (int i = 0; i < 64; ++i)
            distance += std::labs(tables.values[id][i] - IjgQuantEntry(base[i], quality, tables.wide[id]));
    }
    return distance;
}

// The quality whose scale factor the tables show on average: the IJG scaling inverted.
int IjgScaledQuality(const JpegQuantTables& tables)
{
    long sum = 0;
    long baseSum = 0;
    for (int id = 0; id < 2; ++id) {
        if (!tables.present[id])
            continue;
        const int* base = id == 0 ? kJpegPageLuminance : kJpegPageChrominance;
        for (int i = 0; i < 64; ++i) {
            sum += tables.values[id][i];
            baseSum += base[i];
        }
    }
    const long scale = (sum * 100 + baseSum / 2) / baseSum;
    const long quality = scale <= 100 ? (200 - scale) / 2 : 5000 / scale;
    return static_cast<int>(std::clamp(quality, 1L, 100L));
}

// Of the qualities whose tables lie nearest the file's, the one its scale factor gives.
int NearestIjgQuality(const JpegQuantTables& tables)
{
    const int scaled = IjgScaledQuality(tables);
    int best = scaled;
    long bestDistance = IjgTableDistance(tables, scaled);
    for (int quality = 1; quality <= 100; ++quality) {
        const long distance = IjgTableDistance(tables, quality);
        if (distance < bestDistance ||
            (distance == bestDistance && std::abs(quality - scaled) < std::abs(best - scaled))) {
            best = quality;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

bool ReadJpegFacts(const std::string& bytes, JpegFacts* facts)
{
    bool framed = false;
    WalkJpegSegments(bytes, [&](unsigned char marker, std::size_t body, std::size_t length) {
        // Baseline, extended and progressive frames of 8-bit samples are what PDF readers take.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 6 || static_cast<unsigned char>(bytes[body]) != 8)
                return false;
            facts->height = Word(bytes, body + 1);
            facts->width = Word(bytes, body + 3);
            facts->components = static_cast<unsigned char>(bytes[body + 5]);
            framed = facts->width > 0 && facts->height > 0 && (facts->components == 1 || facts->components == 3);
            return false;
        }
        // Lossless or arithmetic coding ends the walk unframed.
        return !(marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC);
    });
    return framed;
}

int EstimateJpegQuality(const std::string& bytes)
{
    JpegQuantTables tables;
    bool readable = true;
    WalkJpegSegments(bytes, [&](unsigned char marker, std::size_t body, std::size_t length) {
        if (marker == 0xDB)
            readable = ReadJpegQuantTables(bytes, body, length, &tables);
        return readable;
    });
    if (!readable || !tables.present[0])
        return 0;
    // Each table on its own, and the finer of the two: a file whose colour was written coarser
    // than its detail keeps its detail, which one quality for both tables can only do so.
    int best = 0;
    for (int id = 0; id < 2; ++id) {
        if (!tables.present[id])
            continue;
        JpegQuantTables one = tables;
        one.present = {id == 0, id == 1};
        best = std::max(best, NearestIjgQuality(one));
    }
    return best;
}

int EstimateJpegFileQuality(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return 0;
    // The tables come before the picture data, after at most a few metadata segments: the head
    // of a large file on a slow share is all that is read.
    constexpr std::size_t kHeadBytes = 4 << 20;
    std::string head(kHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return EstimateJpegQuality(head);
}

bool WriteJpegPage(const std::string& jpegPath, const std::string& pdfPath, const QSizeF& page, const QRectF& target,
                   const QRectF& clip)
{
    std::ifstream in(jpegPath, std::ios::binary);
    const std::string picture{std::istreambuf_iterator<char>(in), {}};
    JpegFacts facts;
    if (!in.is_open() || !ReadJpegFacts(picture, &facts) || page.isEmpty() || target.isEmpty())
        return false;
    // PDF measures up from the bottom edge.
    const auto bottom = [&](const QRectF& r) { return page.height() - r.bottom(); };
    std::string content = "q\n";
    if (!clip.isEmpty())
        content += Number(clip.left()) + " " + Number(bottom(clip)) + " " + Number(clip.width()) + " " +
                   Number(clip.height()) + " re W n\n";
    content += Number(target.width()) + " 0 0 " + Number(target.height()) + " " + Number(target.left()) + " " +
               Number(bottom(target)) + " cm\n/Im0 Do\nQ\n";

    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(page.width()) + " " + Number(page.height()) +
           "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    object("<< /Type /XObject /Subtype /Image /Width " + std::to_string(facts.width) + " /Height " +
           std::to_string(facts.height) + " /ColorSpace " + (facts.components == 1 ? "/DeviceGray" : "/DeviceRGB") +
           " /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(picture.size()) + " >>\nstream\n" +
           picture + "\nendstream");
    const std::size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    std::ofstream out(pdfPath, std::ios::binary | std::ios::trunc);
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    out.close();
    return static_cast<bool>(out);
}
