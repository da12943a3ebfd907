#include "browser/panes/PropsDatabaseDlg.h"

#include "browser/filelist/RatingPopup.h"
#include "browser/panes/DBDateCtrls.h"
#include "browser/panes/KeywordPickers.h"
#include "browser/panes/PropertyResources.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "core/DBNotificationHandlers.h"
#include "core/ThreadLib.h"
#include "datamanager/metadata/MetadataManager.h"
#include "model/DataManagerContext.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cstring>

namespace {

bool SameText(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

bool SameEntries(const CDirRefTable& a, const CDirRefTable& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (std::int32_t i = 0; i < a.GetCount(); ++i)
        if (a.GetAtOrNull(i).Get() != b.GetAtOrNull(i).Get())
            return false;
    return true;
}

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A date the control can show: year strictly between 1700 and 2400, month 1-12, day 1-31.
bool IsShowable(const SYSTEMTIME& time)
{
    return time.wYear > 1700 && time.wYear < 2400 && time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 &&
           time.wDay < 32;
}

template <class T>
void Post(HWND page, UINT message, T result)
{
    PostMessage(page, message, 0, std::make_unique<PayloadOf<T>>(std::move(result)));
}

} // namespace

// ---- The reads of one entry

std::string CPropsDatabaseReader::Caption(CDirEntry& entry)
{
    return entry.GetCaption(kLoadCatalogueOnly);
}

FILETIME CPropsDatabaseReader::DatabaseDate(CDirEntry& entry)
{
    return entry.GetDatabaseDate(kLoadCatalogueOnly);
}

std::string CPropsDatabaseReader::Author(CDirEntry& entry)
{
    return entry.GetAuthor(kLoadCatalogueOnly);
}

std::string CPropsDatabaseReader::Notes(CDirEntry& entry)
{
    return entry.GetNotes(kLoadCatalogueOnly);
}

int CPropsDatabaseReader::Rating(CDirEntry& entry)
{
    return entry.GetRating(kLoadCatalogueOnly);
}

bool CPropsDatabaseReader::Keywords(CDirEntry& entry, KeywordRecords* records)
{
    return ReadEntryKeywords(entry, records);
}

void CPropsDatabaseReader::CategoryStatus(CDataManagerContext* context, CDirRefTable& entries,
                                          std::vector<::CategoryStatus>* statuses)
{
    if (CCategoryManager* manager = context ? context->GetCategoryManager() : nullptr)
        manager->GetCategoryStatus(&entries, statuses);
}

// ---- The request manager

CPropsDatabaseRequestManager::CPropsDatabaseRequestManager(CDataManagerContext* context,
                                                           std::shared_ptr<CPropsDatabaseReader> reader)
{
    shared_->context = context;
    shared_->reader = reader ? std::move(reader) : std::make_shared<CPropsDatabaseReader>();
}

CPropsDatabaseRequestManager::~CPropsDatabaseRequestManager()
{
    Shutdown();
}

bool CPropsDatabaseRequestManager::Start(HWND page)
{
    Shared& shared = *shared_;
    if (started_ || shared.shutdown.load())
        return false;
    shared.page = page;
    auto* hold = new std::shared_ptr<Shared>(shared_);
    const DWORD id = ThreadLib::CreateThread(&CPropsDatabaseRequestManager::WorkerMain, hold);
    if (!id) {
        delete hold;
        return false;
    }
    started_ = id;
    shared.thread.store(id);
    ThreadLib::SetThreadName(id, "CPropsDatabaseRequestManager-worker");
    shared.requestLock.Unlock();
    if (!ThreadLib::StartThread(id)) {
        // Only a thread that was let go before it ran cannot be started; it never runs, so
        // its share is dropped here.
        delete hold;
        shared.thread.store(0);
        shared.finished.store(true);
        return false;
    }
    return true;
}

int CPropsDatabaseRequestManager::SetRequest(std::unique_ptr<CDirRefTable> table)
{
    Shared& shared = *shared_;
    if (shared.shutdown.load())
        return 0;
    shared.requestLock.Lock();
    shared.abandon.store(1);
    const bool wake = table != nullptr;
    shared.pending = std::move(table);
    const int number = ++lastNumber_;
    shared.pendingNumber = number;
    if (wake)
        shared.workSignal.Unlock();
    shared.requestLock.Unlock();
    return number;
}

int CPropsDatabaseRequestManager::ClearRequest()
{
    Shared& shared = *shared_;
    if (shared.shutdown.load())
        return 0;
    shared.requestLock.Lock();
    shared.abandon.store(1);
    shared.pending.reset();
    const int number = ++lastNumber_;
    shared.requestLock.Unlock();
    return number;
}

void CPropsDatabaseRequestManager::Shutdown()
{
    Shared& shared = *shared_;
    if (shared.shutdown.exchange(1))
        return;
    shared.abandon.store(1);
    shared.workSignal.Unlock();
    // The worker notices the flags between two entries; a catalogue call under way ends first,
    // so the worker never stops holding a lock. A call that does not end within the limit is
    // not waited for: the worker keeps its share of the state and ends after it.
    if (started_ && WaitHandlingSentMessages([&shared] { return shared.finished.load(); }, shutdownWaitMs_))
        ThreadLib::WaitForThreadEnd(started_, shutdownWaitMs_);
    if (shared.requestLock.LockTimeout(3000)) {
        shared.pending.reset();
        shared.requestLock.Unlock();
    }
}

unsigned CPropsDatabaseRequestManager::WorkerMain(void* self)
{
    const std::unique_ptr<std::shared_ptr<Shared>> hold(static_cast<std::shared_ptr<Shared>*>(self));
    Run(**hold);
    return 0;
}

void CPropsDatabaseRequestManager::Run(Shared& shared)
{
    while (!shared.shutdown.load()) {
        shared.workSignal.Lock();
        if (shared.shutdown.load())
            break;
        shared.requestLock.Lock();
        std::unique_ptr<CDirRefTable> table = std::move(shared.pending);
        const int number = shared.pendingNumber;
        shared.abandon.store(0);
        shared.requestLock.Unlock();
        if (table)
            Compute(shared, *table, number);
    }
    shared.thread.store(0);
    shared.finished.store(true);
}

bool CPropsDatabaseRequestManager::CommonText(CDirRefTable& table, const std::atomic<int>& abandon,
                                              const std::function<std::string(CDirEntry&)>& read,
                                              PropsTextResult* out)
{
    bool first = true;
    for (std::int32_t i = 0; i < table.GetCount(); ++i) {
        if (abandon.load())
            return false;
        CDirEntry* entry = table.GetAtOrNull(i).Get();
        if (!entry)
            continue;
        const std::string text = read(*entry);
        if (first) {
            out->text = text;
            first = false;
        } else if (!SameText(text, out->text)) {
            out->text = PropertiesString(IDS_PROPS_MULTIPLE_VALUES);
            out->multiple = 1;
            break;
        }
    }
    return !abandon.load();
}

void CPropsDatabaseRequestManager::Compute(Shared& shared, CDirRefTable& table, int request)
{
    CPropsDatabaseReader& reader = *shared.reader;
    const HWND page = shared.page;
    auto text = [&](UINT message, const std::function<std::string(CDirEntry&)>& read) {
        PropsTextResult result;
        result.request = request;
        if (!CommonText(table, shared.abandon, read, &result))
            return false;
        Post(page, message, std::move(result));
        return true;
    };
    if (!text(WM_PROPS_CAPTION, [&](CDirEntry& e) { return reader.Caption(e); }))
        return;

    PropsDateResult date;
    date.request = request;
    bool first = true;
    FILETIME common{};
    for (std::int32_t i = 0; i < table.GetCount() && !date.multiple; ++i) {
        if (shared.Abandoned())
            return;
        if (CDirEntry* entry = table.GetAtOrNull(i).Get()) {
            const FILETIME value = reader.DatabaseDate(*entry);
            if (first) {
                common = value;
                first = false;
            } else if (CompareFileTime(&value, &common) != 0) {
                date.multiple = 1;
            }
        }
    }
    if (shared.Abandoned())
        return;
    if (!date.multiple && (common.dwLowDateTime || common.dwHighDateTime))
        FileTimeToSystemTime(&common, &date.date);
    Post(page, WM_PROPS_DATE, date);

    if (!text(WM_PROPS_AUTHOR, [&](CDirEntry& e) { return reader.Author(e); }))
        return;

    PropsRatingResult rating;
    rating.request = request;
    first = true;
    for (std::int32_t i = 0; i < table.GetCount() && !rating.multiple; ++i) {
        if (shared.Abandoned())
            return;
        if (CDirEntry* entry = table.GetAtOrNull(i).Get()) {
            const int value = reader.Rating(*entry);
            if (first) {
                rating.rating = value;
                first = false;
            } else if (value != rating.rating) {
                rating.rating = 0;
                rating.multiple = 1;
            }
        }
    }
    if (shared.Abandoned())
        return;
    Post(page, WM_PROPS_RATING, rating);

    if (!text(WM_PROPS_NOTES, [&](CDirEntry& e) { return reader.Notes(e); }))
        return;

    PropsKeywordsResult keywords;
    keywords.request = request;
    std::map<std::string, int> counts;
    for (std::int32_t i = 0; i < table.GetCount(); ++i) {
        if (shared.Abandoned())
            return;
        CDirEntry* entry = table.GetAtOrNull(i).Get();
        if (!entry)
            continue;
        ++keywords.entryCount;
        KeywordRecords records;
        if (!reader.Keywords(*entry, &records))
            continue;
        // A keyword named twice in one entry's list still counts that entry once.
        std::vector<std::string> seen;
        for (const CDBLookupListItemRec& record : records) {
            const std::string& name = KeywordText(record);
            if (name.empty() || std::find(seen.begin(), seen.end(), name) != seen.end())
                continue;
            seen.push_back(name);
            ++counts[name];
        }
    }
    if (shared.Abandoned())
        return;
    keywords.counts.assign(counts.begin(), counts.end());
    Post(page, WM_PROPS_KEYWORDS, std::move(keywords));

    PropsCategoriesResult categories;
    categories.request = request;
    reader.CategoryStatus(shared.context, table, &categories.statuses);
    if (shared.Abandoned())
        return;
    Post(page, WM_PROPS_CATEGORIES, std::move(categories));
}

// ---- The page

CPropsDatabaseDlg::CPropsDatabaseDlg(IPropertyBar* bar, IBrowser* browser,
                                     std::shared_ptr<CPropsDatabaseReader> reader)
    : CPropertyDialog(IDD, bar), browser_(browser), reader_(std::move(reader))
{
    master_ = ReadMasterKeywords(browser_ ? browser_->GetDataContext() : nullptr);
}

CPropsDatabaseDlg::~CPropsDatabaseDlg()
{
    // The worker ends before the controls it posts to go.
    if (manager_)
        manager_->Shutdown();
}

int CPropsDatabaseDlg::IsApplicable(const CDirRefTable& selection)
{
    if (selection.GetCount() == 0)
        return 0;
    for (std::int32_t i = 0; i < selection.GetCount(); ++i)
        if (CDirEntry* entry = selection.GetAtOrNull(i).Get())
            if (entry->IsExcluded())
                return 0;
    return 1;
}

bool CPropsDatabaseDlg::IsMultiple(Field field) const
{
    return field >= kCaption && field <= kNotes ? multiple_[field] != 0 : false;
}

void CPropsDatabaseDlg::OnInitDialog()
{
    const int width = 240;
    AddTitle("資料庫資訊", width);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 26, 5, 5);
    grid->setVerticalSpacing(3);
    int row = 0;
    auto label = [&](const char* text) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), this), row, 0, Qt::AlignTop);
    };
    auto place = [&](QWidget* control, int id) {
        SetDlgCtrlID(control, id);
        control->installEventFilter(this);
        grid->addWidget(control, row++, 1);
    };
    label("標題:");
    caption_ = new QLineEdit(this);
    place(caption_, IDC_CAPTION);
    label("日期:");
    date_ = new CDBDateTimeCtrl(this);
    place(date_, IDC_DATE);
    label("作者:");
    author_ = new QLineEdit(this);
    place(author_, IDC_AUTHOR);
    label("評等:");
    rating_ = new CRatingPopup(this, false);
    // A field shows the picture's rating, not the star the mouse last crossed.
    rating_->SetHoverTracking(false);
    rating_->setFixedSize(CRatingPopup::kWidth, CRatingPopup::kHeight);
    SetDlgCtrlID(rating_, IDC_RATING);
    grid->addWidget(rating_, row++, 1);
    rating_->show();
    label("附註:");
    notes_ = new QPlainTextEdit(this);
    notes_->setFixedHeight(48);
    notes_->setTabChangesFocus(true);
    place(notes_, IDC_NOTES);
    label("關鍵字 (Ctrl+K):");
    keywords_ = new CKeywordRichEditCtrl(this);
    keywords_->setFixedHeight(48);
    keywords_->SetMasterKeywords(&master_);
    auto* keywordRow = new QWidget(this);
    auto* keywordLayout = new QHBoxLayout(keywordRow);
    keywordLayout->setContentsMargins(0, 0, 0, 0);
    keywords_->setParent(keywordRow);
    keywordLayout->addWidget(keywords_);
    picker_ = new QPushButton(QStringLiteral("..."), keywordRow);
    picker_->setFixedWidth(24);
    SetDlgCtrlID(picker_, IDC_KEYWORD_PICKER);
    keywordLayout->addWidget(picker_, 0, Qt::AlignTop);
    SetDlgCtrlID(keywords_, IDC_KEYWORDS);
    keywords_->installEventFilter(this);
    grid->addWidget(keywordRow, row++, 1);
    label("類別:");
    categories_ = new QTextEdit(this);
    categories_->setReadOnly(true);
    categories_->setFixedHeight(40);
    QPalette face = categories_->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Button));
    categories_->setPalette(face);
    place(categories_, IDC_CATEGORIES);
    if (browser_ && browser_->GetDataContext())
        if (CCategoryManager* manager = browser_->GetDataContext()->GetCategoryManager()) {
            categoryTree_ = new CCategoryTreeCtrl(browser_, manager->LoadCategoryTree(1), nullptr, true,
                                                  kCategoryStyleCheckBoxes | kCategoryStyleBurn |
                                                      kCategoryStyleCategories,
                                                  this);
            categoryTree_->setDragEnabled(false);
            categoryTree_->setMinimumHeight(120);
            SetDlgCtrlID(categoryTree_, IDC_CATEGORY_TREE);
            grid->addWidget(categoryTree_, row++, 0, 1, 2);
            categoryTree_->Populate();
        }

    QObject::connect(caption_, &QLineEdit::textEdited, this, [this] { edited_[kCaption] = 1; });
    QObject::connect(author_, &QLineEdit::textEdited, this, [this] { edited_[kAuthor] = 1; });
    QObject::connect(notes_, &QPlainTextEdit::textChanged, this, [this] { edited_[kNotes] = 1; });
    QObject::connect(keywords_, &QTextEdit::textChanged, this, [this] { edited_[kKeywords] = 1; });
    QObject::connect(date_, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!settingDate_)
            OnDateChanged();
    });
    QObject::connect(picker_, &QPushButton::clicked, this, [this] { OnKeywordPicker(); });
    resize(width, categoryTree_ ? 440 : 300);

    manager_ = std::make_unique<CPropsDatabaseRequestManager>(browser_ ? browser_->GetDataContext() : nullptr, reader_);
    manager_->Start(WindowHandle(this));
}

void CPropsDatabaseDlg::resizeEvent(QResizeEvent* event)
{
    CPropertyDialog::resizeEvent(event);
}

bool CPropsDatabaseDlg::eventFilter(QObject* watched, QEvent* event)
{
    auto fieldOf = [&](QObject* control) -> int {
        if (control == caption_)
            return kCaption;
        if (control == author_)
            return kAuthor;
        if (control == notes_)
            return kNotes;
        if (control == keywords_)
            return kKeywords;
        if (control == date_)
            return kDate;
        return -1;
    };
    const int field = fieldOf(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter ends the edit: the bar takes the focus and the field is written as it is left.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (field == kCaption || field == kAuthor || field == kKeywords)) {
            if (bar_)
                bar_->FocusBar();
            if (focusWidget() == watched)
                OnFieldLeft(static_cast<Field>(field));
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (field == kDate)
            OnDateFocus();
        else if (field == kCaption || field == kAuthor || field == kNotes)
            OnFieldFocus(static_cast<Field>(field));
        break;
    case QEvent::FocusOut:
        if (field >= 0 && field != kDate)
            OnFieldLeft(static_cast<Field>(field));
        break;
    default:
        break;
    }
    return CPropertyDialog::eventFilter(watched, event);
}

void CPropsDatabaseDlg::SetFieldFont(QWidget* control, bool italic)
{
    QFont font = control->font();
    font.setItalic(italic);
    control->setFont(font);
}

// ---- Selection and results

void CPropsDatabaseDlg::UpdateProperties()
{
    // Edits in progress belong to the entries they were made on.
    CommitAll();
    const CDirRefTable previous = shown_;
    std::fill(std::begin(multiple_), std::end(multiple_), 0);
    dateTouched_ = 0;
    if (rating_) {
        rating_->SetValue(0);
        rating_->update();
    }
    shown_ = CDirRefTable();
    const CDirRefTable& selection = bar_->GetSelection();
    auto request = std::make_unique<CDirRefTable>();
    for (std::int32_t i = 0; i < selection.GetCount(); ++i) {
        DirEntryRefCountPtr entry = selection.GetAtOrNull(i);
        if (!entry)
            continue;
        if (entry->IsShortcut()) {
            // A shortcut is shown by its target; a dead one is left out.
            DirEntryRefCountPtr target = entry->GetShortcutTarget();
            if (target && target->Exists(true))
                entry = target;
            else
                continue;
        }
        shown_.Add(entry);
        request->Add(entry);
    }
    std::fill(std::begin(edited_), std::end(edited_), 0);
    // Keywords that could not be written stay typed over the stored ones of the same entries.
    if (keywordsUnkept_ && SameEntries(previous, shown_))
        edited_[kKeywords] = 1;
    else
        keywordsUnkept_ = 0;
    if (!manager_)
        return;
    request_ = shown_.GetCount() == 0 ? manager_->ClearRequest() : manager_->SetRequest(std::move(request));
}

LRESULT CPropsDatabaseDlg::WindowProc(Message& message)
{
    auto current = [this](int request) { return request == request_; };
    switch (message.message) {
    case WM_PROPS_CAPTION:
    case WM_PROPS_AUTHOR:
    case WM_PROPS_NOTES:
        if (const PropsTextResult* result = message.PayloadAs<PropsTextResult>(); result && current(result->request))
            OnTextResult(message.message == WM_PROPS_CAPTION  ? kCaption
                         : message.message == WM_PROPS_AUTHOR ? kAuthor
                                                              : kNotes,
                         *result);
        return 0;
    case WM_PROPS_DATE:
        if (const PropsDateResult* result = message.PayloadAs<PropsDateResult>(); result && current(result->request))
            OnDateResult(*result);
        return 0;
    case WM_PROPS_RATING:
        if (const PropsRatingResult* result = message.PayloadAs<PropsRatingResult>();
            result && current(result->request) && rating_) {
            rating_->SetValue(result->rating);
            multiple_[4] = result->multiple;
            rating_->update();
        }
        return 0;
    case WM_PROPS_KEYWORDS:
        if (const PropsKeywordsResult* result = message.PayloadAs<PropsKeywordsResult>();
            result && current(result->request) && !edited_[kKeywords])
            ShowKeywords(result->counts, result->entryCount);
        return 0;
    case WM_PROPS_CATEGORIES:
        if (const PropsCategoriesResult* result = message.PayloadAs<PropsCategoriesResult>();
            result && current(result->request))
            OnCategoriesResult(*result);
        return 0;
    case WM_PROPS_PREPARE_DATE:
        if (date_ && multiple_[kDate]) {
            SetFieldFont(date_, false);
            date_->setSpecialValueText(QStringLiteral("---"));
            SYSTEMTIME now{};
            GetSystemTime(&now);
            settingDate_ = 1;
            date_->SetDate(now);
            settingDate_ = 0;
        }
        inDateFocus_ = 0;
        return 0;
    case WM_PROPS_DATE_MULTIPLE:
        ShowDateMultiple();
        edited_[kDate] = 0;
        return 0;
    case WM_PROPS_FOCUS:
        if (QWidget* widget = WidgetFromHandle(reinterpret_cast<HWND>(message.wParam)))
            widget->setFocus();
        return 0;
    default:
        break;
    }
    if (message.message == RatingChangedMessage()) {
        if (shown_.GetCount() > 0 && categoryTree_ && rating_)
            categoryTree_->SetRating(shown_, rating_->GetValue());
        if (bar_)
            bar_->FocusBar();
        return 0;
    }
    return 0;
}

void CPropsDatabaseDlg::OnTextResult(Field field, const PropsTextResult& result)
{
    // A field the user is editing keeps what the user typed.
    if (edited_[field])
        return;
    multiple_[field] = result.multiple;
    const QString text = QString::fromStdString(result.text);
    if (field == kNotes) {
        const QSignalBlocker blocker(notes_);
        notes_->setPlainText(text);
        SetFieldFont(notes_, result.multiple != 0);
        return;
    }
    QLineEdit* edit = field == kCaption ? caption_ : author_;
    edit->setText(text);
    SetFieldFont(edit, result.multiple != 0);
}

void CPropsDatabaseDlg::ShowDateMultiple()
{
    settingDate_ = 1;
    date_->setSpecialValueText(QStringLiteral("'") + QString::fromUtf8(PropertiesString(IDS_PROPS_MULTIPLE_VALUES)) +
                               QStringLiteral(" '"));
    date_->SetDate(std::nullopt);
    settingDate_ = 0;
    SetFieldFont(date_, true);
}

void CPropsDatabaseDlg::OnDateResult(const PropsDateResult& result)
{
    if (edited_[kDate] || !date_)
        return;
    multiple_[kDate] = result.multiple;
    shownDate_ = SYSTEMTIME{};
    if (result.multiple) {
        ShowDateMultiple();
        return;
    }
    settingDate_ = 1;
    date_->setSpecialValueText(QStringLiteral("---"));
    if (IsShowable(result.date)) {
        date_->SetDate(result.date);
        shownDate_ = result.date;
    } else {
        date_->SetDate(std::nullopt);
    }
    settingDate_ = 0;
    SetFieldFont(date_, false);
}

void CPropsDatabaseDlg::ShowKeywords(const std::vector<std::pair<std::string, int>>& counts, int entryCount)
{
    partialKeywords_.clear();
    partialPresent_ = 0;
    std::vector<std::pair<std::string, bool>> runs;
    for (const auto& [text, count] : counts) {
        const bool partial = entryCount > 1 && count != entryCount;
        if (partial) {
            partialKeywords_.push_back(text);
            partialPresent_ = 1;
        }
        runs.emplace_back(text, partial);
    }
    keywords_->SetPartialKeywords(partialPresent_ != 0, &partialKeywords_);
    keywords_->SetKeywordRuns(runs);
    edited_[kKeywords] = 0;
    keywordsUnkept_ = 0;
}

void CPropsDatabaseDlg::OnCategoriesResult(const PropsCategoriesResult& result)
{
    CCategoryTree* tree = nullptr;
    if (browser_ && browser_->GetDataContext())
        if (CCategoryManager* manager = browser_->GetDataContext()->GetCategoryManager())
            tree = manager->LoadCategoryTree(0);
    categories_->clear();
    QTextCursor cursor(categories_->document());
    QTextCharFormat plain;
    QTextCharFormat italic;
    italic.setFontItalic(true);
    bool first = true;
    for (const ::CategoryStatus& status : result.statuses) {
        std::string name;
        if (tree)
            if (CCategoryTree::Node* node = tree->FindNodeByID(tree->GetRoot(), status.categoryId, true))
                name = tree->GetNodeName(node);
        if (!first)
            cursor.insertText(QStringLiteral(", "), plain);
        first = false;
        // Names go in as plain text runs: a name may hold any character.
        cursor.insertText(QString::fromStdString(name), status.status == 1 ? italic : plain);
    }
}

// ---- Editing

bool CPropsDatabaseDlg::AskReset(UINT textId)
{
    return MessageBox(WindowHandle(this), PropertiesString(textId), PropertiesString(IDS_PROPS_PANE),
                      MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CPropsDatabaseDlg::OnFieldFocus(Field field)
{
    if (!multiple_[field] || edited_[field])
        return;
    const UINT textId = field == kCaption ? IDS_PROPS_RESET_CAPTION
                        : field == kAuthor ? IDS_PROPS_RESET_AUTHOR
                                           : IDS_PROPS_RESET_NOTES;
    if (!AskReset(textId)) {
        if (bar_)
            bar_->FocusBar();
        return;
    }
    QWidget* control = field == kCaption ? static_cast<QWidget*>(caption_)
                       : field == kAuthor ? static_cast<QWidget*>(author_)
                                          : static_cast<QWidget*>(notes_);
    if (field == kNotes) {
        const QSignalBlocker blocker(notes_);
        notes_->clear();
    } else {
        static_cast<QLineEdit*>(control)->clear();
    }
    SetFieldFont(control, false);
    PostMessage(WindowHandle(this), WM_PROPS_FOCUS, reinterpret_cast<WPARAM>(WindowHandle(control)), 0);
    edited_[field] = 1;
}

void CPropsDatabaseDlg::OnFieldLeft(Field field)
{
    if (field == kKeywords)
        WriteKeywords();
    else if (field != kDate)
        WriteTextField(field);
}

void CPropsDatabaseDlg::NotifyChanged()
{
    if (bar_)
        bar_->NotifySelectionChanged(shown_, false);
}

void CPropsDatabaseDlg::WriteTextField(Field field)
{
    if (!edited_[field] || !caption_)
        return;
    edited_[field] = 0;
    const std::string text = field == kCaption  ? caption_->text().toStdString()
                             : field == kAuthor ? author_->text().toStdString()
                                                : notes_->toPlainText().toStdString();
    bool stored = true;
    for (std::int32_t i = 0; i < shown_.GetCount(); ++i) {
        CDirEntry* entry = shown_.GetAtOrNull(i).Get();
        if (!entry)
            continue;
        if (field == kCaption)
            stored = entry->SetCaption(text, kSetCatalogue) && stored;
        else if (field == kAuthor)
            stored = entry->SetAuthor(text, kSetCatalogue) && stored;
        else
            stored = entry->SetNotes(text, kSetCatalogue) && stored;
    }
    multiple_[field] = 0;
    NotifyChanged();
    if (!stored)
        TellCatalogueChangeNotStored(WindowHandle(this));
}

void CPropsDatabaseDlg::OnDateFocus()
{
    if (inDateFocus_)
        return;
    if (multiple_[kDate] && !dateTouched_) {
        if (!AskReset(IDS_PROPS_RESET_DATE)) {
            if (bar_)
                bar_->FocusBar();
            PostMessage(WindowHandle(this), WM_PROPS_DATE_MULTIPLE, 0, 0);
            return;
        }
    }
    PostMessage(WindowHandle(this), WM_PROPS_PREPARE_DATE, 0, 0);
    dateTouched_ = 1;
    edited_[kDate] = 1;
}

void CPropsDatabaseDlg::OnDateChanged()
{
    edited_[kDate] = 1;
    WriteDate();
}

void CPropsDatabaseDlg::WriteDate()
{
    if (!date_ || !edited_[kDate])
        return;
    const std::optional<SYSTEMTIME> date = date_->GetDate();
    if (!dateTouched_) {
        // Untouched, only a single entry's own date that really changed is written.
        const bool differs = date && !SameTime(*date, shownDate_);
        if (multiple_[kDate] || shown_.GetCount() != 1 || !differs)
            return;
    }
    edited_[kDate] = 0;
    FILETIME value{};
    if (date)
        SystemTimeToFileTime(&*date, &value);
    for (std::int32_t i = 0; i < shown_.GetCount(); ++i)
        if (CDirEntry* entry = shown_.GetAtOrNull(i).Get())
            entry->SetDatabaseDate(value, kSetCatalogue);
    shownDate_ = date ? *date : SYSTEMTIME{};
    multiple_[kDate] = 0;
    NotifyChanged();
}

void CPropsDatabaseDlg::ReloadMasterKeywords()
{
    master_ = ReadMasterKeywords(browser_ ? browser_->GetDataContext() : nullptr);
    if (keywords_)
        keywords_->SetMasterKeywords(&master_);
}

void CPropsDatabaseDlg::WriteKeywords()
{
    if (!edited_[kKeywords] || !keywords_)
        return;
    edited_[kKeywords] = 0;
    if (shown_.GetCount() == 0)
        return;
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    DataManager::CMetadataManager* manager = KeywordManagerOf(context);
    std::vector<AssignedKeyword> keywords;
    std::vector<std::string> unkept;
    for (const std::string& token : SplitKeywords(keywords_->GetText())) {
        auto found = std::find_if(master_.begin(), master_.end(),
                                  [&](const CDBLookupListItemRec& record) { return KeywordText(record) == token; });
        if (found != master_.end()) {
            const std::int64_t id = found->itemId;
            if (std::none_of(keywords.begin(), keywords.end(), [&](const AssignedKeyword& k) { return k.recordId == id; }))
                keywords.push_back({id, std::find(partialKeywords_.begin(), partialKeywords_.end(), token) !=
                                                partialKeywords_.end()});
            continue;
        }
        std::int64_t id = 0;
        if (manager)
            manager->AddLookupListItem(token, &id);
        if (!id) {
            unkept.push_back(token);
            continue;
        }
        keywords.push_back({id, 0});
        ReloadMasterKeywords();
    }
    if (!unkept.empty()) {
        KeepUnwrittenKeywords(unkept);
        return;
    }
    keywordsUnkept_ = 0;
    ApplyKeywords(partialPresent_ != 0, shown_, keywords, master_, context);
    NotifyChanged();
}

// A keyword that no keyword list takes (no catalogue is open, or it refused the keyword) is
// not dropped from a list written without it: nothing is written, the typed text stays, and
// the user is told once for the entries shown. Never while the page lets go of the browser:
// the window is going.
void CPropsDatabaseDlg::KeepUnwrittenKeywords(const std::vector<std::string>& unkept)
{
    edited_[kKeywords] = 1;
    const bool told = keywordsUnkept_ != 0;
    keywordsUnkept_ = 1;
    if (told || detaching_)
        return;
    std::string names;
    for (const std::string& name : unkept)
        names += (names.empty() ? "" : ", ") + name;
    std::string text = PropertiesString(IDS_PROPS_KEYWORDS_NOT_KEPT);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, names);
    MessageBox(WindowHandle(this), text.c_str(), PropertiesString(IDS_PROPS_PANE), MB_OK | MB_ICONWARNING);
}

void CPropsDatabaseDlg::DetachFromBrowser()
{
    detaching_ = true;
    CommitAll();
    if (manager_)
        manager_->Shutdown();
    delete categoryTree_;
    categoryTree_ = nullptr;
    browser_ = nullptr;
    shown_ = CDirRefTable();
}

void CPropsDatabaseDlg::CommitAll()
{
    if (!caption_)
        return;
    WriteTextField(kCaption);
    WriteDate();
    WriteTextField(kAuthor);
    WriteTextField(kNotes);
    WriteKeywords();
}

bool CPropsDatabaseDlg::RunKeywordPicker(bool* masterChanged)
{
    CKeywordPickerDialog picker(browser_ ? browser_->GetDataContext() : nullptr, shown_, kKeywordsField,
                                kKeywordsGroup, this);
    const bool ok = picker.DoModal() == IDOK;
    *masterChanged = picker.MasterListChanged();
    return ok;
}

void CPropsDatabaseDlg::OnKeywordPicker()
{
    // Typed keywords go in first, so that the picker shows them.
    WriteKeywords();
    bool masterChanged = false;
    const bool ok = RunKeywordPicker(&masterChanged);
    if (masterChanged)
        ReloadMasterKeywords();
    if (!ok)
        return;
    if (masterChanged)
        for (std::int32_t i = 0; i < shown_.GetCount(); ++i)
            if (CDirEntry* entry = shown_.GetAtOrNull(i).Get()) {
                MetadataValue value;
                entry->GetPropertyValue(kKeywordsGroup, kKeywordsField, &value, kLoadCatalogueAgain);
            }
    std::map<std::string, int> counts;
    int entryCount = 0;
    for (std::int32_t i = 0; i < shown_.GetCount(); ++i) {
        CDirEntry* entry = shown_.GetAtOrNull(i).Get();
        if (!entry)
            continue;
        ++entryCount;
        KeywordRecords records;
        ReadEntryKeywords(*entry, &records);
        for (const CDBLookupListItemRec& record : records)
            ++counts[KeywordText(record)];
    }
    ShowKeywords(std::vector<std::pair<std::string, int>>(counts.begin(), counts.end()), entryCount);
    NotifyChanged();
}
