#pragma once
// The few actions of a movie's timeline and buttons: Play, Stop, GetVariable, SetVariable,
// GotoFrame, Push of a string and GotoFrame2.
//
// Threads: one thread at a time.

#include "creators/flash/FlashBuffer.h"

#include <string>

class FlashAction {
public:
    virtual ~FlashAction() = default;
    virtual void Write(FlashBuffer& out) const = 0;
};

class FlashActionPlay : public FlashAction {
public:
    void Write(FlashBuffer& out) const override { out.WriteUI8(0x06); }
};

class FlashActionStop : public FlashAction {
public:
    void Write(FlashBuffer& out) const override { out.WriteUI8(0x07); }
};

class FlashActionGetVariable : public FlashAction {
public:
    void Write(FlashBuffer& out) const override { out.WriteUI8(0x1C); }
};

class FlashActionSetVariable : public FlashAction {
public:
    void Write(FlashBuffer& out) const override { out.WriteUI8(0x1D); }
};

// Frames count from 0.
class FlashActionGotoFrame : public FlashAction {
public:
    explicit FlashActionGotoFrame(int frame) : frame_(frame) {}
    void Write(FlashBuffer& out) const override;

private:
    int frame_;
};

// Goes to the frame named or numbered by the value on the stack.
class FlashActionGotoFrame2 : public FlashAction {
public:
    explicit FlashActionGotoFrame2(bool play) : play_(play) {}
    void Write(FlashBuffer& out) const override;

private:
    bool play_;
};

class FlashActionPush : public FlashAction {
public:
    explicit FlashActionPush(std::string text) : text_(std::move(text)) {}
    void Write(FlashBuffer& out) const override;

private:
    std::string text_;
};
