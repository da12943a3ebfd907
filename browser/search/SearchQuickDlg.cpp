#include "browser/search/SearchQuickDlg.h"

#include "browser/search/SearchPaneMessages.h"
#include "browser/search/SearchResources.h"
#include "browser/viewfilter/ViewFilter.h"
#include "catalogue/operations/search/Search.h"
#include "controls/Buttons.h"
#include "controls/Labels.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/WindowUtils.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <initializer_list>

namespace {

// Metadata tags of the fields the words are sought in.
constexpr int kCaptionTag = 19;
constexpr int kNotesTag = 20;
constexpr int kKeywordsTag = 22;
// Operator "is" of a query phrase.
constexpr std::int32_t kPhraseIs = 1;

// Choice i of the options button is bit i of "SearchQuickFlags", except the last (folder
// names), which is bit 7; bit 6 is the images-only switch.
constexpr UINT kOptionChoices[] = {IDS_SEARCH_ALL_WORDS,    IDS_SEARCH_WHOLE_WORDS, IDS_SEARCH_IN_CAPTIONS,
                                   IDS_SEARCH_IN_KEYWORDS,  IDS_SEARCH_IN_NOTES,    IDS_SEARCH_IN_CATEGORIES,
                                   IDS_SEARCH_IN_FOLDERS};
constexpr int kOptionBits[] = {0, 1, 2, 3, 4, 5, 7};
constexpr int kChoiceCount = 7;

bool Bit(int flags, int bit) { return (flags >> bit) & 1; }

std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

QLabel* Label(QWidget* parent, const char* text, int id, QRect rect)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    SetDlgCtrlID(label, id);
    label->setGeometry(rect);
    return label;
}

QComboBox* Combo(QWidget* parent, int id, QRect rect)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    SetDlgCtrlID(combo, id);
    combo->setGeometry(rect);
    return combo;
}

} // namespace

CSearchQuickDlg::CSearchQuickDlg(IBrowser* browser, QWidget* parent) : CResizingDialog(parent), browser_(browser)
{
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr)
        options_ = options->GetSearchOptions();
    setWindowFlags(Qt::Widget);
    BuildControls();
}

CSearchQuickDlg::~CSearchQuickDlg()
{
    if (initialised_)
        StoreChoiceFlags();
}

void CSearchQuickDlg::BuildControls()
{
    constexpr int kWidth = 220, kButton = 22;
    resize(kWidth, 196);
    Label(this, "搜尋以下檔名和資料夾名:", 3801, QRect(6, 4, kWidth - 12, 16));
    fileNameCombo_ = Combo(this, IDC_SEARCH_FILE_NAME, QRect(6, 22, kWidth - 16 - kButton, 22));
    fileNameCombo_->lineEdit()->setMaxLength(kFileNameTextLimit);
    imagesButton_ = new CChoiceWindowBtn(this);
    SetDlgCtrlID(imagesButton_, IDC_SEARCH_IMAGES_ONLY);
    imagesButton_->setGeometry(kWidth - 6 - kButton, 22, kButton, 22);
    Label(this, "使用下面文字搜尋:", 3802, QRect(6, 50, kWidth - 12, 16));
    textCombo_ = Combo(this, IDC_SEARCH_TEXT, QRect(6, 68, kWidth - 16 - kButton, 22));
    optionsButton_ = new CChoiceWindowBtn(this);
    SetDlgCtrlID(optionsButton_, IDC_SEARCH_OPTIONS);
    optionsButton_->setGeometry(kWidth - 6 - kButton, 68, kButton, 22);
    Label(this, "在以下範圍內搜尋:", 3598, QRect(6, 96, kWidth - 12, 16));
    wholeDatabase_ = new QRadioButton(QString::fromUtf8("整個資料庫(&E)"), this);
    SetDlgCtrlID(wholeDatabase_, IDC_SEARCH_WHOLE_DATABASE);
    wholeDatabase_->setGeometry(12, 114, kWidth - 18, 20);
    specified_ = new QRadioButton(QString::fromUtf8("指定的資料夾和類別目錄"), this);
    SetDlgCtrlID(specified_, IDC_SEARCH_SPECIFIED);
    specified_->setGeometry(12, 136, kWidth - 18, 20);
    link_ = new CMyHyperLink(this);
    link_->setText(QString::fromUtf8("和瀏覽視窗之設定同步化"));
    SetDlgCtrlID(link_, IDC_SEARCH_SYNC_LINK);
    link_->setGeometry(12, 162, kWidth - 18, 18);
}

BOOL CSearchQuickDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    SetResizable(1, 1);
    HideSizeGrip();
    for (int id : std::initializer_list<int>{3802, IDC_SEARCH_TEXT, 3598, IDC_SEARCH_WHOLE_DATABASE, IDC_SEARCH_SPECIFIED, IDC_SEARCH_SYNC_LINK,
                   3801, IDC_SEARCH_FILE_NAME})
        AddAnchor(id, 1, 0);
    AddAnchor(IDC_SEARCH_OPTIONS, 2, 0);
    AddAnchor(IDC_SEARCH_IMAGES_ONLY, 2, 0);
    optionsButton_->SetDropRight(true);
    imagesButton_->SetDropRight(true);
    for (UINT id : kOptionChoices)
        optionsButton_->AddChoice(SearchString(id), 0);
    imagesButton_->AddChoice(SearchString(IDS_SEARCH_IMAGES_ONLY), 0);
    LoadComboHistory(textCombo_, kOptionsKeyPath, kQuickTextHistory);
    LoadComboHistory(fileNameCombo_, kOptionsKeyPath, kFileNameHistory);
    textCombo_->setCurrentIndex(-1);
    fileNameCombo_->setCurrentIndex(-1);
    int flags = 93, type = 0;
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get()) {
        flags = o->quickFlags;
        type = o->type;
    }
    for (int i = 0; i < kChoiceCount; ++i)
        optionsButton_->SetChoice(i, Bit(flags, kOptionBits[i]) ? 1 : 0);
    imagesButton_->SetChoice(0, Bit(flags, kQuickImagesOnlyBit) ? 1 : 0);
    link_->EnableToolTip(true);
    link_->SetToolTipText(SearchString(IDS_SEARCH_SYNC_TIP));
    link_->SetNotifyParent(true);
    // A child of the pane, never run modally: its scope buttons reach OnCommand only so.
    ConnectButtons();
    initialised_ = true;
    SetSearchType(type);
    return TRUE;
}

int CSearchQuickDlg::ChoiceFlags() const
{
    int flags = 0;
    for (int i = 0; i < kChoiceCount; ++i)
        if (optionsButton_->GetChoice(i))
            flags |= 1 << kOptionBits[i];
    if (imagesButton_->GetChoice(0))
        flags |= 1 << kQuickImagesOnlyBit;
    return flags;
}

void CSearchQuickDlg::StoreChoiceFlags()
{
    const int flags = ChoiceFlags();
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get())
        o->quickFlags = flags;
}

void CSearchQuickDlg::ClearTexts()
{
    textCombo_->setEditText(QString());
    fileNameCombo_->setEditText(QString());
}

void CSearchQuickDlg::SetSearchType(int type)
{
    searchType_ = type;
    int stored = type;
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get()) {
        o->type = type;
        stored = o->type;
    }
    wholeDatabase_->setChecked(stored == 0);
    specified_->setChecked(stored != 0);
    link_->setEnabled(stored != 0);
    link_->update();
    PostToPane(WM_SEARCH_APPLY_TYPE, 0);
}

bool CSearchQuickDlg::OnCommand(UINT id)
{
    if (id == IDC_SEARCH_WHOLE_DATABASE || id == IDC_SEARCH_SPECIFIED) {
        SetSearchType(id == IDC_SEARCH_SPECIFIED ? 1 : 0);
        return true;
    }
    return CResizingDialog::OnCommand(id);
}

LRESULT CSearchQuickDlg::WindowProc(Message& message)
{
    if (message.message == kHyperLinkClicked && message.wParam == WPARAM(IDC_SEARCH_SYNC_LINK)) {
        PostToPane(WM_SEARCH_SYNC, 0);
        return 0;
    }
    return CResizingDialog::WindowProc(message);
}

void CSearchQuickDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        PostToPane(WM_SEARCH_COMMAND, kSearchStart);
        return;
    }
    CResizingDialog::keyPressEvent(event);
}

// The pane is the parent of the group panel that holds this dialog.
void CSearchQuickDlg::PostToPane(UINT message, WPARAM wParam)
{
    QWidget* panel = parentWidget();
    QWidget* pane = panel ? panel->parentWidget() : nullptr;
    if (pane)
        PostMessage(WindowHandle(pane), message, wParam, 0);
}

// The browser window answers the catalogue's ids as the view filter asks them.
QuickSearchIds CSearchQuickDlg::ResolveIds() const
{
    QuickSearchIds ids;
    auto* window = dynamic_cast<IViewFilterBrowser*>(browser_);
    if (!window)
        return ids;
    window->GetDatabaseFieldID(0, kCaptionTag, &ids.captionField);
    window->GetDatabaseFieldID(0, kNotesTag, &ids.notesField);
    window->GetDatabaseFieldID(0, kKeywordsTag, &ids.keywordsField);
    ids.imageAssetType = window->GetImageWellAssetTypeID();
    return ids;
}

void CSearchQuickDlg::FillRequest(SearchRequestNotification& request)
{
    FillRequest(request, ResolveIds());
}

// The words go into the request's strings, the text fields into its ids and the keywords
// field into value1 (low half) and value2 (high half); the file-name pattern is its text.
void CSearchQuickDlg::FillRequest(SearchRequestNotification& request, const QuickSearchIds& ids)
{
    const std::string text = textCombo_->currentText().toStdString();
    const std::string fileName = fileNameCombo_->currentText().left(kFileNameTextLimit).toStdString();
    SaveComboHistory(textCombo_, TRUE, kSearchHistoryEntries, 0, kOptionsKeyPath, kQuickTextHistory);
    SaveComboHistory(fileNameCombo_, TRUE, kSearchHistoryEntries, 0, kOptionsKeyPath, kFileNameHistory);
    int type = searchType_;
    if (LockHolder<CSearchOptions> hold(options_); CSearchOptions* o = hold.Get())
        type = o->type;
    if (type == 0)
        request.flags |= SEARCH_WORDS_EVERYWHERE;
    StoreChoiceFlags();
    if (optionsButton_->GetChoice(0))
        request.flags |= SEARCH_ALL_WORDS;
    if (optionsButton_->GetChoice(1))
        request.flags |= SEARCH_WHOLE_WORDS;
    std::vector<std::string> words = SplitWords(text);
    if (!words.empty()) {
        request.strings = std::move(words);
        request.ids.clear();
        std::int64_t keywordField = 0;
        if (optionsButton_->GetChoice(2)) {
            request.ids.push_back(ids.captionField);
            request.flags |= SEARCH_WORDS;
        }
        if (optionsButton_->GetChoice(3)) {
            keywordField = ids.keywordsField;
            request.flags |= SEARCH_WORDS;
        }
        if (optionsButton_->GetChoice(4)) {
            request.ids.push_back(ids.notesField);
            request.flags |= SEARCH_WORDS;
        }
        if (optionsButton_->GetChoice(5))
            request.flags |= SEARCH_WORDS | SEARCH_WORDS_IN_CATEGORIES;
        if (optionsButton_->GetChoice(6))
            request.flags |= SEARCH_WORDS | SEARCH_WORDS_IN_FOLDERS;
        request.value1 = static_cast<std::int32_t>(static_cast<std::uint64_t>(keywordField) & 0xFFFFFFFFu);
        request.value2 = static_cast<std::int32_t>(static_cast<std::uint64_t>(keywordField) >> 32);
    }
    request.searchText = fileName;
    if (imagesButton_->GetChoice(0)) {
        CDBQueryPhraseRec phrase;
        const std::string value = std::to_string(static_cast<std::uint32_t>(ids.imageAssetType));
        phrase.Set("AssetTypeID", kPhraseIs, value.c_str());
        request.phrases.push_back(phrase);
    }
}
