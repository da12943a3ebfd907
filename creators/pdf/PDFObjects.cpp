#include "creators/pdf/PDFObjects.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

namespace {

// Pictures are copied through one block of this size, whatever their length.
constexpr std::size_t kCopyBlock = std::size_t(1) << 20;

void PutEntry(PDFOutput& out, std::string_view key, std::string_view value)
{
    out.Put(key);
    out.PutLine(value);
}

void PutIntEntry(PDFOutput& out, std::string_view key, long long value)
{
    PutEntry(out, key, std::to_string(value));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

// --- PDFInfo

std::string PDFInfo::TwoDigits(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string PDFInfo::CreationDate(const std::tm& local)
{
    return "D:" + std::to_string(local.tm_year + 1900) + TwoDigits(local.tm_mon + 1) + TwoDigits(local.tm_mday) +
           TwoDigits(local.tm_hour) + TwoDigits(local.tm_min) + TwoDigits(local.tm_sec);
}

void PDFInfo::WriteDictionary(PDFOutput& out)
{
    const std::pair<const char*, const std::string*> texts[] = {
        {"/Creator", &creator}, {"/Producer", &producer}, {"/Title", &title},
        {"/Author ", &author},  {"/Subject", &subject},   {"/Keywords", &keywords},
    };
    for (const auto& [key, text] : texts)
        PutEntry(out, key, " (" + *text + ")");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    PutEntry(out, "/CreationDate", " (" + CreationDate(local) + ")");
}

// --- PDFCatalog

void PDFCatalog::WriteDictionary(PDFOutput& out)
{
    PutEntry(out, "/Type ", "/Catalog");
    PutEntry(out, "/Pages ", pages ? pages->Reference() : "NULL");
    PutEntry(out, "/PageLayout ", "/SinglePage");
    if (fullScreen)
        PutEntry(out, "/PageMode ", "/FullScreen");
    if (closeScript_.empty())
        return;
    PutEntry(out, "/OpenAction <</Type /Action /S /JavaScript /JS ", openScript_ + " >> ");
    PutEntry(out, "/AA <</WC <</Type /Action /S /JavaScript /JS ", closeScript_ + ">> >>");
}

// --- PDFPages

void PDFPages::WriteDictionary(PDFOutput& out)
{
    PutEntry(out, "/Type ", "/Pages");
    PutIntEntry(out, "/Count ", static_cast<long long>(pageReferences.size()));
    std::string kids = "[";
    for (const std::string& reference : pageReferences)
        kids += reference + " ";
    PutEntry(out, "/Kids ", kids + "]");
    PutEntry(out, "/Resources ", "<</ProcSet [/PDF /ImageC]>>");
}

// --- PDFContentStream

void PDFContentStream::AddLine(const std::string& text)
{
    lines_ += text;
    lines_ += "\r\n";
    length_ += static_cast<int>(text.size()) + 2;
}

void PDFContentStream::WriteDictionary(PDFOutput& out)
{
    PutIntEntry(out, "/Length ", length_);
}

void PDFContentStream::WriteStream(PDFOutput& out)
{
    out.PutLine("stream");
    out.PutLine("q");
    out.Put(lines_);
    out.PutLine("Q");
    out.PutLine("endstream");
}

// --- PDFImageXObject

PDFImageXObject::PDFImageXObject(const PDFImageRecord& record)
    : width_(record.width), height_(record.height), bits_(record.bitsPerComponent), dataLength_(record.dataLength),
      colorSpace_(record.colorKind == 1   ? "/DeviceGray"
                  : record.colorKind == 2 ? "/DeviceCMYK"
                                          : "/DeviceRGB"),
      path_(record.jpegPath), transitionStyle_(record.transitionStyle), transitionTime_(record.transitionTime),
      displayDuration_(record.displayDuration)
{
}

std::string PDFImageXObject::ImageName() const
{
    return "Image" + std::to_string(Number()) + std::to_string(Generation());
}

void PDFImageXObject::WriteDictionary(PDFOutput& out)
{
    if (!HasData())
        return;
    PutEntry(out, "/Type ", "/XObject");
    PutEntry(out, "/Subtype ", "/Image");
    PutEntry(out, "/Name ", "/" + ImageName());
    PutIntEntry(out, "/Width ", width_);
    PutIntEntry(out, "/Height ", height_);
    PutIntEntry(out, "/BitsPerComponent ", bits_);
    PutEntry(out, "/ColorSpace ", colorSpace_);
    out.PutLine("/Filter [/DCTDecode]");
    PutIntEntry(out, "/Length ", dataLength_);
}

void PDFImageXObject::WriteStream(PDFOutput& out)
{
    if (!HasData())
        return;
    out.PutLine("stream");
    if (!CopyJpeg(out)) {
        if (out.File())
            out.File()->Fail();
        return;
    }
    out.PutLine("");
    out.PutLine("endstream");
}

// Exactly dataLength_ bytes: a longer file is cut there, a shorter one cannot give a stream
// that agrees with its /Length.
bool PDFImageXObject::CopyJpeg(PDFOutput& out) const
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path_.c_str(), "rb"));
    if (!file)
        return false;
    std::unique_ptr<char[]> block(new char[kCopyBlock]);
    long long left = dataLength_;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<long long>(left, kCopyBlock));
        const std::size_t got = std::fread(block.get(), 1, want, file.get());
        if (got != want)
            return false;
        out.PutBytes(block.get(), static_cast<long long>(got));
        left -= static_cast<long long>(got);
    }
    return true;
}

// --- PDFPage

PDFPage::PDFPage(const std::string& parent, PDFContentStream* contents)
    : parent_(parent), contentsReference_(contents ? contents->Reference() : "NULL"), contents_(contents)
{
}

std::string PDFPage::PlacementLine(int width, int height)
{
    return std::to_string(width) + " 0 " + " 0 " + std::to_string(height) + " 0 0 cm";
}

void PDFPage::SetImage(const PDFImageXObject& image)
{
    imageReference_ = image.Reference();
    imageName_ = image.ImageName();
    width_ = image.Width();
    height_ = image.Height();
    if (!contents_)
        return;
    contents_->AddLine(PlacementLine(width_, height_));
    contents_->AddLine("/" + imageName_ + " Do");
}

void PDFPage::SetTransition(int style, int time, int duration)
{
    if (time < 1)
        return;
    transitionStyle_ = style;
    displayDuration_ = duration;
}

std::string PDFPage::TransitionStyleName(int style)
{
    static const char* const kNames[] = {"Split", "Blinds", "Box", "Wipe", "Dissolve", "Glitter", "R"};
    return style >= 1 && style <= 7 ? kNames[style - 1] : "TRANS_NONE";
}

void PDFPage::WriteDictionary(PDFOutput& out)
{
    PutEntry(out, "/Type ", "/Page");
    PutEntry(out, "/Parent ", parent_);
    PutEntry(out, "/Contents ", contentsReference_);
    PutEntry(out, "/MediaBox ", "[0 0 " + std::to_string(width_) + " " + std::to_string(height_) + "]");
    if (imageName_.empty())
        return;
    PutEntry(out, "/Resources ",
             "<</ProcSet [/PDF /ImageC] /XObject <</" + imageName_ + " " + imageReference_ + ">>>>");
    if (transitionStyle_ != 0)
        PutEntry(out, "/Trans ",
                 "<</Type /Trans /S /" + TransitionStyleName(transitionStyle_) + " /D " +
                     std::to_string(transitionDuration_) + " /Dm /H /Di 0>>");
    if (displayDuration_ >= 0)
        PutIntEntry(out, "/Dur ", displayDuration_);
}

// --- Scripts

void PDFScript::WriteDictionary(PDFOutput& out)
{
    text_.clear();
    WriteScript(text_);
    PutIntEntry(out, "/Length ", static_cast<long long>(text_.size()));
}

void PDFScript::WriteStream(PDFOutput& out)
{
    out.PutLine("stream");
    out.Put(text_);
    out.PutLine("endstream");
}

void PDFOpenScript::SetBackground(int r, int g, int b)
{
    red = r / 255.0;
    green = g / 255.0;
    blue = b / 255.0;
}

std::string PDFOpenScript::ChannelText(double value)
{
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    return std::string(digits, result.ptr);
}

void PDFOpenScript::WriteScript(std::string& text)
{
    static const char* const kSaved[] = {
        "global.qor_bc = app.fs.backgroundColor;",
        "global.qor_pt = app.fs.usePageTiming;",
        "global.qor_us = app.fs.useTimer;",
        "global.qor_ee = app.fs.escapeExit;",
        "global.qor_lp = app.fs.loop;",
        "global.qor_ut = app.fs.useTimer;",
        "global.qor_sc = app.fs.cursor;",
        "app.fs.usePageTiming = true;",
        "app.fs.escapeExit = true;",
        "app.fs.cursor = cursor.visible;",
    };
    for (const char* line : kSaved)
        text += std::string(line) + "\r\n";
    text += timer ? "app.fs.useTimer = true;\r\n" : "app.fs.useTimer = false;\r\n";
    text += "app.fs.backgroundColor = [\"RGB\", " + ChannelText(red) + ", " + ChannelText(green) + ", " +
            ChannelText(blue) + "];\r\n";
    text += loop ? "app.fs.loop = true;\r\n" : "app.fs.loop = false;\r\n";
}

void PDFCloseScript::WriteScript(std::string& text)
{
    static const char* const kRestored[] = {
        "app.fs.backgroundColor = global.qor_bc;",
        "app.fs.usePageTiming = global.qor_pt;",
        "app.fs.useTimer = global.qor_us;",
        "app.fs.escapeExit = global.qor_ee;",
        "app.fs.loop = global.qor_lp;",
        "app.fs.useTimer = global.qor_ut;",
        "app.fs.cursor = global.qor_sc;",
    };
    for (const char* line : kRestored)
        text += std::string(line) + "\r\n";
}
