#pragma once
// The folder's file list as text: the items of the browser's list (or its image basket) with
// the columns of its details view, written as an aligned table into "Folder-Contents.txt" and
// opened with the desktop's program for it. The file is made anew in a private folder (0700)
// of the user's runtime folder, readable by its owner alone, so no other user can read or
// replace it. Columns are aligned by screen columns, which wide characters take two of.
//
// Threads: user-interface thread only; the work pumps the event loop through its progress
// dialog.

#include "core/ProgressDialog.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class COptions;
class CDataManagerContext;
class CDirRefTable;
class QWidget;

// The items a list is written from.
class FileListSource {
public:
    virtual ~FileListSource() = default;
    virtual int GetItemCount() = 0;
    virtual std::string GetItemTitle(int item) = 0;
    virtual bool IsItemContainer(int item) = 0;
    virtual std::int64_t GetItemSize(int item) = 0;
    // The details view's columns: their count, titles and each item's texts.
    virtual int GetColumnCount() = 0;
    virtual std::string GetColumnTitle(int column) = 0;
    virtual bool GetColumnText(int item, int column, std::string* out) = 0;
};

// Entries with the details columns of a window's file-list options and the metadata names of
// its data-manager context.
class EntriesListSource : public FileListSource {
public:
    EntriesListSource(const CDirRefTable& entries, COptions* options, CDataManagerContext* context);
    int GetItemCount() override;
    std::string GetItemTitle(int item) override;
    bool IsItemContainer(int item) override;
    std::int64_t GetItemSize(int item) override;
    int GetColumnCount() override;
    std::string GetColumnTitle(int column) override;
    bool GetColumnText(int item, int column, std::string* out) override;

private:
    struct Column {
        int group;
        int tag;
    };
    const CDirRefTable& entries_;
    CDataManagerContext* context_;
    std::vector<Column> columns_;
};

class CGenerateFileList {
public:
    // location: what the list shows ("[2 folders: a, b]"); the basket names itself.
    CGenerateFileList(FileListSource& source, QWidget* owner, const std::string& location, bool basket);
    virtual ~CGenerateFileList();
    CGenerateFileList(const CGenerateFileList&) = delete;
    CGenerateFileList& operator=(const CGenerateFileList&) = delete;

    // Writes the list and opens it; false when cancelled or when the file could not be made
    // (the user is told) or opened (told too).
    bool Run();
    // The file written (empty before a run, or when none was made).
    const std::string& OutputPath() const { return path_; }
    ProgressDialog& Progress() { return progress_; }
    // The widths of the columns, in screen columns, once measured.
    const std::vector<int>& ColumnWidths() const { return widths_; }

    // An item's text of a column: column 0 its title ("[title]" for a container), the others
    // their details text with line breaks and tabs as blanks.
    std::string ItemText(int item, int column);

private:
    bool Measure();
    bool OpenOutput();
    bool WriteAll();
    void WriteHeader();
    void WriteSummary();
    void WriteTitles();
    void WriteCell(const std::string& text, int width);
    bool Pump(int done);

    FileListSource& source_;
    QWidget* owner_;
    std::string location_;
    bool basket_;
    int itemCount_;
    int columnCount_;
    std::vector<int> widths_;
    std::FILE* file_ = nullptr;
    std::string path_;
    ProgressDialog progress_;
};
