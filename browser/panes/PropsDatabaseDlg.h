#pragma once
// The database page of the properties pane: the caption, database date, author, rating,
// notes, keywords and categories of the whole selection, edited for every selected entry at
// once. The common values are computed on the page's worker (CPropsDatabaseRequestManager),
// which posts each result back; values that differ among the entries show the multiple-values
// text (or no date) in italics, and keywords or categories that only some entries carry are
// italic runs.
//
// Edits are written when the user leaves a field, when the date changes, and before the page
// takes a new selection (always to the selection they were made on).
//
// Threads: the page on the user-interface thread. The worker reads the entries and the
// catalogue on its own thread and posts heap results (messages 1034-1040) that the page
// takes; it polls an abandon flag per entry and is stopped cooperatively. Shutdown waits for
// it up to a limit; a worker still inside a catalogue call then is left to end on its own, with
// what it uses (the request manager's shared state, the reader, its request) kept alive until
// it does.

#include "browser/panes/KeywordEntry.h"
#include "browser/panes/PropertyDialog.h"
#include "core/Locks.h"
#include "model/Category.h"
#include "platform/ui/Window.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCategoryTreeCtrl;
class CDBDateTimeCtrl;
class CRatingPopup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// What the worker reads of one entry; the reads of the catalogue through the entries by
// default.
class CPropsDatabaseReader {
public:
    virtual ~CPropsDatabaseReader() = default;
    virtual std::string Caption(CDirEntry& entry);
    virtual FILETIME DatabaseDate(CDirEntry& entry);
    virtual std::string Author(CDirEntry& entry);
    virtual std::string Notes(CDirEntry& entry);
    virtual int Rating(CDirEntry& entry);
    virtual bool Keywords(CDirEntry& entry, KeywordRecords* records);
    virtual void CategoryStatus(CDataManagerContext* context, CDirRefTable& entries,
                                std::vector<::CategoryStatus>* statuses);
};

// The results, each tagged with the request it answers.
enum : UINT {
    WM_PROPS_CAPTION = 1034,
    WM_PROPS_DATE = 1035,
    WM_PROPS_AUTHOR = 1036,
    WM_PROPS_RATING = 1037,
    WM_PROPS_NOTES = 1038,
    WM_PROPS_KEYWORDS = 1039,
    WM_PROPS_CATEGORIES = 1040,
};
struct PropsTextResult {
    int request = 0;
    std::string text;
    int multiple = 0;
};
struct PropsDateResult {
    int request = 0;
    SYSTEMTIME date{};
    int multiple = 0;
};
struct PropsRatingResult {
    int request = 0;
    int rating = 0;
    int multiple = 0;
};
struct PropsKeywordsResult {
    int request = 0;
    int entryCount = 0;
    // The keywords sorted by text, each with the number of entries that carry it.
    std::vector<std::pair<std::string, int>> counts;
};
struct PropsCategoriesResult {
    int request = 0;
    std::vector<::CategoryStatus> statuses;
};

class CPropsDatabaseRequestManager {
public:
    explicit CPropsDatabaseRequestManager(CDataManagerContext* context,
                                          std::shared_ptr<CPropsDatabaseReader> reader = nullptr);
    ~CPropsDatabaseRequestManager();
    CPropsDatabaseRequestManager(const CPropsDatabaseRequestManager&) = delete;
    CPropsDatabaseRequestManager& operator=(const CPropsDatabaseRequestManager&) = delete;

    // Starts the worker "CPropsDatabaseRequestManager-worker", which posts to the page.
    bool Start(HWND page);
    // Replaces the pending request (the running one is abandoned); the request's number, 0
    // after shutdown.
    int SetRequest(std::unique_ptr<CDirRefTable> table);
    int ClearRequest();
    // Sets shutdown and abandon, wakes the worker and waits until it has ended, up to the
    // shutdown limit: a worker in a catalogue call finishes that call first, so nothing it
    // holds is left locked. One that has not ended by then is left to end on its own.
    void Shutdown();
    bool IsRunning() const { return shared_->thread.load() != 0; }
    static constexpr DWORD kShutdownWaitMs = 3000;
    void SetShutdownWait(DWORD milliseconds) { shutdownWaitMs_ = milliseconds; }

    // The common values of the entries, as the worker computes them; false when abandoned.
    static bool CommonText(CDirRefTable& table, const std::atomic<int>& abandon,
                           const std::function<std::string(CDirEntry&)>& read, PropsTextResult* out);

private:
    // Everything the worker uses, shared between the manager and the worker so that a worker
    // left running by Shutdown keeps it until it ends.
    struct Shared {
        SemaphoreLock requestLock{0, 1};
        std::unique_ptr<CDirRefTable> pending;
        int pendingNumber = 0;
        SemaphoreLock workSignal{0, 1};
        std::atomic<int> abandon{0};
        HWND page = nullptr;
        std::atomic<bool> finished{false};
        std::atomic<int> shutdown{0};
        std::atomic<DWORD> thread{0};
        CDataManagerContext* context = nullptr;
        std::shared_ptr<CPropsDatabaseReader> reader;
        bool Abandoned() const { return abandon.load() != 0; }
    };

    // self: a heap std::shared_ptr<Shared>, which the worker frees at its end.
    static unsigned WorkerMain(void* self);
    static void Run(Shared& shared);
    // Computes and posts the results in order; stops at the first step found abandoned.
    static void Compute(Shared& shared, CDirRefTable& table, int request);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    int lastNumber_ = 0;
    DWORD started_ = 0;
    DWORD shutdownWaitMs_ = kShutdownWaitMs;
};

class CPropsDatabaseDlg : public CPropertyDialog, public MessageHandler {
public:
    enum : int {
        IDD = 141,
        IDC_CAPTION = 3315,
        IDC_DATE = 3324,
        IDC_AUTHOR = 3318,
        IDC_RATING = 3350,
        IDC_NOTES = 3320,
        IDC_KEYWORDS = 3426,
        IDC_KEYWORD_PICKER = 3344,
        IDC_CATEGORIES = 3355,
        IDC_CATEGORY_TREE = 3594,
    };
    enum : UINT {
        WM_PROPS_PREPARE_DATE = 1025,
        WM_PROPS_DATE_MULTIPLE = 1026,
        WM_PROPS_FOCUS = 1027,
    };
    enum Field : int { kCaption = 0, kDate, kAuthor, kNotes, kKeywords, kFieldCount };

    CPropsDatabaseDlg(IPropertyBar* bar, IBrowser* browser, std::shared_ptr<CPropsDatabaseReader> reader = nullptr);
    ~CPropsDatabaseDlg() override;

    void UpdateProperties() override;
    // Every entry is catalogued: none lies in a folder kept out of the catalogue.
    int IsApplicable(const CDirRefTable& selection) override;
    LRESULT WindowProc(Message& message) override;

    // Writes every pending edit to the entries the page shows.
    void CommitAll();
    // Writes the pending edits, stops the worker and lets go of the browser and the category
    // tree (which observes it); the page reaches no browser afterwards. The bar calls it while
    // the browser still exists.
    void DetachFromBrowser();
    void ReloadMasterKeywords();
    CKeywordRichEditCtrl* GetKeywordEdit() const { return keywords_; }
    CCategoryTreeCtrl* GetCategoryTree() const { return categoryTree_; }
    CPropsDatabaseRequestManager* RequestManager() const { return manager_.get(); }
    // The keyword picker, then the refill of the keyword edit.
    void OnKeywordPicker();

    // ---- Controls and state the tests look at
    QLineEdit* Caption() const { return caption_; }
    QLineEdit* Author() const { return author_; }
    QPlainTextEdit* Notes() const { return notes_; }
    CDBDateTimeCtrl* Date() const { return date_; }
    CRatingPopup* Rating() const { return rating_; }
    QTextEdit* Categories() const { return categories_; }
    bool IsEdited(Field field) const { return edited_[field] != 0; }
    bool IsMultiple(Field field) const;
    const std::vector<std::string>& PartialKeywords() const { return partialKeywords_; }
    const KeywordRecords& MasterKeywords() const { return master_; }
    // The request whose results the page shows.
    int CurrentRequest() const { return request_; }

    // The field's leaving and focusing, as the controls' focus events run them.
    void OnFieldFocus(Field field);
    void OnFieldLeft(Field field);
    void OnDateFocus();
    void OnDateChanged();

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The picker, run modally: true for OK, with whether it changed the master list.
    virtual bool RunKeywordPicker(bool* masterChanged);

private:
    void WriteTextField(Field field);
    void WriteDate();
    void WriteKeywords();
    void KeepUnwrittenKeywords(const std::vector<std::string>& unkept);
    void NotifyChanged();
    void SetFieldFont(QWidget* control, bool italic);
    void ShowDateMultiple();
    // The keyword edit from counts over count entries.
    void ShowKeywords(const std::vector<std::pair<std::string, int>>& counts, int entryCount);
    void OnTextResult(Field field, const PropsTextResult& result);
    void OnDateResult(const PropsDateResult& result);
    void OnCategoriesResult(const PropsCategoriesResult& result);
    bool AskReset(UINT textId);

    IBrowser* browser_;
    std::shared_ptr<CPropsDatabaseReader> reader_;
    std::unique_ptr<CPropsDatabaseRequestManager> manager_;
    CDirRefTable shown_;  // the entries the page shows and writes to
    int request_ = 0;
    QLineEdit* caption_ = nullptr;
    CDBDateTimeCtrl* date_ = nullptr;
    QLineEdit* author_ = nullptr;
    CRatingPopup* rating_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    CKeywordRichEditCtrl* keywords_ = nullptr;
    QPushButton* picker_ = nullptr;
    QTextEdit* categories_ = nullptr;
    CCategoryTreeCtrl* categoryTree_ = nullptr;
    int multiple_[5] = {}; // caption, date, author, notes, rating
    int dateTouched_ = 0;
    SYSTEMTIME shownDate_{};
    int edited_[kFieldCount] = {};
    int inDateFocus_ = 0;
    int settingDate_ = 0;
    KeywordRecords master_;
    int partialPresent_ = 0;
    std::vector<std::string> partialKeywords_;
    // Typed keywords could not be written (the user was told): they stay in the edit, still
    // to be written, while the page shows the same entries.
    int keywordsUnkept_ = 0;
    bool detaching_ = false;
};
