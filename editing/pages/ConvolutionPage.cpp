#include "editing/pages/ConvolutionPage.h"

#include "editing/manager/CommandDocument.h"
#include "editing/pages/PageSupport.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace pagesupport;

namespace {

enum : UINT {
    IDS_USER_FILTER = 26764,
    IDS_PRESET_DEFAULT = 26765,
};

const StringResource kConvolutionStrings[] = {
    {IDS_USER_FILTER, "使用者自訂濾鏡參數"},
    {IDS_PRESET_DEFAULT, "預設"},
};

constexpr int kGrid = kConvolutionMaxSize;
constexpr DWORD kConvolutionChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr char kDefaultKernel[] = "Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0";

int CellId(int row, int column)
{
    return IDC_CONVOLUTION_FIRST_CELL + kGrid * row + column;
}

const std::vector<DialogItemResource>& Items()
{
    static const std::vector<DialogItemResource> items = [] {
        std::vector<DialogItemResource> list = {
            {"Button", "使用者自訂之參數矩陣", -1, 5, 36, 186, 132, DWORD{WS_VISIBLE} | BS_GROUPBOX},
        };
        for (int r = 0; r < kGrid; ++r)
            for (int c = 0; c < kGrid; ++c)
                list.push_back({"Edit", "0", CellId(r, c), short(14 + 25 * c), short(48 + 14 * r), 22, 12,
                                kConvolutionChild | DWORD{WS_BORDER}});
        const DialogItemResource rest[] = {
            {"Static", "係數(&F):", -1, 14, 150, 36, 10, WS_VISIBLE},
            {"Edit", "1", IDC_CONVOLUTION_DIVISOR, 52, 148, 30, 12, kConvolutionChild | DWORD{WS_BORDER}},
            {"Static", "偏移度(&B):", -1, 92, 150, 40, 10, WS_VISIBLE},
            {"Edit", "0", IDC_CONVOLUTION_BIAS, 134, 148, 30, 12, kConvolutionChild | DWORD{WS_BORDER}},
            {"Static", "這是一個", -1, 14, 174, 36, 10, WS_VISIBLE},
            {"Static", "", IDC_CONVOLUTION_SIZE, 52, 174, 30, 10, DWORD{WS_VISIBLE} | SS_CENTER},
            {"Static", "矩陣", -1, 84, 174, 20, 10, WS_VISIBLE},
            {"Button", "清除矩陣數值(&L)", IDC_CONVOLUTION_CLEAR, 110, 172, 80, 14, kConvolutionChild},
            {"ComboBox", "", IDC_CONVOLUTION_BUILT_IN, 7, 192, 150, 14, kConvolutionChild | CBS_DROPDOWNLIST},
        };
        list.insert(list.end(), std::begin(rest), std::end(rest));
        return list;
    }();
    return items;
}

HINSTANCE ConvolutionModule()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("LumvexEditingConvolution", kConvolutionStrings);
        static const DialogResource dialog = {
            "", 0, 0, 196, 212, DS_SETFONT, "MS Shell Dlg", 8, Items().data(), Items().size()};
        RegisterDialog(m, IDD_USER_CONVOLUTION, dialog);
        return m;
    }();
    return module;
}
[[maybe_unused]] const bool kConvolutionTemplatesListed = ListDialogTemplates([] { ConvolutionModule(); });

std::string ConvolutionText(UINT id)
{
    const char* text = FindResourceString(ConvolutionModule(), id);
    return text ? text : "";
}

std::string FilterDocument(const char* kernelText)
{
    CommandDocument document;
    document.CreateCommandDocument("UserDefinedConvolution");
    document.SetStringParameter("Filter", kernelText);
    std::string text;
    document.Write(text);
    return text;
}

int ConvolutionNumber(QWidget* page, int id)
{
    return std::atoi(GetDlgItemText(page, id).c_str());
}

} // namespace

CUserDefinedConvolutionDlg::CUserDefinedConvolutionDlg() : CTabFilterPage(IDD_USER_CONVOLUTION)
{
    Commands().On(IDC_CONVOLUTION_CLEAR, [this] {
        Clear();
        if (list_)
            list_->setCurrentIndex(-1);
        AskForPreview(GetHost());
    });
}

BOOL CUserDefinedConvolutionDlg::CreatePage(QWidget* parent)
{
    return CreateFromTemplate(ConvolutionModule(), parent);
}

BOOL CUserDefinedConvolutionDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    list_ = qobject_cast<QComboBox*>(Item(IDC_CONVOLUTION_BUILT_IN));
    for (std::size_t i = 0; i < builtIn_.size(); ++i) {
        GetConvolutionPreset(&builtIn_[i], kConvolutionListOrder[i]);
        if (list_)
            list_->addItem(QString::fromUtf8(builtIn_[i].name));
    }
    Clear();
    ReadGrid();
    if (list_)
        list_->setCurrentIndex(-1);
    AskForPreview(GetHost());
    return TRUE;
}

void CUserDefinedConvolutionDlg::OnControlNotify(int id, WORD code)
{
    if (code == CBN_SELCHANGE && id == IDC_CONVOLUTION_BUILT_IN) {
        ChooseBuiltIn(ListSelection());
        return;
    }
    if (code != EN_CHANGE)
        return;
    if (id == IDC_CONVOLUTION_DIVISOR) {
        current_.scale = ConvolutionNumber(this, id);
    } else if (id == IDC_CONVOLUTION_BIAS) {
        current_.offset = ConvolutionNumber(this, id);
    } else if (id >= CellId(0, 0) && id <= CellId(kGrid - 1, kGrid - 1)) {
        if (updating_)
            return;
        ReadGrid();
    } else {
        return;
    }
    AskForPreview(GetHost());
}

int CUserDefinedConvolutionDlg::ListSelection() const
{
    return list_ ? list_->currentIndex() : -1;
}

void CUserDefinedConvolutionDlg::ChooseBuiltIn(int position)
{
    if (position < 0 || position >= kConvolutionPresetCount)
        return;
    if (list_)
        list_->setCurrentIndex(position);
    Clear();
    GetConvolutionPreset(&current_, builtIn_[static_cast<std::size_t>(position)].index);
    WriteGrid();
    AskForPreview(GetHost());
}

void CUserDefinedConvolutionDlg::SetCell(int row, int column, int value)
{
    SetDlgItemText(this, CellId(row, column), std::to_string(value).c_str());
}

void CUserDefinedConvolutionDlg::ReadGrid()
{
    int cells[kGrid][kGrid];
    int reach = -1;
    const int centre = kGrid / 2;
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c) {
            cells[r][c] = ConvolutionNumber(this, CellId(r, c));
            if (cells[r][c] != 0)
                reach = std::max({reach, std::abs(r - centre), std::abs(c - centre)});
        }
    const int size = reach < 0 ? 0 : 2 * reach + 1;
    std::fill(std::begin(current_.kernel), std::end(current_.kernel), 0);
    const int first = (kGrid - size) / 2;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            current_.kernel[r * size + c] = cells[first + r][first + c];
    current_.size = size;
    current_.scale = ConvolutionNumber(this, IDC_CONVOLUTION_DIVISOR);
    current_.offset = ConvolutionNumber(this, IDC_CONVOLUTION_BIAS);
    const std::string label = std::to_string(size) + "x" + std::to_string(size);
    SetDlgItemText(this, IDC_CONVOLUTION_SIZE, label.c_str());
}

void CUserDefinedConvolutionDlg::WriteGrid()
{
    const ConvolutionPreset kernel = current_;
    updating_ = true;
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c)
            SetCell(r, c, 0);
    const int first = (kGrid - kernel.size) / 2;
    for (int r = 0; r < kernel.size; ++r)
        for (int c = 0; c < kernel.size; ++c)
            SetCell(first + r, first + c, kernel.kernel[r * kernel.size + c]);
    SetDlgItemText(this, IDC_CONVOLUTION_DIVISOR, std::to_string(kernel.scale).c_str());
    SetDlgItemText(this, IDC_CONVOLUTION_BIAS, std::to_string(kernel.offset).c_str());
    updating_ = false;
    ReadGrid();
    AskForPreview(GetHost());
}

void CUserDefinedConvolutionDlg::Clear()
{
    // The cells are read once at the end rather than after each of them.
    updating_ = true;
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c)
            SetCell(r, c, 0);
    updating_ = false;
    std::fill(std::begin(current_.kernel), std::end(current_.kernel), 0);
    SetDlgItemText(this, IDC_CONVOLUTION_DIVISOR, "1");
    SetDlgItemText(this, IDC_CONVOLUTION_BIAS, "0");
    ReadGrid();
    AskForPreview(GetHost());
}

BOOL CUserDefinedConvolutionDlg::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = 7;
    info->PreviewFlags = 7;
    CopyFilterName(info->Name, ConvolutionText(IDS_USER_FILTER));
    return TRUE;
}

int CUserDefinedConvolutionDlg::GetFilterName(char* buffer, int)
{
    return CopyFilterName(buffer, ConvolutionText(IDS_USER_FILTER));
}

BOOL CUserDefinedConvolutionDlg::RenderFilter(Dib* source, Dib** result, const RECT*, int, int, ProgressFn progress,
                                              void* progressContext, const RenderOptions*)
{
    if (!source || !source->header)
        return FALSE;
    const ConvolutionPreset kernel = current_;
    if (kernel.size == 0) {
        Dib* copy = new Dib;
        if (!copy->Assign(*source)) {
            DeleteDib(copy);
            return FALSE;
        }
        return TakeResult(copy, result);
    }
    return TakeResult(RenderThrough24(source,
                                      [&](const Dib* colour) {
                                          return ConvolveDib(colour, kernel.kernel, kernel.size, kernel.scale,
                                                             kernel.offset, progress, progressContext);
                                      }),
                      result);
}

void CUserDefinedConvolutionDlg::WriteSettingsDocument(std::string* out)
{
    ConvolutionPreset kernel = current_;
    // A kernel typed into an empty grid has no name; the text form's first field must hold
    // one, or the stored kernel would not read back.
    if (kernel.name[0] == 0)
        std::strncpy(kernel.name, ConvolutionText(IDS_USER_FILTER).c_str(), kConvolutionNameSize - 1);
    char text[kConvolutionTextSize] = {};
    FormatConvolutionPreset(text, sizeof text, kernel);
    *out = FilterDocument(text);
}

void CUserDefinedConvolutionDlg::SelectByName()
{
    if (!list_)
        return;
    int found = -1;
    for (std::size_t i = 0; i < builtIn_.size() && found < 0; ++i)
        if (std::strcmp(builtIn_[i].name, current_.name) == 0)
            found = static_cast<int>(i);
    list_->setCurrentIndex(found);
}

void CUserDefinedConvolutionDlg::LoadSettings(FilterSettings* settings)
{
    CommandDocument document;
    Parse(document, settings);
    char text[kConvolutionTextSize] = {};
    // A missing or refused kernel text leaves the kernel being edited as it is.
    if (document.GetStringParameter("Filter", text, sizeof text) && ParseConvolutionPreset(text, &current_)) {
        WriteGrid();
        SelectByName();
    }
    AskForPreview(GetHost());
}

void CUserDefinedConvolutionDlg::AddDefaultPresets(IDefaultConfigListSet* list)
{
    AddPresetDocument(list, ConvolutionText(IDS_PRESET_DEFAULT), FilterDocument(kDefaultKernel));
}

CUserDefinedDlg::CUserDefinedDlg(int pixelFormat) : CTabFilterSheet("UserDefined")
{
    if (convolution_.SupportsPixelFormat(pixelFormat))
        AddPage(&convolution_);
}
