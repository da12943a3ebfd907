#pragma once
// The tags of a movie. Every tag writes its body into a buffer of its own and then its header
// and body into the output, so a tag's length always counts its JPEG bytes too.
//
// Character ids come from one process-wide counter: every character takes the next value
// when it is made, and the counter starts again after a movie file has been written, so the
// first character of every written movie is 1.
//
// Threads: the album build's thread only (the counter is not locked).

#include "creators/flash/FlashActions.h"
#include "creators/flash/FlashRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

enum FlashTagCode {
    kFlashTagEnd = 0,
    kFlashTagShowFrame = 1,
    kFlashTagDefineShape = 2,
    kFlashTagSetBackgroundColor = 9,
    kFlashTagDoAction = 12,
    kFlashTagDefineBitsJpeg2 = 21,
    kFlashTagPlaceObject2 = 26,
    kFlashTagRemoveObject2 = 28,
    kFlashTagDefineShape3 = 32,
    kFlashTagDefineButton2 = 34,
    kFlashTagFrameLabel = 43,
};

// The next character id; ids past 65,535 do not fit the movie, which then refuses to be
// written rather than reuse them.
int NextFlashCharacterId();
void ResetFlashCharacterIds();

class FlashTag {
public:
    virtual ~FlashTag() = default;
    virtual void Write(FlashBuffer& out) const = 0;
    virtual bool IsShowFrame() const { return false; }

protected:
    // Writes the header with the body's whole length, then the body.
    static void WriteTag(FlashBuffer& out, int code, FlashBuffer& body);
};

class FlashCharacter : public FlashTag {
public:
    FlashCharacter() : id_(NextFlashCharacterId()) {}
    int GetId() const { return id_; }

private:
    int id_;
};

class FlashShowFrame : public FlashTag {
public:
    void Write(FlashBuffer& out) const override;
    bool IsShowFrame() const override { return true; }
};

// PlaceObject2: places a character at a depth, or moves (changes) what is there.
class FlashPlaceObject : public FlashTag {
public:
    explicit FlashPlaceObject(int depth) : depth_(depth) {}
    FlashPlaceObject& SetCharacter(int id);
    FlashPlaceObject& SetMove();
    FlashPlaceObject& SetMatrix(const FlashMatrix& matrix);
    FlashPlaceObject& SetColorTransform(const FlashColorTransform& transform);
    FlashPlaceObject& SetRatio(int ratio);
    FlashPlaceObject& SetClipDepth(int clipDepth);
    void Write(FlashBuffer& out) const override;

private:
    bool hasClipDepth_ = false;
    bool hasRatio_ = false;
    bool hasCharacter_ = false;
    bool move_ = false;
    int depth_;
    int characterId_ = 0;
    std::optional<FlashMatrix> matrix_;
    std::optional<FlashColorTransform> transform_;
    int ratio_ = 0;
    int clipDepth_ = 0;
};

class FlashRemoveObject : public FlashTag {
public:
    explicit FlashRemoveObject(int depth) : depth_(depth) {}
    void Write(FlashBuffer& out) const override;

private:
    int depth_;
};

class FlashFrameLabel : public FlashTag {
public:
    explicit FlashFrameLabel(std::string name) : name_(std::move(name)) {}
    void Write(FlashBuffer& out) const override;

private:
    std::string name_;
};

class FlashSetBackgroundColor : public FlashTag {
public:
    explicit FlashSetBackgroundColor(FlashColor color) : color_(color) {}
    void Write(FlashBuffer& out) const override;

private:
    FlashColor color_;
};

class FlashDoAction : public FlashTag {
public:
    void AddAction(std::unique_ptr<FlashAction> action) { actions_.push_back(std::move(action)); }
    void Write(FlashBuffer& out) const override;

private:
    std::vector<std::unique_ptr<FlashAction>> actions_;
};

// DefineShape. Built in order: bounds, styles, FinishStyles, records.
class FlashShape : public FlashCharacter {
public:
    explicit FlashShape(FlashRect bounds) : bounds_(bounds) {}
    // The new style's 1-based index.
    int AddFillStyle(std::unique_ptr<FlashFillStyle> fill);
    int AddLineStyle(int width, FlashColor color);
    void FinishStyles();
    void AddRecord(std::unique_ptr<FlashShapeRecord> record);
    void Write(FlashBuffer& out) const override;

protected:
    virtual int TagCode() const { return kFlashTagDefineShape; }
    virtual bool WithAlpha() const { return false; }

private:
    FlashRect bounds_;
    std::vector<std::unique_ptr<FlashFillStyle>> fills_;
    std::vector<FlashLineStyle> lines_;
    std::unique_ptr<FlashShapeStyles> styles_;
};

// DefineShape3: solid fills and line styles, with alpha.
class FlashShape3 : public FlashShape {
public:
    explicit FlashShape3(FlashRect bounds) : FlashShape(bounds) {}
    int AddSolidFill(FlashColor color) { return AddFillStyle(std::make_unique<FlashSolidFill>(color)); }

protected:
    int TagCode() const override { return kFlashTagDefineShape3; }
    bool WithAlpha() const override { return true; }
};

// DefineBitsJPEG2 of a JPEG file whose bytes are copied in only when the movie is written.
class FlashJpegBitmap : public FlashCharacter {
public:
    FlashJpegBitmap(std::string path, std::uint32_t length) : path_(std::move(path)), length_(length) {}
    void Write(FlashBuffer& out) const override;

private:
    std::string path_;
    std::uint32_t length_;
};

struct FlashButtonRecord {
    bool hitTest = false;
    bool down = false;
    bool over = false;
    bool up = false;
    int characterId = 0;
    int depth = 0;
    FlashMatrix matrix;
    FlashColorTransform transform;
    void Write(FlashBuffer& out) const;
};

class FlashButtonCondAction {
public:
    void AddAction(std::unique_ptr<FlashAction> action) { actions_.push_back(std::move(action)); }
    // One of the nine conditions, 1 (OverDownToIdle) to 9 (IdleToOverUp); others are ignored.
    void SetCondition(int number);
    int Conditions() const { return conditions_; }
    void Write(FlashBuffer& out, bool last) const;

private:
    std::vector<std::unique_ptr<FlashAction>> actions_;
    int conditions_ = 0;
};

// DefineButton2.
class FlashButton : public FlashCharacter {
public:
    void AddRecord(FlashButtonRecord record) { records_.push_back(std::move(record)); }
    void AddCondAction(std::unique_ptr<FlashButtonCondAction> action) { actions_.push_back(std::move(action)); }
    void Write(FlashBuffer& out) const override;

private:
    std::vector<FlashButtonRecord> records_;
    std::vector<std::unique_ptr<FlashButtonCondAction>> actions_;
};
