#pragma once
// The decoder object of ID_LayoutDoc: one print-layout project opened as a multi-page
// picture. It keeps the project's text, finds its page definitions once, builds the engine's
// pages from them lazily (page 0 when the image is opened, the others on their first decode,
// then kept) and draws a page into a 24-bit DIB of the size the host asks for.
//
// The engine's pages are widgets: the object is used on the user-interface thread only.

#include "plugins/decoders/skeleton/IdpDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLayoutDoc;
class CPage;

// The largest page a host may ask for, on each side; together with the 32-bit size fields of
// a DIB this keeps a request from a careless host from asking for gigabytes.
constexpr int32_t kMaxProjectPageSide = 32000;
constexpr std::uint64_t kMaxProjectPageBytes = 1ull << 30;

// The project text as read in text mode: carriage-return line-feed pairs become line feeds and
// a Ctrl-Z byte ends the text.
std::string ProjectTextFromBytes(const std::string& bytes);

// The scan of a project's text: the position behind every "<PageDefinition" in file order,
// and whether the root name is followed by the "15" of the pages this engine draws. False when
// the text holds no root element.
struct ProjectScan {
    std::vector<std::size_t> definitions;
    bool renderable = false;
};
bool ScanProjectText(const std::string& text, ProjectScan* scan);

// 0 with the size of a bottom-up 24-bit DIB of the page (header and rows); -1 for a size
// outside 1 .. kMaxProjectPageSide or a block above kMaxProjectPageBytes.
int32_t ProjectDibSize(int32_t width, int32_t height, std::uint64_t* bytes);

class LayoutDocDecoder : public IdpDecoder {
public:
    explicit LayoutDocDecoder(const IdpOpenRecord& source);
    ~LayoutDocDecoder() override;

    int32_t GetImageInfo(IdpImageInfo* info) override;
    int32_t GetPageInfo(int32_t page, IdpPageInfo* info) override;
    int32_t PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output) override;

    // The pages built so far (for the tests: pages are built in order).
    int BuiltPages() const;

private:
    bool Scan();
    bool BuildPage(int index);
    bool BuildPagesUpTo(int index);

    std::string path_;
    std::unique_ptr<CLayoutDoc> document_;
    int32_t definitionCount_ = -1;
    int32_t width_ = 0;
    int32_t height_ = 0;
    ProjectScan scan_;
    std::string text_;
};
