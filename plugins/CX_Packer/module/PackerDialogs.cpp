#include "plugins/CX_Packer/module/PackerDialogs.h"

#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "platform/ui/Dialogs.h"
#include "plugins/decoders/skeleton/DecoderModule.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace packer {

namespace {

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

template <class W> W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    SetDlgCtrlID(widget, id);
    return widget;
}

// The create dialog's pop-up help: topics of the plug-in's own help file.
constexpr ControlHelpTopic kCreateDialogHelp[] = {
    {1000, 1}, {1001, 2}, {1016, 3}, {1015, 4}, {1020, 5},  {1021, 6},
    {1004, 7}, {1005, 8}, {1006, 9}, {1007, 10}, {1028, 11}, {1031, 12},
};
constexpr int kCreateDialogTopic = 1000;

// The dialog that asks is the active window.
LONG OpenPackerHelp(int topic)
{
    OpenHelpTopic(QApplication::activeWindow(), topic);
    return 0;
}

bool IsFile(const std::string& path)
{
    struct stat facts{};
    return stat(path.c_str(), &facts) == 0 && !S_ISDIR(facts.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat facts{};
    return stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Asks for a password on the user-interface thread; false when cancelled.
bool AskPassword(QWidget* parent, const char* title, const char* label, std::string* password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, Q(title), Q(label), QLineEdit::Password, QString(), &ok);
    if (ok)
        *password = text.toStdString();
    return ok;
}

// The worker's side of the progress dialog.
class ProgressDialog : public QDialog, public PackerUi {
public:
    explicit ProgressDialog(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(Q("正在建立壓縮檔..."));
        auto* layout = new QVBoxLayout(this);
        logEdit_ = Named(new QPlainTextEdit(this), 1014);
        logEdit_->setReadOnly(true);
        bar_ = Named(new QProgressBar(this), 1008);
        cancel_ = Named(new QPushButton(Q("取消"), this), 2);
        ok_ = Named(new QPushButton(Q("確定"), this), 1);
        ok_->setVisible(false);
        ok_->setEnabled(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel_);
        buttons->addWidget(ok_);
        layout->addWidget(logEdit_);
        layout->addWidget(bar_);
        layout->addLayout(buttons);
        connect(cancel_, &QPushButton::clicked, this, [this] {
            if (job_)
                job_->Cancel();
        });
        connect(ok_, &QPushButton::clicked, this, [this] { done(succeeded_ ? QDialog::Accepted : QDialog::Rejected); });
    }

    // Runs the job; the dialog ends with OK once the run has ended.
    bool Run(PackerRequest request)
    {
        job_ = std::make_unique<PackerJob>(std::move(request), *this);
        std::thread worker([this] {
            const bool succeeded = job_->Run();
            QMetaObject::invokeMethod(this, [this, succeeded] { Finish(succeeded); }, Qt::QueuedConnection);
        });
        exec();
        worker.join();
        return succeeded_;
    }

    void Log(const std::string& text) override
    {
        QMetaObject::invokeMethod(this, [this, text] {
            logText_.Append(text);
            logEdit_->setPlainText(Q(logText_.Text()));
            logEdit_->verticalScrollBar()->setValue(logEdit_->verticalScrollBar()->maximum());
        }, Qt::QueuedConnection);
    }
    void Progress(int position, int range) override
    {
        QMetaObject::invokeMethod(this, [this, position, range] {
            bar_->setRange(0, range);
            bar_->setValue(position);
        }, Qt::QueuedConnection);
    }
    bool AskContinue(const std::string& path) override
    {
        return Ask([&] {
            char text[1024];
            std::snprintf(text, sizeof text, Text(24), path.c_str());
            return QMessageBox::question(this, Q(Text(14)), Q(text)) == QMessageBox::Yes;
        });
    }
    bool RetypePassword(std::string* password) override
    {
        return Ask([&] { return AskPassword(this, "密碼不正確", "請輸入密碼:", password); });
    }
    bool AskArchivePassword(std::string* password) override
    {
        return Ask([&] {
            std::string first;
            std::string again;
            while (AskPassword(this, "壓縮檔密碼", "請輸入密碼:", &first)) {
                if (!AskPassword(this, "確認密碼", "重新輸入密碼(&R):", &again))
                    return false;
                if (first == again) {
                    *password = first;
                    return true;
                }
                if (QMessageBox::question(this, Q(Text(22)), Q(Text(21))) != QMessageBox::Yes)
                    return false;
            }
            return false;
        });
    }
    void NoFiles() override
    {
        Ask([&] {
            QMessageBox::warning(this, Q(Text(14)), Q(Text(19)));
            return true;
        });
    }

private:
    template <class Question> bool Ask(Question question)
    {
        bool answer = false;
        QMetaObject::invokeMethod(this, [&] { answer = question(); }, Qt::BlockingQueuedConnection);
        return answer;
    }

    void Finish(bool succeeded)
    {
        succeeded_ = succeeded;
        ok_->setVisible(true);
        ok_->setEnabled(true);
        cancel_->setVisible(false);
        cancel_->setEnabled(false);
        ok_->setFocus();
    }

    packer::Log logText_;
    QPlainTextEdit* logEdit_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::unique_ptr<PackerJob> job_;
    bool succeeded_ = false;
};

} // namespace

std::vector<ArchiveType> ListArchiveTypes(PlugInManager& manager)
{
    std::vector<ArchiveType> types;
    Table<AM_PlugIn> archives;
    manager.GetArchivePlugIns(archives);
    for (std::int32_t i = 0; i < archives.GetCount(); ++i) {
        if (!archives[i]->IsDescribed() || !archives[i]->IsEnabled())
            continue;
        for (const IDP_FormatInfoS& format : archives[i]->GetWritableFormats()) {
            ArchiveType type;
            type.plugIn = archives[i];
            type.formatCode = format.formatCode;
            type.flags = format.flags;
            type.longName.assign(format.longName, strnlen(format.longName, sizeof format.longName));
            type.extension = "." + Lower(std::string(format.defaultExtension,
                                                     strnlen(format.defaultExtension, sizeof format.defaultExtension)));
            types.push_back(type);
        }
    }
    return types;
}

bool RunWithProgress(QWidget* parent, PackerRequest request)
{
    ProgressDialog dialog(parent);
    return dialog.Run(std::move(request));
}

CreateArchiveDialog::CreateArchiveDialog(QWidget* parent, std::vector<Selected> selection,
                                         std::vector<ArchiveType> types, std::string settingsKey, int32_t* result)
    : QDialog(parent), selection_(std::move(selection)), types_(std::move(types)), key_(std::move(settingsKey)),
      result_(result)
{
    setWindowTitle(Q("建立壓縮檔"));
    auto* grid = new QGridLayout(this);
    output_ = Named(new QLineEdit(this), 1000);
    output_->setMaxLength(4096);
    auto* browse = Named(new QPushButton(Q("瀏覽(&B)"), this), 1001);
    add_ = Named(new QRadioButton(Q("新增至現有的壓縮檔(&A)"), this), 1016);
    overwrite_ = Named(new QRadioButton(Q("覆寫現有的壓縮檔(&V)"), this), 1015);
    typeList_ = Named(new QComboBox(this), 1020);
    settings_ = Named(new QPushButton(Q("設定(&S)..."), this), 1021);
    subfolders_ = Named(new QCheckBox(Q("包括子資料夾(&I)"), this), 1004);
    hidden_ = Named(new QCheckBox(Q("包含隱藏檔案(&H)"), this), 1031);
    deleteSources_ = Named(new QCheckBox(Q("壓縮存檔後移除來原始檔案(&D)"), this), 1005);
    usePassword_ = Named(new QCheckBox(Q("用密碼保護壓縮檔案(&P):"), this), 1006);
    password_ = Named(new QLineEdit(this), 1007);
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(260);
    auto* create = Named(new QPushButton(Q("建立(&C)"), this), 1028);
    auto* cancel = Named(new QPushButton(Q("取消"), this), 2);
    auto* help = Named(new QPushButton(Q("說明"), this), 9);
    create->setDefault(true);
    int row = 0;
    grid->addWidget(new QLabel(Q("匯出檔案(&O):"), this), row, 0);
    grid->addWidget(output_, row, 1);
    grid->addWidget(browse, row++, 2);
    grid->addWidget(add_, row++, 1);
    grid->addWidget(overwrite_, row++, 1);
    grid->addWidget(new QLabel(Q("壓縮檔類型(&T):"), this), row, 0);
    grid->addWidget(typeList_, row, 1);
    grid->addWidget(settings_, row++, 2);
    grid->addWidget(subfolders_, row++, 1);
    grid->addWidget(hidden_, row++, 1);
    grid->addWidget(deleteSources_, row++, 1);
    grid->addWidget(usePassword_, row, 0);
    grid->addWidget(password_, row++, 1);
    grid->addWidget(create, row, 1);
    grid->addWidget(cancel, row, 2);
    grid->addWidget(help, row, 3);
    ConnectHelpButton(help, kCreateDialogTopic, &OpenPackerHelp);
    ControlHelp(this, kCreateDialogHelp, 0, &OpenPackerHelp);

    add_->setChecked(true);
    add_->setEnabled(false);
    overwrite_->setEnabled(false);
    subfolders_->setEnabled(false);
    for (const Selected& entry : selection_)
        if (entry.folder) {
            subfolders_->setEnabled(true);
            subfolders_->setChecked(true);
        }
    hidden_->setChecked(true);
    password_->setEnabled(false);
    for (const ArchiveType& type : types_)
        typeList_->addItem(Q(type.longName));

    RegKey key;
    key.Open(HKEY_CURRENT_USER, key_.c_str());
    const DWORD stored = key.ReadDword("plugin", 0);
    const int first = stored < types_.size() ? static_cast<int>(stored) : 0;
    output_->setText(Q(MakeUniqueArchiveName(
        DefaultArchiveName(selection_, types_.empty() ? std::string() : types_[static_cast<std::size_t>(first)].extension),
        selection_, IsFile)));
    typeList_->setCurrentIndex(first);
    ApplyType(first);
    const QFileInfo folder(output_->text());
    QDir::setCurrent(folder.absolutePath());

    connect(typeList_, &QComboBox::currentIndexChanged, this, [this](int index) { ApplyType(index); });
    connect(output_, &QLineEdit::textChanged, this, [this] { UpdateExistingChoice(); });
    connect(usePassword_, &QCheckBox::toggled, password_, &QLineEdit::setEnabled);
    connect(create, &QPushButton::clicked, this, [this] {
        if (Create())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        if (type_ < 0)
            return;
        const ArchiveType& type = types_[static_cast<std::size_t>(type_)];
        const QString filter = Q(type.longName) + " (*" + Q(type.extension) + ")";
        const QString chosen = QFileDialog::getSaveFileName(this, QString(), output_->text(), filter, nullptr,
                                                            QFileDialog::DontConfirmOverwrite);
        if (!chosen.isEmpty())
            output_->setText(chosen);
    });
    connect(settings_, &QPushButton::clicked, this, [this] {
        if (type_ < 0 || params_.empty())
            return;
        const ArchiveType& type = types_[static_cast<std::size_t>(type_)];
        if (type.plugIn->ShowAddParamsDialog(type.formatCode, this, params_.data()) != 0)
            return;
        AmpAddParamsHead head{};
        std::memcpy(&head, params_.data(), std::min(sizeof head, params_.size()));
        if (head.flags & 1) {
            RegKey store;
            store.Open(HKEY_CURRENT_USER, key_.c_str());
            char name[32];
            std::snprintf(name, sizeof name, "Settings-%08X", static_cast<unsigned>(type.formatCode));
            store.WriteBinary(name, params_.data(), static_cast<DWORD>(params_.size()));
        }
    });
    UpdateExistingChoice();
}

void CreateArchiveDialog::ApplyType(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= types_.size())
        return;
    type_ = index;
    const ArchiveType& type = types_[static_cast<std::size_t>(index)];
    if (type.flags & LVX_AMP_FORMAT_PASSWORD_REQUIRED) {
        usePassword_->setChecked(true);
        usePassword_->setEnabled(false);
    } else if (type.flags & (LVX_AMP_FORMAT_PASSWORD_OPTIONAL | LVX_AMP_FORMAT_PASSWORD_OPTIONAL2)) {
        usePassword_->setEnabled(true);
    } else {
        usePassword_->setChecked(false);
        usePassword_->setEnabled(false);
    }
    password_->setEnabled(usePassword_->isChecked());
    const std::string name = output_->text().toStdString();
    if (FileNamePart(name).find('.') != std::string::npos)
        output_->setText(Q(MakeUniqueArchiveName(ReplaceExtension(name, type.extension), selection_, IsFile)));
    LoadSettings();
}

void CreateArchiveDialog::LoadSettings()
{
    params_.clear();
    const ArchiveType& type = types_[static_cast<std::size_t>(type_)];
    uint32_t size = 0;
    bool ok = type.plugIn->GetDefaultAddParams(type.formatCode, &size, nullptr) == -5 && size >= sizeof(AmpAddParamsHead) &&
              size < (1u << 20);
    if (ok) {
        params_.assign(size, '\0');
        ok = type.plugIn->GetDefaultAddParams(type.formatCode, &size, params_.data()) == 0;
    }
    if (ok) {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, key_.c_str());
        char name[32];
        std::snprintf(name, sizeof name, "Settings-%08X", static_cast<unsigned>(type.formatCode));
        std::vector<char> stored(params_.size());
        DWORD storedSize = static_cast<DWORD>(stored.size());
        // Only a block of the size the plug-in asks for now is taken back.
        if (key.ReadBinary(name, stored.data(), &storedSize) == 0 && storedSize == params_.size())
            params_ = stored;
    } else {
        params_.clear();
    }
    settings_->setEnabled(ok);
}

void CreateArchiveDialog::UpdateExistingChoice()
{
    const std::string name = output_->text().toStdString();
    const std::string extension = type_ >= 0 ? types_[static_cast<std::size_t>(type_)].extension : std::string();
    const bool exists = IsFile(name) || IsFile(name + extension);
    add_->setEnabled(exists);
    overwrite_->setEnabled(exists);
}

bool CreateArchiveDialog::Create()
{
    if (type_ < 0)
        return false;
    RegKey key;
    key.Open(HKEY_CURRENT_USER, key_.c_str());
    key.WriteDword("plugin", static_cast<DWORD>(type_));
    const ArchiveType& type = types_[static_cast<std::size_t>(type_)];
    std::string name = output_->text().toStdString();
    if (name.empty() || FileNamePart(name).rfind('.', 0) == 0 || IsFolder(name)) {
        QMessageBox::warning(this, Q(Text(14)), Q(Text(27)));
        return false;
    }
    if (name.find('/') == std::string::npos)
        name = QDir::currentPath().toStdString() + "/" + name;
    if (FileNamePart(name).find('.') == std::string::npos)
        name += type.extension;

    PackerRequest request;
    request.usePassword = usePassword_->isChecked();
    if (request.usePassword) {
        request.password = password_->text().toStdString();
        if (request.password.empty()) {
            QMessageBox::warning(this, Q(Text(14)), Q(Text(26)));
            password_->setFocus();
            return false;
        }
        if (IsWeakPassword(request.password) && key.ReadDword("no_warn", 0) == 0) {
            QMessageBox warning(QMessageBox::Warning, Q("密碼警告"),
                                Q("密碼太簡單：請使用八個以上的字元，並混合大小寫字母與數字。"),
                                QMessageBox::Ok | QMessageBox::Cancel, this);
            auto* again = new QCheckBox(Q("以後不顯示警告(&D)"), &warning);
            warning.setCheckBox(again);
            if (warning.exec() != QMessageBox::Ok)
                return false;
            if (again->isChecked())
                key.WriteDword("no_warn", 1);
        }
        for (;;) {
            std::string confirmed;
            if (!AskPassword(this, "確認密碼", "重新輸入密碼(&R):", &confirmed))
                return false;
            if (confirmed == request.password)
                break;
            if (QMessageBox::question(this, Q(Text(22)), Q(Text(21))) != QMessageBox::Yes)
                return false;
        }
    }
    request.selection = selection_;
    request.archivePath = name;
    request.plugIn = type.plugIn;
    request.formatCode = type.formatCode;
    request.params = params_;
    request.overwrite = overwrite_->isEnabled() && overwrite_->isChecked();
    request.includeHidden = hidden_->isChecked();
    request.includeSubfolders = subfolders_->isChecked();
    request.deleteSources = deleteSources_->isChecked();
    request.result = result_;
    setEnabled(false);
    RunWithProgress(this, std::move(request));
    setEnabled(true);
    return true;
}

} // namespace packer
