#pragma once
// The text of a text tool: the words, font, colour, alignment and rotation, drawn into a
// rectangle and read and written as XML values.
//
// A value, used on the user-interface thread.

#include <cstdint>
#include <string>

class CXMLTreeNode;
class QPainter;
class QRectF;

enum TextAlignment : int { TEXT_LEFT = 0, TEXT_CENTER = 1, TEXT_RIGHT = 2 };

class CTextObject {
public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& GetFontName() const { return fontName_; }
    void SetFontName(std::string name) { fontName_ = std::move(name); }
    // Points; kept between 1 and 1000.
    double GetFontSize() const { return fontSize_; }
    void SetFontSize(double points);
    // 0x00BBGGRR.
    std::uint32_t GetColor() const { return color_; }
    void SetColor(std::uint32_t color) { color_ = color & 0x00FFFFFF; }
    int GetAlignment() const { return alignment_; }
    // Values outside left, centre and right read as left.
    void SetAlignment(int alignment);
    // Degrees, turned into 0 .. 359.
    int GetRotation() const { return rotation_; }
    void SetRotation(int degrees) { rotation_ = ((degrees % 360) + 360) % 360; }
    int IsBold() const { return bold_; }
    void SetBold(int bold) { bold_ = bold ? 1 : 0; }
    int IsItalic() const { return italic_; }
    void SetItalic(int italic) { italic_ = italic ? 1 : 0; }

    // Copies every value of other.
    void FullCopy(const CTextObject& other) { *this = other; }

    // The text in target, with font sizes at scale pixels per point.
    void Draw(QPainter& painter, const QRectF& target, double pixelsPerPoint) const;

    bool WriteXML(CXMLTreeNode& element) const;
    // Reads what is there and keeps the rest.
    void ReadXML(const CXMLTreeNode& element);

private:
    std::string text_;
    std::string fontName_ = "Sans Serif";
    double fontSize_ = 12.0;
    std::uint32_t color_ = 0;
    int alignment_ = TEXT_LEFT;
    int rotation_ = 0;
    int bold_ = 0;
    int italic_ = 0;
};
