#pragma once
// OpenImageDialog: the program's file-open dialog for pictures. A non-native file dialog whose
// filters come from the decoder plug-ins (all files, every picture format in one pattern, the
// image sequences ".qsx" when asked, then one filter per format), with a panel below the file
// list that previews the selected picture in an image view beside its format, width, height
// and colours. It returns the full paths of the chosen files that open through a decoder, the
// last chosen first.
//
// Threads: user-interface thread; the preview decodes on its view's decode thread.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Image;
class ImageView;
class PlugInManager;
class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;

enum : int {
    IDD_OPEN_IMAGE_PANEL = 3218,
    IDC_OPEN_PREVIEW_SHOW = 3212,
    IDC_OPEN_PREVIEW_WIDTH = 3213,
    IDC_OPEN_PREVIEW_FRAME = 3214,
    IDC_OPEN_PREVIEW_HEIGHT = 3215,
    IDC_OPEN_PREVIEW_COLORS = 3216,
    IDC_OPEN_PREVIEW_FORMAT = 3217,
    IDC_OPEN_NEW_WINDOW = 3219,
};

inline constexpr char kOpenImageTitle[] = "開啟圖像";
inline constexpr char kAllFilesFilter[] = "所有檔案 (*.*)";
inline constexpr char kImageSequencesFilter[] = "圖組順序(*.QSX)";
// The longest pattern of the combined filter; a longer one is left out.
inline constexpr std::size_t kMaxCombinedPattern = 330;
// The most files one choice returns.
inline constexpr std::size_t kMaxChosenFiles = 10000;

class OpenImageDialog {
public:
    explicit OpenImageDialog(PlugInManager& manager) : manager_(manager) {}
    virtual ~OpenImageDialog();

    HINSTANCE module = nullptr;
    HWND owner = nullptr;
    int openInNewWindow = 0; // in: bit 0 shows the box; out: its state
    bool multiSelect = false;
    bool imageSequences = false;
    int showPreview = 0;
    int previewOption = 0;
    int filterIndex = 0; // in: 0 the combined filter, 1 the sequences, else all files; out: chosen - 1
    double previewGamma = 1.0;
    std::string title;   // empty: "開啟圖像"
    std::string initialFolder;
    std::string initialFile;
    std::vector<std::string> files;
    bool couldNotOpen = false;

    // 1 when at least one file was chosen and accepted.
    int DoModal();
    void Free() { files.clear(); }

    // The filters as (description, pattern) pairs, and the 1-based number of the one that
    // opens first.
    std::vector<std::pair<std::string, std::string>> BuildFilters(int* wanted);
    // The filters from the decoders' combined filter and their per-format ones: all files, the
    // combined one unless its pattern is longer than kMaxCombinedPattern, the sequences, then
    // the per-format ones; *wanted as BuildFilters answers it.
    static std::vector<std::pair<std::string, std::string>>
    ArrangeFilters(const std::vector<std::pair<std::string, std::string>>& combined,
                   const std::vector<std::pair<std::string, std::string>>& perFormat, bool imageSequences,
                   int filterIndex, int* wanted);
    // Tests and accepts the chosen paths (in the dialog's order) into files, the last first.
    void AcceptChosen(const QStringList& chosen);
    // Whether the file may be returned: with image sequences every file but a ".qsx" one without
    // a look; otherwise when a decoder opens it.
    bool AcceptsFile(const std::string& path);
    // The folder of the last chosen file, used when no initial folder is given.
    static std::string& LastFolder();

protected:
    // Runs the dialog; the chosen paths, empty when cancelled.
    virtual QStringList Run(QFileDialog& dialog);

private:
    PlugInManager& manager_;
};

// The preview panel of the dialog (template 3218): it follows the dialog's current file.
class OpenImagePreview : public QObject {
public:
    OpenImagePreview(PlugInManager& manager, QFileDialog& dialog, OpenImageDialog& record);
    ~OpenImagePreview() override;
    // Shows the picture of path (its format, size and colours), or nothing when it is none.
    void OnCurrentChanged(const QString& path);
    void LayOutPreview();
    Image* GetPreviewImage() const { return image_.get(); }

private:
    PlugInManager& manager_;
    OpenImageDialog& record_;
    QCheckBox* show_ = nullptr;
    QCheckBox* newWindow_ = nullptr;
    QLabel* format_ = nullptr;
    QLabel* width_ = nullptr;
    QLabel* height_ = nullptr;
    QLabel* colors_ = nullptr;
    QFrame* frame_ = nullptr;
    std::unique_ptr<ImageView> view_;
    std::unique_ptr<Image> image_;
    std::string path_;
};
