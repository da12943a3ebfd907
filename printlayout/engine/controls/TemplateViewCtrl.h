#pragma once
// The list of the templates (".xml" page files) of one folder, by name, each with a preview of
// its page as printed. It tells its owner
// what the user did through numbered notices (TemplateViewNotice) instead of acting itself.
// User-interface thread only.

#include <QListWidget>

#include <functional>
#include <string>

enum TemplateViewNotice : unsigned {
    // wParam: the index of the activated template.
    TVN_OPEN_TEMPLATE = 1426,
    TVN_NEW_PAGE = 1431,
    TVN_PAGE_FOCUS_OFF = 1438,
};

class TemplateViewCtrl : public QListWidget {
public:
    using Notify = std::function<void(unsigned notice, int wParam)>;

    explicit TemplateViewCtrl(QWidget* parent = nullptr);
    void InTemplateComposer(int inComposer) { inComposer_ = inComposer; }
    void SetNotify(Notify notify) { notify_ = std::move(notify); }

    // Lists the templates of folder sorted by name, with their previews; with refresh 0 the same
    // folder is not read again. A missing folder gives an empty list; a file no page type reads
    // is listed without a preview.
    void SetupTemplateList(bool refresh, const std::string& folder);
    const std::string& GetFolder() const { return folder_; }
    int GetTemplateCount() const { return count(); }
    // Chooses no template.
    void ClearSelectedTemplateNamesList() { clearSelection(); }
    // The file of the template at index; "" outside the list.
    std::string GetTemplatePath(int index) const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    Notify notify_;
    std::string folder_;
    int inComposer_ = 0;
};
