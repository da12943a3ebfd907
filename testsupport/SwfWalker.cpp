#include "testsupport/SwfWalker.h"

#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error("SWF: " + what);
}

SwfFill ReadFill(SwfBits& in, bool alpha)
{
    SwfFill fill;
    fill.type = static_cast<int>(in.UI8());
    if (fill.type == 0x00) {
        for (int i = 0; i < (alpha ? 4 : 3); ++i)
            fill.color[i] = in.UI8();
    } else if (fill.type >= 0x40 && fill.type <= 0x43) {
        fill.bitmapId = static_cast<int>(in.UI16());
        fill.matrix = ReadSwfMatrix(in);
    } else {
        Fail("fill type " + std::to_string(fill.type));
    }
    return fill;
}

int ReadArrayCount(SwfBits& in)
{
    int count = static_cast<int>(in.UI8());
    return count == 0xFF ? static_cast<int>(in.UI16()) : count;
}

SwfShapeRecord ReadShapeRecord(SwfBits& in, int fillBits, int lineBits)
{
    SwfShapeRecord record;
    if (in.UB(1) == 0) {
        const std::uint32_t flags = in.UB(5);
        if (flags == 0) {
            record.kind = SwfShapeRecord::kEnd;
            return record;
        }
        if (flags & 0x10)
            Fail("new styles are never written");
        record.kind = SwfShapeRecord::kStyle;
        record.lineFlag = flags & 0x08;
        record.fill1Flag = flags & 0x04;
        record.fill0Flag = flags & 0x02;
        record.moveFlag = flags & 0x01;
        if (record.moveFlag) {
            record.moveBits = static_cast<int>(in.UB(5));
            record.moveX = in.SB(record.moveBits);
            record.moveY = in.SB(record.moveBits);
        }
        if (record.fill0Flag)
            record.fill0 = static_cast<int>(in.UB(fillBits));
        if (record.fill1Flag)
            record.fill1 = static_cast<int>(in.UB(fillBits));
        if (record.lineFlag)
            record.line = static_cast<int>(in.UB(lineBits));
        return record;
    }
    const bool straight = in.UB(1);
    record.bits = static_cast<int>(in.UB(4)) + 2;
    if (!straight) {
        record.kind = SwfShapeRecord::kCurved;
        record.dx = in.SB(record.bits);
        record.dy = in.SB(record.bits);
        record.ax = in.SB(record.bits);
        record.ay = in.SB(record.bits);
        return record;
    }
    record.kind = SwfShapeRecord::kStraight;
    if (in.UB(1)) {
        record.dx = in.SB(record.bits);
        record.dy = in.SB(record.bits);
    } else if (in.UB(1)) {
        record.dy = in.SB(record.bits);
    } else {
        record.dx = in.SB(record.bits);
    }
    return record;
}

} // namespace

std::uint32_t SwfBits::UB(int bits)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bits; ++i) {
        if (pos_ >= size_)
            Fail("bits past the end");
        const int b = (data_[pos_] >> (7 - bit_)) & 1;
        value = (value << 1) | static_cast<std::uint32_t>(b);
        if (++bit_ == 8) {
            bit_ = 0;
            ++pos_;
        }
    }
    return value;
}

std::int32_t SwfBits::SB(int bits)
{
    if (bits == 0)
        return 0;
    std::uint32_t value = UB(bits);
    if (bits < 32 && (value & (1u << (bits - 1))))
        value |= ~((1u << bits) - 1);
    return static_cast<std::int32_t>(value);
}

std::uint32_t SwfBits::UI8()
{
    Align();
    if (pos_ >= size_)
        Fail("byte past the end");
    return data_[pos_++];
}

std::uint32_t SwfBits::UI16()
{
    const std::uint32_t low = UI8();
    return low | UI8() << 8;
}

std::uint32_t SwfBits::UI32()
{
    const std::uint32_t low = UI16();
    return low | UI16() << 16;
}

std::string SwfBits::CString()
{
    std::string text;
    for (std::uint32_t c = UI8(); c != 0; c = UI8())
        text += static_cast<char>(c);
    return text;
}

void SwfBits::Skip(std::size_t count)
{
    Align();
    if (count > Left())
        Fail("skip past the end");
    pos_ += count;
}

SwfRect ReadSwfRect(SwfBits& in)
{
    SwfRect rect;
    rect.bits = static_cast<int>(in.UB(5));
    rect.xmin = in.SB(rect.bits);
    rect.xmax = in.SB(rect.bits);
    rect.ymin = in.SB(rect.bits);
    rect.ymax = in.SB(rect.bits);
    in.Align();
    return rect;
}

SwfMatrix ReadSwfMatrix(SwfBits& in)
{
    SwfMatrix m;
    in.Align();
    m.hasScale = in.UB(1);
    if (m.hasScale) {
        m.scaleBits = static_cast<int>(in.UB(5));
        m.scaleX = in.SB(m.scaleBits);
        m.scaleY = in.SB(m.scaleBits);
    }
    m.hasRotate = in.UB(1);
    if (m.hasRotate) {
        const int bits = static_cast<int>(in.UB(5));
        in.SB(bits);
        in.SB(bits);
    }
    m.translateBits = static_cast<int>(in.UB(5));
    m.translateX = in.SB(m.translateBits);
    m.translateY = in.SB(m.translateBits);
    in.Align();
    return m;
}

SwfCxform ReadSwfCxform(SwfBits& in)
{
    SwfCxform c;
    in.Align();
    c.hasAdd = in.UB(1);
    c.hasMultiply = in.UB(1);
    c.bits = static_cast<int>(in.UB(4));
    if (c.hasMultiply) {
        for (auto& term : c.multiply)
            term = in.SB(c.bits);
    }
    if (c.hasAdd) {
        for (int i = 0; i < 4; ++i)
            in.SB(c.bits);
    }
    in.Align();
    return c;
}

int SwfFile::Count(int code) const
{
    return static_cast<int>(Tags(code).size());
}

std::vector<const SwfTag*> SwfFile::Tags(int code) const
{
    std::vector<const SwfTag*> found;
    for (const SwfTag& tag : tags) {
        if (tag.code == code)
            found.push_back(&tag);
    }
    return found;
}

SwfFile ReadSwfFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        Fail("cannot open " + path);
    return ReadSwf(std::string(std::istreambuf_iterator<char>(file), {}));
}

SwfFile ReadSwf(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    SwfBits in(data, bytes.size());
    SwfFile swf;
    for (int i = 0; i < 3; ++i)
        swf.signature += static_cast<char>(in.UI8());
    swf.version = static_cast<int>(in.UI8());
    swf.fileLength = in.UI32();
    swf.frame = ReadSwfRect(in);
    swf.rateFraction = static_cast<int>(in.UI8());
    swf.rate = static_cast<int>(in.UI8());
    swf.frameCount = static_cast<int>(in.UI16());
    while (in.Left() > 0) {
        SwfTag tag;
        tag.offset = in.Position();
        const std::uint32_t head = in.UI16();
        tag.code = static_cast<int>(head >> 6);
        tag.length = head & 0x3F;
        if (tag.length == 0x3F) {
            tag.longHeader = true;
            tag.length = in.UI32();
        }
        if (tag.length > in.Left())
            Fail("tag " + std::to_string(tag.code) + " runs past the end");
        tag.body.assign(data + in.Position(), data + in.Position() + tag.length);
        in.Skip(tag.length);
        swf.tags.push_back(std::move(tag));
        if (swf.tags.back().code == 0)
            break;
    }
    if (swf.tags.empty() || swf.tags.back().code != 0)
        Fail("no End tag");
    if (in.Left() != 0)
        Fail("bytes after the End tag");
    return swf;
}

SwfPlace ReadSwfPlace(const SwfTag& tag)
{
    if (tag.code != 26)
        Fail("not a PlaceObject2");
    SwfBits in(tag.body);
    SwfPlace place;
    place.flags = static_cast<int>(in.UI8());
    place.depth = static_cast<int>(in.UI16());
    if (place.flags & 0x02)
        place.character = static_cast<int>(in.UI16());
    if (place.flags & 0x04)
        place.matrix = ReadSwfMatrix(in);
    if (place.flags & 0x08)
        place.cxform = ReadSwfCxform(in);
    if (place.flags & 0x10)
        place.ratio = static_cast<int>(in.UI16());
    if (place.flags & 0x20)
        Fail("names are never written");
    if (place.flags & 0x40)
        place.clipDepth = static_cast<int>(in.UI16());
    if (in.Left() != 0)
        Fail("PlaceObject2 longer than its fields");
    return place;
}

SwfShape ReadSwfShape(const SwfTag& tag)
{
    if (tag.code != 2 && tag.code != 32)
        Fail("not a shape");
    const bool alpha = tag.code == 32;
    SwfBits in(tag.body);
    SwfShape shape;
    shape.id = static_cast<int>(in.UI16());
    shape.bounds = ReadSwfRect(in);
    for (int i = ReadArrayCount(in); i > 0; --i)
        shape.fills.push_back(ReadFill(in, alpha));
    for (int i = ReadArrayCount(in); i > 0; --i) {
        const int width = static_cast<int>(in.UI16());
        std::vector<std::uint32_t> color;
        for (int c = 0; c < (alpha ? 4 : 3); ++c)
            color.push_back(in.UI8());
        shape.lines.emplace_back(width, color);
    }
    in.Align();
    shape.fillBits = static_cast<int>(in.UB(4));
    shape.lineBits = static_cast<int>(in.UB(4));
    for (;;) {
        shape.records.push_back(ReadShapeRecord(in, shape.fillBits, shape.lineBits));
        if (shape.records.back().kind == SwfShapeRecord::kEnd)
            break;
    }
    in.Align();
    if (in.Left() != 0)
        Fail("shape longer than its records");
    return shape;
}

std::vector<SwfAction> ReadSwfActions(SwfBits& in)
{
    std::vector<SwfAction> actions;
    for (int code = static_cast<int>(in.UI8()); code != 0; code = static_cast<int>(in.UI8())) {
        SwfAction action;
        action.code = code;
        if (code >= 0x80) {
            const std::uint32_t length = in.UI16();
            for (std::uint32_t i = 0; i < length; ++i)
                action.data.push_back(static_cast<std::uint8_t>(in.UI8()));
            if (code == 0x96 && !action.data.empty() && action.data[0] == 0)
                action.text.assign(action.data.begin() + 1, action.data.end() - 1);
        }
        actions.push_back(std::move(action));
    }
    return actions;
}

std::vector<SwfAction> ReadSwfDoAction(const SwfTag& tag)
{
    if (tag.code != 12)
        Fail("not a DoAction");
    SwfBits in(tag.body);
    std::vector<SwfAction> actions = ReadSwfActions(in);
    if (in.Left() != 0)
        Fail("DoAction longer than its actions");
    return actions;
}

SwfButton ReadSwfButton(const SwfTag& tag)
{
    if (tag.code != 34)
        Fail("not a DefineButton2");
    SwfBits in(tag.body);
    SwfButton button;
    button.id = static_cast<int>(in.UI16());
    button.trackAsMenu = static_cast<int>(in.UI8());
    const std::size_t offsetAt = in.Position();
    button.actionOffset = static_cast<int>(in.UI16());
    for (std::uint32_t flags = in.UI8(); flags != 0; flags = in.UI8()) {
        SwfButtonRecord record;
        record.states = static_cast<int>(flags & 0x0F);
        record.character = static_cast<int>(in.UI16());
        record.depth = static_cast<int>(in.UI16());
        record.matrix = ReadSwfMatrix(in);
        record.cxform = ReadSwfCxform(in);
        button.records.push_back(record);
    }
    if (in.Position() != offsetAt + static_cast<std::size_t>(button.actionOffset))
        Fail("ActionOffset does not reach the condition actions");
    for (;;) {
        const std::size_t start = in.Position();
        const std::uint32_t size = in.UI16();
        const int word = static_cast<int>(in.UI16());
        button.conditions.emplace_back(word, ReadSwfActions(in));
        if (size == 0)
            break;
        if (in.Position() != start + size)
            Fail("CondActionSize does not reach the next condition action");
    }
    if (in.Left() != 0)
        Fail("button longer than its actions");
    return button;
}

SwfJpeg ReadSwfJpeg(const SwfTag& tag)
{
    if (tag.code != 21)
        Fail("not a DefineBitsJPEG2");
    SwfBits in(tag.body);
    SwfJpeg jpeg;
    jpeg.id = static_cast<int>(in.UI16());
    jpeg.data.assign(tag.body.begin() + 2, tag.body.end());
    return jpeg;
}

} // namespace testsupport
