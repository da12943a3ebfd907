#include "imageview/OpenImageDialog.h"

#include "core/WindowUtils.h"
#include "imageview/ImageView.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <strings.h>

namespace {

constexpr char kUnknownFormat[] = "未知";
constexpr char kNotAvailable[] = "n/a";
constexpr char kSequenceExtension[] = ".qsx";
constexpr int kPreviewSize = 128;

// The (description, pattern) pairs of a filter text of NUL-ended texts.
std::vector<std::pair<std::string, std::string>> FilterPairs(const std::string& filter)
{
    std::vector<std::string> texts;
    for (std::size_t start = 0; start < filter.size();) {
        const std::size_t end = filter.find('\0', start);
        texts.push_back(filter.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
        pairs.emplace_back(texts[i], texts[i + 1]);
    return pairs;
}

// Qt's form of a filter: the description with its patterns, separated by blanks, in brackets.
QString QtFilter(const std::pair<std::string, std::string>& filter)
{
    QString patterns = QString::fromStdString(filter.second);
    patterns.replace(';', ' ');
    QString description = QString::fromStdString(filter.first);
    // A description that names its patterns already keeps only its text before them.
    const qsizetype bracket = description.lastIndexOf('(');
    if (bracket > 0 && description.endsWith(')'))
        description = description.left(bracket).trimmed();
    return description + " (" + patterns + ")";
}

QLabel* ValueLabel(QWidget* parent, int id, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    SetDlgCtrlID(label, id);
    return label;
}

} // namespace

OpenImageDialog::~OpenImageDialog() = default;

std::string& OpenImageDialog::LastFolder()
{
    static std::string folder;
    return folder;
}

std::vector<std::pair<std::string, std::string>> OpenImageDialog::BuildFilters(int* wanted)
{
    std::string combined;
    std::string perFormat;
    manager_.BuildDecoderFilter(module, &combined, 0);
    manager_.BuildDecoderFilter(module, &perFormat, 1);
    return ArrangeFilters(FilterPairs(combined), FilterPairs(perFormat), imageSequences, filterIndex, wanted);
}

std::vector<std::pair<std::string, std::string>>
OpenImageDialog::ArrangeFilters(const std::vector<std::pair<std::string, std::string>>& combined,
                                const std::vector<std::pair<std::string, std::string>>& perFormat,
                                bool imageSequences, int filterIndex, int* wanted)
{
    *wanted = filterIndex == 0 ? 2 : filterIndex == 1 ? 3 : 1;
    std::vector<std::pair<std::string, std::string>> filters{{kAllFilesFilter, "*.*"}};
    const bool withCombined = !combined.empty() && combined.front().second.size() <= kMaxCombinedPattern;
    if (withCombined)
        filters.push_back(combined.front());
    if (imageSequences)
        filters.emplace_back(kImageSequencesFilter, "*.QSX");
    else if (*wanted == 3)
        *wanted = 1;
    // Without the combined filter the sequences' filter moves up one place.
    if (!withCombined && *wanted > 1)
        --*wanted;
    filters.insert(filters.end(), perFormat.begin(), perFormat.end());
    return filters;
}

bool OpenImageDialog::AcceptsFile(const std::string& path)
{
    const std::string name(files::FileName(path));
    const std::size_t dot = name.rfind('.');
    const bool sequence = dot != std::string::npos && strcasecmp(name.c_str() + dot, kSequenceExtension) == 0;
    if (imageSequences && dot != std::string::npos && !sequence)
        return true;
    Image image(manager_, path.c_str());
    return image.CanOpen() != 0;
}

void OpenImageDialog::AcceptChosen(const QStringList& chosen)
{
    files.clear();
    couldNotOpen = false;
    for (const QString& name : chosen) {
        if (files.size() >= kMaxChosenFiles)
            break;
        const std::string path = QFileInfo(name).absoluteFilePath().toStdString();
        if (AcceptsFile(path))
            files.push_back(path);
        else
            couldNotOpen = true;
    }
    std::reverse(files.begin(), files.end());
}

QStringList OpenImageDialog::Run(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

int OpenImageDialog::DoModal()
{
    Free();
    couldNotOpen = false;
    std::string folder = !initialFile.empty() ? files::ParentPath(initialFile)
                         : !initialFolder.empty() ? initialFolder
                                                  : LastFolder();
    int wanted = 1;
    const auto filters = BuildFilters(&wanted);
    QStringList names;
    for (const auto& filter : filters)
        names << QtFilter(filter);

    QFileDialog dialog(WidgetFromHandle(owner), QString::fromUtf8(title.empty() ? kOpenImageTitle : title.c_str()),
                       QString::fromStdString(folder));
    dialog.setOptions(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(names);
    if (wanted >= 1 && wanted <= names.size())
        dialog.selectNameFilter(names[wanted - 1]);
    // A name the dialog cannot take is simply left out.
    if (!initialFile.empty() && files::FileName(initialFile).find('/') == std::string_view::npos)
        dialog.selectFile(QString::fromStdString(std::string(files::FileName(initialFile))));
    OpenImagePreview preview(manager_, dialog, *this);

    const QStringList chosen = Run(dialog);
    if (chosen.isEmpty())
        return 0;
    filterIndex = static_cast<int>(names.indexOf(dialog.selectedNameFilter()));
    WaitCursor wait;
    AcceptChosen(chosen);
    if (files.empty())
        return 0;
    LastFolder() = files::ParentPath(files.front());
    return 1;
}

// ---- The preview panel -------------------------------------------------------------------------

OpenImagePreview::OpenImagePreview(PlugInManager& manager, QFileDialog& dialog, OpenImageDialog& record)
    : QObject(&dialog), manager_(manager), record_(record)
{
    auto* panel = new QWidget(&dialog);
    SetDlgCtrlID(panel, IDD_OPEN_IMAGE_PANEL);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    const char* captions[] = {"格式", "寬度", "高度:", "# 色彩"};
    format_ = ValueLabel(panel, IDC_OPEN_PREVIEW_FORMAT, kUnknownFormat);
    width_ = ValueLabel(panel, IDC_OPEN_PREVIEW_WIDTH, kNotAvailable);
    height_ = ValueLabel(panel, IDC_OPEN_PREVIEW_HEIGHT, kNotAvailable);
    colors_ = ValueLabel(panel, IDC_OPEN_PREVIEW_COLORS, kNotAvailable);
    QLabel* values[] = {format_, width_, height_, colors_};
    for (int i = 0; i < 4; ++i) {
        layout->addWidget(new QLabel(QString::fromUtf8(captions[i]), panel), i, 0);
        layout->addWidget(values[i], i, 1);
    }
    show_ = new QCheckBox(QString::fromUtf8("顯示預覽(&P)"), panel);
    SetDlgCtrlID(show_, IDC_OPEN_PREVIEW_SHOW);
    show_->setChecked(record.showPreview != 0);
    layout->addWidget(show_, 4, 0, 1, 2);
    newWindow_ = new QCheckBox(QString::fromUtf8("在新視窗中開啟"), panel);
    SetDlgCtrlID(newWindow_, IDC_OPEN_NEW_WINDOW);
    newWindow_->setVisible(false);
    if (record.openInNewWindow & 1) {
        newWindow_->setVisible(true);
        record.openInNewWindow = 0;
    }
    layout->addWidget(newWindow_, 5, 0, 1, 2);
    frame_ = new QFrame(panel);
    SetDlgCtrlID(frame_, IDC_OPEN_PREVIEW_FRAME);
    frame_->setFrameShape(QFrame::Box);
    frame_->setFixedSize(kPreviewSize + 2, kPreviewSize + 2);
    layout->addWidget(frame_, 0, 2, 6, 1);
    view_ = std::make_unique<ImageView>(frame_);
    AddPanelBelowControls(dialog, panel);
    connect(show_, &QCheckBox::toggled, this, [this](bool on) {
        record_.showPreview = on ? 1 : 0;
        frame_->setVisible(on);
        LayOutPreview();
    });
    connect(newWindow_, &QCheckBox::toggled, this, [this](bool on) { record_.openInNewWindow = on ? 1 : 0; });
    connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString& path) { OnCurrentChanged(path); });
    frame_->setVisible(record.showPreview != 0);
}

OpenImagePreview::~OpenImagePreview()
{
    if (view_) {
        view_->StopLoading();
        view_->SetImage(nullptr, kSetImageNoRepaint, 0);
    }
}

void OpenImagePreview::OnCurrentChanged(const QString& path)
{
    const std::string name = path.toStdString();
    if (image_ && name == path_)
        return;
    view_->StopLoading();
    view_->SetImage(nullptr, kSetImageNoRepaint, 0);
    image_.reset();
    path_ = name;
    view_->GetImageWindow()->hide();
    if (QFileInfo(path).isFile()) {
        image_ = std::make_unique<Image>(manager_, name.c_str());
        image_->CanOpen();
    }
    if (image_ && image_->GetFormatCode() != 0) {
        format_->setText(QString::fromStdString(image_->GetFormatName()));
        width_->setText(QString::number(image_->GetPageWidth(0)));
        height_->setText(QString::number(image_->GetPageHeight(0)));
        colors_->setText(QString::fromStdString(image_->GetColorDescription()));
    } else {
        image_.reset();
        for (QLabel* label : {format_, width_, height_, colors_})
            label->clear();
    }
    LayOutPreview();
    view_->GetImageWindow()->setVisible(image_ && show_->isChecked());
}

void OpenImagePreview::LayOutPreview()
{
    view_->SetGamma(record_.previewGamma);
    view_->SetImage(nullptr, kSetImageNoRepaint, 0);
    if (!image_ || !show_->isChecked())
        return;
    view_->SetImage(image_.get(), 0, image_->GetCurrentPage());
    view_->GoToPage(0);
    view_->SetDisplaySize(kPreviewSize, kPreviewSize);
    view_->DecodeRows(0, true);
    view_->StartLoading(0, 0);
    view_->GetImageWindow()->setGeometry(1, 1, kPreviewSize, kPreviewSize);
}
