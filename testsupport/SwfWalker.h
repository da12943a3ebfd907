#pragma once
// A small reader of uncompressed SWF files for tests: the header, the tags with their codes and
// lengths, and the records the suite writes (RECT, MATRIX, CXFORMWITHALPHA, shapes,
// PlaceObject2, actions, buttons). It reads independently of the writer, field by field, and
// throws std::runtime_error when a record runs past its tag.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// Reads bits most significant first, and whole little-endian integers from a byte boundary.
class SwfBits {
public:
    SwfBits(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit SwfBits(const std::vector<std::uint8_t>& bytes) : SwfBits(bytes.data(), bytes.size()) {}
    // The reader keeps a pointer to the bytes, so they must outlive it.
    explicit SwfBits(std::vector<std::uint8_t>&&) = delete;

    std::uint32_t UB(int bits);
    std::int32_t SB(int bits);
    void Align()
    {
        if (bit_ != 0) {
            bit_ = 0;
            ++pos_;
        }
    }
    std::uint32_t UI8();
    std::uint32_t UI16();
    std::uint32_t UI32();
    std::string CString();
    std::size_t Position() const { return pos_; }
    std::size_t Left() const { return size_ - pos_; }
    void Skip(std::size_t count);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int bit_ = 0;
};

struct SwfRect {
    int bits = 0;
    std::int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
SwfRect ReadSwfRect(SwfBits& in);

struct SwfMatrix {
    bool hasScale = false;
    int scaleBits = 0;
    std::int32_t scaleX = 0, scaleY = 0;
    bool hasRotate = false;
    int translateBits = 0;
    std::int32_t translateX = 0, translateY = 0;
};
SwfMatrix ReadSwfMatrix(SwfBits& in);

struct SwfCxform {
    bool hasAdd = false;
    bool hasMultiply = false;
    int bits = 0;
    std::int32_t multiply[4] = {0, 0, 0, 0};
};
SwfCxform ReadSwfCxform(SwfBits& in);

struct SwfTag {
    int code = 0;
    std::uint32_t length = 0;
    bool longHeader = false;
    std::size_t offset = 0; // of the header in the file
    std::vector<std::uint8_t> body;
};

struct SwfFile {
    std::string signature;
    int version = 0;
    std::uint32_t fileLength = 0;
    SwfRect frame;
    int rateFraction = 0;
    int rate = 0;
    int frameCount = 0;
    std::vector<SwfTag> tags; // up to and with the End tag

    int Count(int code) const;
    std::vector<const SwfTag*> Tags(int code) const;
};
// The whole file; throws when it is cut short or its lengths disagree.
SwfFile ReadSwfFile(const std::string& path);
SwfFile ReadSwf(const std::string& bytes);

struct SwfPlace {
    int flags = 0;
    int depth = 0;
    std::optional<int> character;
    std::optional<SwfMatrix> matrix;
    std::optional<SwfCxform> cxform;
    std::optional<int> ratio;
    std::optional<int> clipDepth;
};
SwfPlace ReadSwfPlace(const SwfTag& tag);

struct SwfFill {
    int type = 0;
    std::uint32_t color[4] = {0, 0, 0, 255};
    int bitmapId = 0;
    SwfMatrix matrix;
};

struct SwfShapeRecord {
    enum Kind { kStyle, kStraight, kCurved, kEnd } kind = kEnd;
    // style change
    bool lineFlag = false, fill1Flag = false, fill0Flag = false, moveFlag = false;
    int moveBits = 0;
    std::int32_t moveX = 0, moveY = 0;
    int fill0 = 0, fill1 = 0, line = 0;
    // edges: bits as stored (NumBits); straight: dx, dy; curved: control and anchor
    int bits = 0;
    std::int32_t dx = 0, dy = 0, ax = 0, ay = 0;
};

struct SwfShape {
    int id = 0;
    SwfRect bounds;
    std::vector<SwfFill> fills;
    std::vector<std::pair<int, std::vector<std::uint32_t>>> lines; // width, colour
    int fillBits = 0;
    int lineBits = 0;
    std::vector<SwfShapeRecord> records;
};
SwfShape ReadSwfShape(const SwfTag& tag);

struct SwfAction {
    int code = 0;
    std::vector<std::uint8_t> data;
    std::string text; // of a Push of a string
};
// Up to and without the end byte.
std::vector<SwfAction> ReadSwfActions(SwfBits& in);
std::vector<SwfAction> ReadSwfDoAction(const SwfTag& tag);

struct SwfButtonRecord {
    int states = 0; // hit 8, down 4, over 2, up 1
    int character = 0;
    int depth = 0;
    SwfMatrix matrix;
    SwfCxform cxform;
};
struct SwfButton {
    int id = 0;
    int trackAsMenu = 0;
    int actionOffset = 0;
    std::vector<SwfButtonRecord> records;
    std::vector<std::pair<int, std::vector<SwfAction>>> conditions; // word, actions
};
SwfButton ReadSwfButton(const SwfTag& tag);

// The id and the bytes after it of a DefineBitsJPEG2.
struct SwfJpeg {
    int id = 0;
    std::vector<std::uint8_t> data;
};
SwfJpeg ReadSwfJpeg(const SwfTag& tag);

} // namespace testsupport
