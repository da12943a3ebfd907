#include "maintenance/database/DBWizardSheet.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/ThreadLib.h"
#include "maintenance/database/DBWizardResources.h"
#include "maintenance/database/EarlierCatalogues.h"
#include "maintenance/database/ExchangePaths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

std::mutex gMakerLock;
DBWizardCatalogueMaker gMaker;

// The worker's end, posted to the progress page: wparam 1 when the step went on, 0 when the
// export step refused.
constexpr UINT kWorkerEnded = 0x8000 + 61;

QString Text(UINT id)
{
    return QString::fromStdString(DBWizardText(id));
}

int Ask(QWidget* owner, UINT id, UINT type)
{
    return ResourceMessageBox(DBWizardModule(), id, type, WindowHandle(owner));
}

template <class T> T* Control(QWidget* page, QLayout* layout, int id, T* control)
{
    SetDlgCtrlID(control, id);
    layout->addWidget(control);
    (void)page;
    return control;
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool IsExistingFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// ---- pages

class DBPage : public PropertyPage {
public:
    DBPage(DBWizardState& state, UINT title, UINT subtitle) : PropertyPage(""), state_(state)
    {
        layout_ = new QVBoxLayout(this);
        if (title)
            SetHeader(DBWizardText(title).c_str(), DBWizardText(subtitle).c_str());
        else
            SetExterior(true);
    }
    void OnHelp() override
    {
        if (help_)
            help_(this, state_.helpContext);
    }
    void SetHelp(CDBWizard::HelpCallback help) { help_ = help; }

protected:
    DBWizardState& state_;
    QVBoxLayout* layout_;
    CDBWizard::HelpCallback help_ = nullptr;
};

class WelcomePage : public DBPage {
public:
    explicit WelcomePage(DBWizardState& state) : DBPage(state, 0, 0)
    {
        auto* title = Control(this, layout_, 6264, new QLabel(Text(IDS_WELCOME_TITLE + state.mode)));
        QFont font = title->font();
        font.setBold(true);
        font.setPointSize(12);
        title->setFont(font);
        Control(this, layout_, 6262, new QLabel(Text(IDS_WELCOME_BODY + state.mode)))->setWordWrap(true);
        layout_->addStretch();
    }
    BOOL OnSetActive() override
    {
        Sheet()->SetWizardButtons(PSWIZB_NEXT);
        return TRUE;
    }
};

class ExportChoicePage : public DBPage {
public:
    explicit ExportChoicePage(DBWizardState& state)
        : DBPage(state, IDS_MODE_TITLE + state.mode, IDS_MODE_SUBTITLE + state.mode)
    {
        whole_ = Control(this, layout_, 6213, new QRadioButton(Text(IDS_WHOLE_CATALOGUE)));
        selected_ = Control(this, layout_, 6105, new QRadioButton(Text(11504)));
        text_ = Control(this, layout_, 6202, new QRadioButton(Text(IDS_TEXT_FILE)));
        items_ = Control(this, layout_, 6179, new QCheckBox(Text(11503)));
        keywords_ = Control(this, layout_, 6177, new QCheckBox(Text(6233)));
        categories_ = Control(this, layout_, 6178, new QCheckBox(Text(6238)));
        layout_->addStretch();
        whole_->setChecked(true);
        for (QCheckBox* box : {items_, keywords_, categories_})
            box->setEnabled(false);
        connect(whole_, &QRadioButton::clicked, this, [this] { Choose(false, false); });
        connect(selected_, &QRadioButton::clicked, this, [this] { Choose(false, true); });
        connect(text_, &QRadioButton::clicked, this, [this] { Choose(true, true); });
        connect(items_, &QCheckBox::clicked, this, [this](bool on) { state_.includeSelectedItems = on, Buttons(); });
        connect(keywords_, &QCheckBox::clicked, this, [this](bool on) { state_.includeKeywords = on, Buttons(); });
        connect(categories_, &QCheckBox::clicked, this, [this](bool on) { state_.includeCategories = on, Buttons(); });
    }
    BOOL OnSetActive() override
    {
        const bool selection = state_.selectionCount > 0;
        selected_->setEnabled(selection);
        if (!selection)
            items_->setEnabled(false);
        Buttons();
        return TRUE;
    }

private:
    void Choose(bool text, bool selectionOnly)
    {
        state_.textFormat = text;
        state_.selectionOnly = selectionOnly;
        keywords_->setEnabled(text);
        categories_->setEnabled(text);
        items_->setEnabled(text && state_.selectionCount > 0);
        Buttons();
    }
    void Buttons()
    {
        const bool any = state_.includeKeywords || state_.includeCategories || state_.includeSelectedItems;
        Sheet()->SetWizardButtons(state_.textFormat && !any ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
    }
    QRadioButton *whole_, *selected_, *text_;
    QCheckBox *items_, *keywords_, *categories_;
};

class ExportLocationPage : public DBPage {
public:
    explicit ExportLocationPage(DBWizardState& state) : DBPage(state, 6193, 6225)
    {
        folder_ = Control(this, layout_, 6219, new QLineEdit(QString::fromStdString(state.path)));
        auto* browse = Control(this, layout_, 6226, new QPushButton(QStringLiteral("...")));
        name_ = Control(this, layout_, 6229, new QLineEdit);
        layout_->addStretch();
        connect(folder_, &QLineEdit::textChanged, this, [this] { Buttons(); });
        connect(name_, &QLineEdit::textChanged, this, [this] { Buttons(); });
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString chosen = QFileDialog::getExistingDirectory(this, Text(6020), folder_->text());
            if (!chosen.isEmpty())
                folder_->setText(chosen);
        });
    }
    BOOL OnSetActive() override
    {
        name_->setEnabled(state_.textFormat);
        Buttons();
        return TRUE;
    }
    LRESULT OnWizardNext() override { return Check() ? 0 : -1; }

private:
    void Buttons()
    {
        const bool ready = !folder_->text().isEmpty() && (!state_.textFormat || !name_->text().isEmpty());
        Sheet()->SetWizardButtons(ready ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
    }
    bool Refuse(UINT id)
    {
        Ask(this, id, MB_OK | MB_ICONWARNING);
        return false;
    }
    bool Check()
    {
        state_.path = folder_->text().toStdString();
        const std::string folder = WithSeparator(state_.path);
        int code = 0;
        if (!state_.textFormat) {
            const int refusal = CheckExportFolder(folder, state_.catalogueFolder);
            if (refusal == kExportIntoCatalogue)
                return Refuse(IDS_SAME_CATALOGUE);
            if (!ValidateExportPath(folder, &code))
                return Refuse(IDS_BAD_PATH + static_cast<UINT>(code));
            if (refusal == kExportFolderTooLong)
                return Refuse(IDS_FOLDER_TOO_LONG);
            if (HoldsExport(folder) && Ask(this, IDS_EXPORT_EXISTS, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return false;
            return true;
        }
        state_.textFileName = ExportFileName(name_->text().toStdString());
        if (!ValidateExportPath(folder, &code) || !ValidateExportPath(state_.textFileName, &code))
            return Refuse(IDS_BAD_PATH + static_cast<UINT>(code));
        const std::string full = folder + state_.textFileName;
        if (full.size() >= kMaxExportFile)
            return Refuse(IDS_FILE_PATH_TOO_LONG);
        if (IsExistingFile(full) && Ask(this, IDS_EXPORT_FILE_EXISTS, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
        return true;
    }
    QLineEdit *folder_, *name_;
};

class ImportSourcePage : public DBPage {
public:
    explicit ImportSourcePage(DBWizardState& state)
        : DBPage(state, IDS_MODE_TITLE + state.mode, IDS_MODE_SUBTITLE + state.mode)
    {
        compressed_ = Control(this, layout_, 6213, new QRadioButton(Text(IDS_WHOLE_CATALOGUE)));
        text_ = Control(this, layout_, 6202, new QRadioButton(Text(IDS_TEXT_FILE)));
        source_ = Control(this, layout_, 6178, new QLineEdit(QString::fromStdString(state.path)));
        auto* browse = Control(this, layout_, 6226, new QPushButton(QStringLiteral("...")));
        optimise_ = Control(this, layout_, 6110, new QCheckBox(Text(IDS_STEP_OPTIMISE_FILES)));
        layout_->addStretch();
        compressed_->setChecked(true);
        optimise_->setChecked(true);
        connect(compressed_, &QRadioButton::clicked, this, [this] { state_.textFormat = false, Buttons(); });
        connect(text_, &QRadioButton::clicked, this, [this] { state_.textFormat = true, Buttons(); });
        connect(source_, &QLineEdit::textChanged, this, [this] { Buttons(); });
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString chosen = state_.textFormat
                                       ? QFileDialog::getOpenFileName(this, Text(6155), source_->text())
                                       : QFileDialog::getExistingDirectory(this, Text(6154), source_->text());
            if (!chosen.isEmpty())
                source_->setText(chosen);
        });
    }
    BOOL OnSetActive() override
    {
        Buttons();
        return TRUE;
    }
    LRESULT OnWizardNext() override
    {
        state_.path = source_->text().toStdString();
        state_.optimise = optimise_->isChecked();
        if (state_.textFormat)
            return 0;
        const int refusal = CheckImportFolder(state_.path, state_.catalogueFolder);
        if (refusal) {
            Ask(this, refusal == kImportNoExport ? IDS_NO_EXPORT_IN_FOLDER : IDS_SAME_CATALOGUE,
                MB_OK | MB_ICONWARNING);
            return -1;
        }
        return 0;
    }

private:
    void Buttons()
    {
        const std::string source = source_->text().toStdString();
        const bool ready = state_.textFormat ? IsExistingFile(source) : IsFolder(source);
        Sheet()->SetWizardButtons(ready ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
    }
    QRadioButton *compressed_, *text_;
    QLineEdit* source_;
    QCheckBox* optimise_;
};

class OptimizeChoicePage : public DBPage {
public:
    explicit OptimizeChoicePage(DBWizardState& state)
        : DBPage(state, IDS_MODE_TITLE + state.mode, IDS_MODE_SUBTITLE + state.mode)
    {
        optimise_ = Control(this, layout_, 6234, new QCheckBox(Text(IDS_OPTIMISE_SUMMARY)));
        orphans_ = Control(this, layout_, 6256, new QCheckBox(Text(IDS_ORPHANS_SUMMARY)));
        layout_->addStretch();
        connect(optimise_, &QCheckBox::clicked, this, [this](bool on) { state_.optimise = on, Buttons(); });
        connect(orphans_, &QCheckBox::clicked, this, [this](bool on) { state_.removeOrphans = on, Buttons(); });
    }
    BOOL OnSetActive() override
    {
        Buttons();
        return TRUE;
    }

private:
    void Buttons()
    {
        Sheet()->SetWizardButtons(state_.optimise || state_.removeOrphans ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
    }
    QCheckBox *optimise_, *orphans_;
};

// The earlier catalogue to convert: its kind by radio, its path in the edit.
class ConvertSourcePage : public DBPage {
public:
    explicit ConvertSourcePage(DBWizardState& state)
        : DBPage(state, IDS_MODE_TITLE + state.mode, IDS_MODE_SUBTITLE + state.mode)
    {
        radios_[kConvertCatalog6] = Control(this, layout_, 6283, new QRadioButton(Text(IDS_KIND_CATALOG6)));
        radios_[kConvertExtendedDB] = Control(this, layout_, 6272, new QRadioButton(Text(IDS_KIND_EXTENDED_DB)));
        radios_[kConvertImageDB] = Control(this, layout_, 6278, new QRadioButton(Text(IDS_KIND_IMAGE_DB)));
        path_ = Control(this, layout_, 6223, new QLineEdit);
        browse_ = Control(this, layout_, 6078, new QPushButton(QStringLiteral("...")));
        layout_->addStretch();
        for (int kind = kConvertImageDB; kind <= kConvertCatalog6; ++kind)
            connect(radios_[kind], &QRadioButton::clicked, this, [this, kind] { Select(kind); });
        connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
        // The first kind that was found, the newest first; 6.x when none was.
        int first = kConvertCatalog6;
        for (int kind : {kConvertCatalog6, kConvertExtendedDB, kConvertImageDB}) {
            if (!state_.foundPaths[kind].empty()) {
                first = kind;
                break;
            }
        }
        Select(first);
    }
    BOOL OnSetActive() override
    {
        Sheet()->SetWizardButtons(state_.conversionKind ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
        return TRUE;
    }
    LRESULT OnWizardNext() override
    {
        const std::string path = path_->text().toStdString();
        if (!IsValidConversionSource(path, state_.conversionKind)) {
            Ask(this, IDS_INVALID_SOURCE, MB_OK | MB_ICONWARNING);
            return -1;
        }
        state_.foundPaths[state_.conversionKind] = path;
        return 0;
    }

private:
    void Select(int kind)
    {
        state_.conversionKind = kind;
        radios_[kind]->setChecked(true);
        ShowConversionSource(state_.foundPaths[kind]);
        if (Sheet())
            Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    }
    void ShowConversionSource(const std::string& path)
    {
        path_->setEnabled(true);
        browse_->setEnabled(true);
        path_->setText(QString::fromStdString(path));
    }
    // Image databases are files, a 6.x catalogue is a folder.
    void Browse()
    {
        const QString start = QString::fromStdString(state_.foundPaths[state_.conversionKind]);
        const QString chosen = state_.conversionKind == kConvertCatalog6
                                   ? QFileDialog::getExistingDirectory(this, Text(6119), start)
                                   : QFileDialog::getOpenFileName(this, Text(6119), start);
        if (!chosen.isEmpty())
            path_->setText(chosen);
    }
    QRadioButton* radios_[4] = {};
    QLineEdit* path_;
    QPushButton* browse_;
};

class ConvertOptionsPage : public DBPage {
public:
    explicit ConvertOptionsPage(DBWizardState& state) : DBPage(state, 6085, 6282)
    {
        optimise_ = Control(this, layout_, 6249, new QCheckBox(Text(IDS_STEP_OPTIMISE_FILES)));
        rebuild_ = Control(this, layout_, 6357, new QCheckBox(Text(IDS_REBUILD_OPTION)));
        layout_->addStretch();
        optimise_->setChecked(true);
    }
    BOOL OnSetActive() override
    {
        Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return TRUE;
    }
    LRESULT OnWizardNext() override
    {
        state_.optimise = optimise_->isChecked();
        state_.rebuildThumbnails = rebuild_->isChecked();
        return 0;
    }

private:
    QCheckBox *optimise_, *rebuild_;
};

// A text with its one "%1!s!" place filled.
QString Filled(UINT id, const std::string& value)
{
    return Text(id).replace(QStringLiteral("%1!s!"), QString::fromStdString(value));
}

class SummaryPage : public DBPage {
public:
    explicit SummaryPage(DBWizardState& state) : DBPage(state, IDS_SUMMARY_TITLE, IDS_SUMMARY_SUBTITLE + state.mode)
    {
        for (int id = 6081; id <= 6085; ++id)
            lines_[id - 6081] = Control(this, layout_, id, new QLabel);
        layout_->addStretch();
    }
    BOOL OnSetActive() override
    {
        Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        for (QLabel* line : lines_)
            line->clear();
        const auto yesNo = [](bool on) { return Text(on ? IDS_YES : IDS_NO); };
        switch (state_.mode) {
        case kDBWizardExport: {
            lines_[0]->setText(Text(IDS_EXPORT_FORMAT));
            UINT format = state_.selectionOnly ? 11504u : static_cast<UINT>(IDS_WHOLE_CATALOGUE);
            if (state_.textFormat)
                format = !state_.includeSelectedItems
                             ? 6228
                             : (state_.includeKeywords || state_.includeCategories ? 11502 : 11503);
            lines_[1]->setText(Text(format));
            QStringList extras;
            if (state_.textFormat && state_.includeCategories)
                extras << Text(6238);
            if (state_.textFormat && state_.includeKeywords)
                extras << Text(6233);
            lines_[4]->setText(extras.join(QStringLiteral(", ")));
            lines_[2]->setText(Text(IDS_EXPORT_LOCATION));
            std::string where = state_.path;
            if (state_.textFormat)
                where = WithSeparator(where) + state_.textFileName;
            lines_[3]->setText(QStringLiteral("  ") + QString::fromStdString(where));
            break;
        }
        case kDBWizardImport:
            lines_[0]->setText(Text(IDS_IMPORT_FORMAT));
            lines_[1]->setText(Text(state_.textFormat ? IDS_TEXT_FILE : IDS_WHOLE_CATALOGUE));
            lines_[2]->setText(Text(IDS_IMPORT_FROM));
            lines_[3]->setText(QStringLiteral("  ") + QString::fromStdString(state_.path));
            break;
        case kDBWizardOptimise:
            lines_[0]->setText(Text(IDS_OPTIMISE_SUMMARY) + yesNo(state_.optimise));
            lines_[2]->setText(Text(IDS_ORPHANS_SUMMARY) + yesNo(state_.removeOrphans));
            break;
        case kDBWizardConvert: {
            const int kind = state_.conversionKind;
            static const UINT names[] = {0, IDS_KIND_IMAGE_DB, IDS_KIND_EXTENDED_DB, IDS_KIND_CATALOG6};
            lines_[0]->setText(
                Filled(IDS_CONVERT_SOURCE, "  " + (kind >= 1 && kind <= 3 ? state_.foundPaths[kind] : "")));
            lines_[1]->setText(Filled(IDS_CONVERT_MADE_BY, kind >= 1 && kind <= 3 ? DBWizardText(names[kind]) : ""));
            lines_[2]->setText(Filled(IDS_CONVERT_REBUILD, yesNo(state_.rebuildThumbnails).toStdString()));
            break;
        }
        default:
            break;
        }
        return TRUE;
    }
    LRESULT OnWizardNext() override
    {
        if (state_.mode != kDBWizardExport || IsFolder(state_.path))
            return 0;
        if (Ask(this, IDS_CREATE_EXPORT_FOLDER, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return -1;
        std::error_code ec;
        std::filesystem::create_directories(state_.path, ec);
        if (ec || !IsFolder(state_.path)) {
            Ask(this, IDS_BAD_PATH + static_cast<UINT>(kExportPathBadDrive), MB_OK | MB_ICONWARNING);
            return -1;
        }
        return 0;
    }

private:
    QLabel* lines_[5];
};

struct WorkerContext {
    DBWizardState* state;
    HWND page;
};

class ProgressPage : public DBPage {
public:
    explicit ProgressPage(DBWizardState& state)
        : DBPage(state, IDS_PROGRESS_TITLE + state.mode, IDS_PROGRESS_SUBTITLE + state.mode)
    {
        const std::vector<UINT> lines = ProgressLines(state);
        for (int i = 0; i < 7; ++i) {
            auto* row = new QHBoxLayout;
            icons_[i] = new QLabel(QStringLiteral("○"));
            SetDlgCtrlID(icons_[i], 6284 + i);
            texts_[i] =
                new QLabel(i < static_cast<int>(lines.size()) ? Text(lines[static_cast<std::size_t>(i)]) : QString());
            SetDlgCtrlID(texts_[i], 6291 + i);
            row->addWidget(icons_[i]);
            row->addWidget(texts_[i], 1);
            layout_->addLayout(row);
            icons_[i]->setVisible(i < static_cast<int>(lines.size()));
            texts_[i]->setVisible(i < static_cast<int>(lines.size()));
        }
        bar_ = Control(this, layout_, 6254, new QProgressBar);
        bar_->setRange(0, 100);
        bar_->hide();
        status_ = Control(this, layout_, 6258, new QLabel);
        status_->hide();
        layout_->addStretch();
    }
    ~ProgressPage() override { StopWorker(); }

    BOOL OnSetActive() override
    {
        Sheet()->SetWizardButtons(0);
        if (QPushButton* cancel = Sheet()->Button(IDCANCEL))
            cancel->setEnabled(false);
        if (worker_ == 0) {
            context_ = {&state_, WindowHandle(this)};
            worker_ = ThreadLib::CreateThread(&ProgressPage::Work, &context_);
            if (worker_ == 0 || !ThreadLib::StartThread(worker_)) {
                worker_ = 0;
                state_.result = 1;
                Sheet()->PressButton(PSBTN_NEXT);
            }
        }
        return TRUE;
    }
    LRESULT OnWizardNext() override { return ended_ ? 0 : -1; }
    LRESULT OnWizardBack() override
    {
        // Back after a refused export: the worker has ended; a new one runs on the next visit.
        StopWorker();
        return 0;
    }
    LRESULT OnMessage(Message& message) override
    {
        const UINT id = message.message;
        if (id == kWorkerEnded) {
            ended_ = true;
            if (message.wParam) {
                Sheet()->PressButton(PSBTN_NEXT);
            } else {
                Ask(this, IDS_NOT_ENOUGH_SPACE, MB_OK | MB_ICONWARNING);
                Sheet()->SetWizardButtons(PSWIZB_BACK);
                if (QPushButton* cancel = Sheet()->Button(IDCANCEL))
                    cancel->setEnabled(true);
            }
            return 0;
        }
        const auto* text = message.PayloadAs<DBWizardMessage>();
        if (id >= 1024 && id <= 1041)
            SetLine(static_cast<int>(id - 1024) / 3, static_cast<int>(id - 1024) % 3);
        else if (id >= kLineSevenCurrent && id <= kLineSevenCurrent + 2)
            SetLine(6, static_cast<int>(id - kLineSevenCurrent));
        else if (id >= kLineCurrentByIndex && id <= kLineFailedByIndex)
            SetLine(static_cast<int>(message.wParam), static_cast<int>(id - kLineCurrentByIndex));
        else if (id == kShowBar)
            bar_->setValue(0), bar_->show();
        else if (id == kHideBar)
            bar_->hide();
        else if (id == kShowStatusText || id == kHideStatusText)
            status_->setVisible(id == kShowStatusText);
        else if (id == kSetStatusText && text)
            status_->setText(QString::fromStdString(text->text));
        else if (id == kAdvanceBar && text && text->position > bar_->value())
            bar_->setValue(text->position);
        else if (id == kProgressTextAndPosition && text) {
            if (status_->text().toStdString() != text->text)
                status_->setText(QString::fromStdString(text->text));
            if (text->position != 0)
                bar_->setValue(text->position);
        }
        return 0;
    }

    // The line's state glyph, for tests and the screen alike.
    QString LineState(int line) const { return icons_[line]->text(); }

private:
    void SetLine(int line, int state)
    {
        static const char* const kGlyphs[] = {"▶", "✔", "✘"};
        if (line >= 0 && line < 7 && state >= 0 && state < 3)
            icons_[line]->setText(QString::fromUtf8(kGlyphs[state]));
    }
    void StopWorker()
    {
        if (worker_ == 0)
            return;
        state_.RequestStop();
        ThreadLib::WaitForThreadEnd(worker_, INFINITE);
        worker_ = 0;
    }
    static unsigned Work(void* user)
    {
        auto* context = static_cast<WorkerContext*>(user);
        DBWizardState& state = *context->state;
        const HWND page = context->page;
        DBWizardPoster post = [page](const DBWizardMessage& message) {
            PostMessage(page, message.message, static_cast<WPARAM>(message.wparam),
                        std::make_unique<PayloadOf<DBWizardMessage>>(message));
        };
        std::unique_ptr<DBWizardCatalogue> catalogue;
        {
            std::lock_guard<std::mutex> hold(gMakerLock);
            catalogue =
                gMaker ? gMaker(state, post) : MakeServiceCatalogue(state, post, CDBCommunicationLayer::Instance());
        }
        int wentOn = 1;
        switch (state.mode) {
        case kDBWizardExport:
            wentOn = ExportCatalogueStep(state, *catalogue, post);
            break;
        case kDBWizardImport:
            ImportCatalogueStep(state, *catalogue, post);
            break;
        case kDBWizardOptimise:
            OptimizeCatalogueStep(state, *catalogue, post, OrphanRule{});
            break;
        case kDBWizardConvert:
            ConvertCatalogueStep(state, *catalogue, post);
            break;
        default:
            state.result = 1;
            break;
        }
        catalogue.reset();
        PostMessage(page, kWorkerEnded, static_cast<WPARAM>(wentOn), 0);
        return 0;
    }

    QLabel* icons_[7];
    QLabel* texts_[7];
    QProgressBar* bar_;
    QLabel* status_;
    WorkerContext context_{};
    DWORD worker_ = 0;
    bool ended_ = false;
};

class FinishPage : public DBPage {
public:
    explicit FinishPage(DBWizardState& state) : DBPage(state, 0, 0)
    {
        title_ = Control(this, layout_, 6266, new QLabel);
        QFont font = title_->font();
        font.setBold(true);
        font.setPointSize(12);
        title_->setFont(font);
        body_ = Control(this, layout_, 6059, new QLabel);
        body_->setWordWrap(true);
        layout_->addStretch();
    }
    BOOL OnSetActive() override
    {
        const bool failed = state_.result > 0;
        title_->setText(Text((failed ? IDS_FAILED_TITLE : IDS_COMPLETED_TITLE) + state_.mode));
        body_->setText(state_.result == 1 && !state_.errorText.empty()
                           ? QString::fromStdString(state_.errorText)
                           : Text(IDS_SUCCESS + static_cast<UINT>(state_.result)));
        Sheet()->SetFinishText(DBWizardText(IDS_FINISH).c_str());
        if (QPushButton* cancel = Sheet()->Button(IDCANCEL))
            cancel->hide();
        return TRUE;
    }

private:
    QLabel *title_, *body_;
};

class DBWizardSheet : public PropertySheet {
public:
    DBWizardSheet(DBWizardState& state, QWidget* parent)
        : PropertySheet(DBWizardText(IDS_SHEET_CAPTION + state.mode).c_str(), parent), state_(state)
    {
    }
    void OnCancel() override
    {
        // The worker stops at its next step and the pages wait for it as they go.
        state_.RequestStop();
        PropertySheet::OnCancel();
    }

private:
    DBWizardState& state_;
};

} // namespace

void SetDBWizardCatalogueMakerForTesting(DBWizardCatalogueMaker maker)
{
    std::lock_guard<std::mutex> hold(gMakerLock);
    gMaker = std::move(maker);
}

std::unique_ptr<PropertySheet> MakeDBWizardSheet(DBWizardState& state, CDBWizard::HelpCallback help)
{
    auto sheet = std::make_unique<DBWizardSheet>(state, state.parent);
    sheet->SetWizardMode();
    // The header band carries the pages' titles; the pictures are the look's own.
    sheet->SetWizard97(QImage(), QImage());
    std::vector<DBPage*> pages{new WelcomePage(state)};
    switch (state.mode) {
    case kDBWizardExport:
        pages.push_back(new ExportChoicePage(state));
        pages.push_back(new ExportLocationPage(state));
        break;
    case kDBWizardImport:
        pages.push_back(new ImportSourcePage(state));
        break;
    case kDBWizardConvert:
        pages.push_back(new ConvertSourcePage(state));
        pages.push_back(new ConvertOptionsPage(state));
        break;
    default:
        pages.push_back(new OptimizeChoicePage(state));
        break;
    }
    pages.push_back(new SummaryPage(state));
    pages.push_back(new ProgressPage(state));
    pages.push_back(new FinishPage(state));
    for (DBPage* page : pages) {
        page->SetHelp(help);
        sheet->AddPage(page);
    }
    if (state.mode != kDBWizardOptimise)
        sheet->ShowHelpButton();
    return sheet;
}

int RunDBWizardSheet(DBWizardState& state, CDBWizard::HelpCallback help)
{
    std::unique_ptr<PropertySheet> sheet = MakeDBWizardSheet(state, help);
    const int result = sheet->DoModal();
    return result == ID_WIZFINISH || result == IDOK ? 1 : 0;
}

BackupReminderAnswer RunBackupReminderDialog(QWidget* parent, DWORD interval)
{
    DialogBase dialog(parent);
    dialog.setWindowTitle(Text(IDS_REMINDER_CAPTION));
    auto* layout = new QVBoxLayout(&dialog);
    const QString span = interval < 7 ? Text(kBackupIntervalTexts[interval]) : QString();
    auto* text = new QLabel(Text(IDS_REMINDER_TEXT).replace(QStringLiteral("%s"), span));
    text->setWordWrap(true);
    SetDlgCtrlID(text, 6301);
    layout->addWidget(text);
    auto* yes = new QRadioButton(Text(IDS_REMINDER_YES));
    auto* no = new QRadioButton(Text(IDS_REMINDER_NO));
    auto* never = new QCheckBox(Text(IDS_REMINDER_NEVER));
    SetDlgCtrlID(yes, 6298);
    SetDlgCtrlID(no, 6299);
    SetDlgCtrlID(never, 6300);
    yes->setChecked(true);
    layout->addWidget(yes);
    layout->addWidget(no);
    layout->addWidget(never);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("確定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    SetDlgCtrlID(ok, IDOK);
    SetDlgCtrlID(cancel, IDCANCEL);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    const int result = dialog.DoModal();
    BackupReminderAnswer answer;
    if (result == IDOK) {
        answer.backUpNow = yes->isChecked();
        answer.doNotRemind = never->isChecked();
    }
    return answer;
}
