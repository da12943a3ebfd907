#pragma once
// A tool: one object on a page (picture frame, text, calendar, ...), with its rectangle in
// real units, its flags and its place in a ring of linked tools.
//
// Rings: GetNextInGroup walks the members and comes back to the first; a tool alone is a
// ring of one. LinkToGroup(previous) puts the tool (with its own ring) after previous.
//
// The tool's XML is an element named after its type ("Image", "Text") holding Float values
// X, Y, Width and Height in real units, then what the type adds (WriteXML/ReadXML).
//
// A tool belongs to at most one page, which owns it. Used on the user-interface thread only.

#include "printlayout/engine/Dimensions.h"
#include "printlayout/engine/PlugIn.h"

#include <QCursor>
#include <QIcon>

#include <functional>
#include <string>

class CPage;
class QDialog;
class QPainter;
class QRectF;

enum ToolFlag : int { TOOL_SELECTED = 1 };

// How a tool's settings dialog runs: exec by default; tests answer it in place of the user.
using ToolDialogRunner = std::function<int(QDialog& dialog)>;
void SetToolDialogRunner(ToolDialogRunner runner);

// A palette icon painted at 16 and 32 pixels: paint draws into a square of the given side.
QIcon PaintedToolIcon(const std::function<void(QPainter& painter, int side)>& paint);

class CTool : public CPlugIn {
public:
    explicit CTool(std::string typeName);
    ~CTool() override;

    const std::string& GetTypeName() const { return typeName_; }

    CToolDim& GetDim() { return dim_; }
    const CToolDim& GetDim() const { return dim_; }
    void SetDim(const CToolDim& dim) { dim_ = dim; }

    int GetToolFlags() const { return flags_; }
    // Selects (select 1) or deselects the tool; repaints the page when redraw is non-zero.
    void Select(int redraw, int select);
    bool IsSelected() const { return (flags_ & TOOL_SELECTED) != 0; }

    CPage* GetPage() const { return page_; }

    // The name an empty tool shows in its rectangle (the generators' placeholders), and where:
    // the alignment is a bit set the drawing code reads.
    int GetShowDisplayName() const { return showDisplayName_; }
    void SetShowDisplayName(int show) { showDisplayName_ = show ? 1 : 0; }
    const std::string& GetDisplayName() const { return displayName_; }
    void SetDisplayName(std::string name) { displayName_ = std::move(name); }
    int GetDisplayNameAlignment() const { return displayNameAlignment_; }
    void SetDisplayNameAlignment(int alignment) { displayNameAlignment_ = alignment; }
    // Puts the tool on the page (the page takes it) with the dimension, or its own when null;
    // 1, or 0 when the page is null or already holds it.
    virtual int PlaceOnPage(const CToolDim* dim, CPage* page);
    // Called by the page that takes or gives up the tool.
    void AttachToPage(CPage* page) { page_ = page; }

    CTool* GetNextInGroup() const { return next_; }
    void LinkToGroup(CTool* previous);
    // Takes the tool out of its ring, leaving it alone.
    void Unlink();
    int GroupSize() const;
    bool IsInGroupOf(const CTool* other) const;
    // 1 when every member of the ring is on this tool's page; 0 otherwise.
    virtual int CheckGroup() const;
    // Leaves every member of the ring alone.
    virtual void RepairGroup();

    // 1 when the rectangle leaves the page's rectangle.
    virtual int IsOutsidePage() const;
    // Moves the tool inside the page, shrinking it when larger.
    virtual void MoveInsidePage();
    virtual void AfterPaste() {}
    // The page was turned a quarter (portrait and landscape swapped, its size already turned):
    // the tool turns with it, clockwise, and stays inside.
    virtual void RotateWithPage();

    // The tool's settings dialog; the base one sets its place and size in the page's unit,
    // kept inside the page. 1 after OK, 0 after Cancel.
    virtual int ShowPropertiesDialog();
    // What the tool offers as its properties (the Object properties command); the base shows
    // its settings dialog. 1 when something was changed.
    virtual int ShowProperties() { return ShowPropertiesDialog(); }

    // Draws the tool into target (the tool's rectangle in the painter's pixels).
    virtual void Draw(int quality, QPainter& painter, const QRectF& target) const;
    // The tool type's button picture in the composer's palette; none by default (the button
    // shows the type's name).
    virtual QIcon GetToolIcon() const;
    // The pointer's shape over a page while this type is about to be placed there.
    virtual QCursor GetPlacementCursor() const;

    CXMLTreeNode* BuildXMLTreeNode(int kind) override;
    // Reads the element's values; 1, or 0 when the element is not of this type or holds no
    // usable rectangle.
    virtual int LoadFromXMLTreeNode(const CXMLTreeNode* element);

protected:
    // What a type adds to its element, and reads back from it.
    virtual bool WriteXML(CXMLTreeNode& element, int kind) const { return true; }
    virtual bool ReadXML(const CXMLTreeNode& element) { return true; }

private:
    CTool* Previous() const;

    std::string typeName_;
    CToolDim dim_;
    int flags_ = 0;
    CPage* page_ = nullptr;
    CTool* next_ = this;
    int showDisplayName_ = 0;
    std::string displayName_;
    int displayNameAlignment_ = 0;
};
