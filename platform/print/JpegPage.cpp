#include "platform/print/JpegPage.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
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

} // namespace

bool ReadJpegFacts(const std::string& bytes, JpegFacts* facts)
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
            return false; // the picture's data came before any frame header
        const std::size_t length = static_cast<std::size_t>(Word(bytes, at + 2));
        if (length < 2 || at + 2 + length > bytes.size())
            return false;
        // Baseline, extended and progressive frames of 8-bit samples are what PDF readers take.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (length < 8 || static_cast<unsigned char>(bytes[at + 4]) != 8)
                return false;
            facts->height = Word(bytes, at + 5);
            facts->width = Word(bytes, at + 7);
            facts->components = static_cast<unsigned char>(bytes[at + 9]);
            return facts->width > 0 && facts->height > 0 && (facts->components == 1 || facts->components == 3);
        }
        if (marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return false; // lossless or arithmetic coding
        at += 2 + length;
    }
    return false;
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
