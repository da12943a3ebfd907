#pragma once
// The items of content markup (data runs, values, element tags), cut from a text without
// reading past its end. Shared by the content parser and by the file reader, which walks a
// definition's or block's content item by item to find its end tag, so that data runs and tags
// whose bytes look like that end tag do not end it early.

#include <cstddef>
#include <string_view>

struct PffContentItem {
    enum Kind { kData, kValue, kOpen, kClose } kind = kData;
    // The element name (values and tags).
    std::string_view name;
    // The text between the name and the tag's ">", without the "/" of an empty-element tag.
    std::string_view attributes;
    bool selfClosing = false;
    // The bytes of a data run; the text of a value.
    std::string_view data;
};

// True for the element names of values: Real, Integer, Boolean, Text, Transform (any case).
bool PffIsValueName(std::string_view name);

// True for a tag name that reads back as the same tag: not empty, shorter than 1024 bytes, no
// blank, line break, "/" or ">" in it, not starting with "!" or "?" (which read as a declaration
// at the start of a content), and not a name the content parser takes for a value, a reference
// or an insert (in any case).
bool PffIsTagName(std::string_view name);

// Cuts the item at text[at] and moves at behind it: 0, or 42 when no item starts there or it
// runs past the text.
int PffNextContentItem(std::string_view text, std::size_t& at, PffContentItem& item);

// Where the content that starts at text[start] ends: the position of endTag ("</Block>") behind
// the content's items, or, when the items cannot be followed, of the first endTag from start;
// npos when there is none. The items walked are taken from *budget, and once it is spent the
// first endTag is the answer: the contents of a sound document never overlap, so a budget of the
// text's size reaches every end, while walks of a damaged one that fail at its end cannot add up
// to a square of its size.
std::size_t PffContentEnd(std::string_view text, std::size_t start, std::string_view endTag, std::size_t* budget);
