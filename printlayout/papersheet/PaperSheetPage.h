#pragma once
// The page type of the print-layout programs: a sheet of a chosen paper type (name, portrait
// width and height, unit) with an orientation, a background colour, the auto-fill and
// auto-rotate switches, tools in rings, an undo history of page snapshots, the page XML
// (kinds 0 template, 1 page content, 2 full) and the clipboard. Page library 0 of the engine
// ("PaperSheet.so", module/) makes every page of the composer, the project decoder and the
// generators as one of these.
//
// The paper types are the page's styles: the current style is the paper type, and the page's
// dimension is always its size turned by the orientation. They come from the shared catalogue
// (PaperTypes.h). Inside the template editor the last entry is the placeholder "新增類型",
// which opens the custom paper-type view.
//
// Every index a caller passes is checked: an index outside the paper types answers 0 (or an
// empty name), never an exception through the event loop.
//
// Used on the user-interface thread only.

#include "printlayout/engine/Page.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CXMLTreeNode;

class CPaperSheetPage : public CPage {
public:
    // The undo history keeps at most this many snapshots.
    static constexpr int kMaxUndoSnapshots = 100;
    // Each paste of the page's own clipboard content moves it this far right and down (real
    // units) from the last.
    static constexpr double kPasteOffset = 300.0;

    CPaperSheetPage();
    ~CPaperSheetPage() override;

    // Paper types. Add and Insert refuse (0) an empty name, a size <= 0, a name already in the
    // list (ignoring case) and, for Insert, an index past the end; Remove an index outside.
    int AddPaperType(int unit, double width, double height, const std::string& name);
    int InsertPaperType(const std::string& name, int unit, double width, double height, int index);
    int RemovePaperType(int index);
    int GetNumPaperTypes() const { return static_cast<int>(names_.size()); }
    // "" / 0 outside the list.
    std::string GetPaperTypeName(int index) const;
    int GetPaperTypeUnit(int index) const;
    double GetPaperTypeWidth(int index) const;
    double GetPaperTypeHeight(int index) const;
    // Sets the size of an entry (the placeholder takes the last custom size); 0 outside.
    int SetPaperTypeSize(int index, int unit, double width, double height);
    // Adds a paper type at the end, or before the placeholder when the list ends with it; the
    // index it took, -1 when AddPaperType refuses it.
    int AddPaperTypeBeforePlaceholder(int unit, double width, double height, const std::string& name);
    // The placeholder's name, string 50.
    static std::string PlaceholderName();

    int GetNumStyles() const override { return GetNumPaperTypes(); }
    int GetStyleNameAt(int index, char* buffer, int size) const override;
    // Turns the paper type's size by the orientation; when the size changed the page's tools
    // and some leave the page, asks once whether to remove them (else they move inside).
    int SetCurrentStyle(int index) override;

    int IsPortrait() const { return portrait_; }
    int GetAutoFill() const { return autoFill_; }
    int GetAutoRotate() const { return autoRotate_; }
    int GetUseBGColor() const { return useBGColor_; }
    std::uint32_t GetBGColor() const { return bgColor_; }
    const std::string& GetAuthor() const { return author_; }
    void SetAuthor(std::string author) { author_ = std::move(author); }
    void SetPortrait(int portrait) { portrait_ = portrait; }
    void SetUseBGColor(int use) { useBGColor_ = use; }
    void SetBGColor(std::uint32_t colour) { bgColor_ = colour & 0x00FFFFFF; }

    void* GetData(const char* key, int* size = nullptr) override;
    int SetData(const char* key, void* value) override;
    int DoCommand(int code, void* data) override;
    int CopyFromPage(CPlugIn* other) override;
    int ShowPropertiesDialog() override;
    void FillContextMenuStrings(std::vector<ContextMenuEntry>& entries) override;
    void GetTemplateData(CPage* page) override;
    // The property views (PropertyViews.h): the custom paper-type view while the placeholder
    // is chosen, else the full or the reduced view.
    QWidget* CreatePropertiesFormView(QWidget* parent, QSize& size) override;
    QWidget* CreatePropertiesFormViewLimited(QWidget* parent, QSize& size) override;

    void DrawPage(int quality, QPainter& painter) override;
    void DrawMargin(int quality, QPainter& painter) override;
    void DrawGrid(int quality, QPainter& painter) override;

    // Undo: a snapshot (full page XML) after every change; at most kMaxUndoSnapshots.
    int SaveUndoState() override;
    int StepUndo(int back) override;
    int GetNumUndoSnapshots() const { return static_cast<int>(snapshots_.size()); }
    int GetUndoPosition() const { return undoPosition_; }

    // Page XML (PageXML.cpp).
    CXMLTreeNode* BuildXMLTreeNode(int kind) override;
    int LoadFromXMLTreeNode(const CXMLTreeNode* tree, QWidget* parent) override;

    // Clipboard (PageClipboard.cpp).
    void CutSelection() override;
    void CopySelection() override;
    void PasteSelection() override;
    void DuplicateSelection() override;
    int GetPasteCounter() const { return pasteCounter_; }
    int GetClipboardId() const { return clipboardId_; }

private:
    bool HasPaperTypeNamed(std::string_view name) const;
    // The current paper type's size turned by the orientation.
    CPageDim TurnedDim(int index) const;
    // Asks about tools left outside the page, once, and removes or moves them.
    void SettleOutsideTools();
    // The readers of the page XML; 1, or 0 when the tree is refused.
    int ReadTemplate(const CXMLTreeNode& root);
    int ReadPageContent(const CXMLTreeNode& root);
    int SelectTemplatePaperType(const std::string& name, double width, double height, int unit,
                                const std::string& orientation);
    void ReadContent(const CXMLTreeNode& page);
    void ReadTools(const CXMLTreeNode& root);
    // Builds the clipboard tree of the selection and remembers its id; null when nothing
    // could be made.
    std::unique_ptr<CXMLTreeNode> BuildClipboardTree();
    void OfferOnClipboard(const CXMLTreeNode& tree) const;
    int RebuildPastedTools(const CXMLTreeNode& root);

    std::string author_;
    int portrait_ = 1;
    int autoFill_ = 0;
    int autoRotate_ = 0;
    int useBGColor_ = 0;
    std::uint32_t bgColor_ = 0xFFFFFF;
    std::vector<std::string> names_;
    std::vector<int> units_;
    std::vector<double> widths_;
    std::vector<double> heights_;
    int pasteCounter_ = 0;
    int clipboardId_ = -1;
    std::vector<std::unique_ptr<CXMLTreeNode>> snapshots_;
    int undoPosition_ = -1;
};

// Truth words (the engine's reading) and a length followed by a unit name ("8.500000in"):
// the value, and the unit whose name ends the text (ignoring case), unit untouched when none.
double ParseLengthWithUnit(std::string_view text, int& unit);
