#pragma once
// The object kinds of the PDF writer: information dictionary, catalog, page tree, pages with
// their content streams, JPEG image XObjects and the two viewer scripts of a slide show.
// JPEG data is copied into the file unchanged (DCT filter); nothing is decoded here.

#include "creators/pdf/PDFWriter.h"

#include <ctime>
#include <string>
#include <vector>

// One picture handed to a document: a JPEG file with its size, colour kind and timing.
struct PDFImageRecord {
    int bitsPerComponent = 8;
    // 1 grey, 2 four-colour, any other value RGB.
    int colorKind = 0;
    int width = 0;
    int height = 0;
    // Byte length of the JPEG file; exactly this many bytes become the image data.
    int dataLength = 0;
    // 0 none, 1 to 7 the styles of PDFPage::TransitionStyleName.
    int transitionStyle = 0;
    // A page transition is set only when this is 1 or more.
    int transitionTime = 0;
    // Seconds.
    int displayDuration = 0;
    std::string jpegPath;
};

class PDFInfo : public PDFObject {
public:
    explicit PDFInfo(int number = 0, int generation = 0) : PDFObject(number, generation) {}
    void WriteDictionary(PDFOutput& out) override;

    // "D:" and the year, month, day, hour, minute and second, 14 digits.
    static std::string CreationDate(const std::tm& local);
    // A leading "0" below 10.
    static std::string TwoDigits(int value);

    // Written unescaped: the documents put only fixed texts here.
    std::string creator, producer, title, author, subject, keywords;
};

class PDFCatalog : public PDFObject {
public:
    explicit PDFCatalog(int number = 0, int generation = 0) : PDFObject(number, generation) {}
    void WriteDictionary(PDFOutput& out) override;

    void SetOpenScript(const std::string& reference) { openScript_ = reference; }
    void SetCloseScript(const std::string& reference) { closeScript_ = reference; }

    // Not owned; set before writing.
    PDFObject* pages = nullptr;
    bool fullScreen = false;

private:
    std::string openScript_;
    std::string closeScript_;
};

class PDFPages : public PDFObject {
public:
    explicit PDFPages(int number = 0, int generation = 0) : PDFObject(number, generation) {}
    void WriteDictionary(PDFOutput& out) override;

    // In page order.
    std::vector<std::string> pageReferences;
};

class PDFContentStream : public PDFObject {
public:
    explicit PDFContentStream(int number = 0, int generation = 0) : PDFObject(number, generation) {}
    void WriteDictionary(PDFOutput& out) override;
    void WriteStream(PDFOutput& out) override;

    // The text and CR LF.
    void AddLine(const std::string& text);

private:
    std::string lines_;
    // The stream data from "q" through "Q".
    int length_ = 4;
};

class PDFImageXObject : public PDFObject {
public:
    explicit PDFImageXObject(const PDFImageRecord& record);
    void WriteDictionary(PDFOutput& out) override;
    // Copies the JPEG file; a file that cannot be opened or holds fewer bytes than recorded
    // fails the whole file.
    void WriteStream(PDFOutput& out) override;

    // "Image" with the number and the generation: object 6 gives Image60.
    std::string ImageName() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int TransitionStyle() const { return transitionStyle_; }
    int TransitionTime() const { return transitionTime_; }
    int DisplayDuration() const { return displayDuration_; }

private:
    bool HasData() const { return width_ > 0 && height_ > 0 && dataLength_ > 0; }
    bool CopyJpeg(PDFOutput& out) const;

    int width_, height_, bits_, dataLength_;
    std::string colorSpace_;
    std::string path_;
    int transitionStyle_, transitionTime_, displayDuration_;
};

class PDFPage : public PDFObject {
public:
    // The stream is not owned; the page draws into it.
    PDFPage(const std::string& parent, PDFContentStream* contents);
    void WriteDictionary(PDFOutput& out) override;

    // The image fills the page, one pixel to one point.
    void SetImage(const PDFImageXObject& image);
    // Only a time of 1 or more sets the style and the display duration.
    void SetTransition(int style, int time, int duration);

    static std::string TransitionStyleName(int style);
    static std::string PlacementLine(int width, int height);

private:
    std::string parent_;
    std::string contentsReference_;
    PDFContentStream* contents_;
    std::string imageName_;
    std::string imageReference_ = "NULL";
    int width_ = 320;
    int height_ = 239;
    int transitionStyle_ = 0;
    int transitionDuration_ = 2;
    // Negative: no /Dur entry.
    int displayDuration_ = 2;
};

// A JavaScript stream of the slide show, filled as the object is written.
class PDFScript : public PDFObject {
public:
    using PDFObject::PDFObject;
    void WriteDictionary(PDFOutput& out) override;
    void WriteStream(PDFOutput& out) override;
    virtual void WriteScript(std::string& text) = 0;

private:
    std::string text_;
};

// Saves the viewer's full-screen settings and applies the show's own.
class PDFOpenScript : public PDFScript {
public:
    explicit PDFOpenScript(int number = 0, int generation = 0) : PDFScript(number, generation) {}
    void WriteScript(std::string& text) override;

    // Each 0 to 255.
    void SetBackground(int red, int green, int blue);
    // At most six significant digits, no trailing zeros, whatever the process's locale.
    static std::string ChannelText(double value);

    double red = 0, green = 0, blue = 0;
    bool loop = false;
    bool timer = true;
};

// Restores the settings the open script saved.
class PDFCloseScript : public PDFScript {
public:
    explicit PDFCloseScript(int number = 0, int generation = 0) : PDFScript(number, generation) {}
    void WriteScript(std::string& text) override;
};
