#include "photoeditor/acquire/EditorTwain.h"

#include "core/ProgramHelp.h"
#include "imaging/Convert.h"
#include "imaging/Dib.h"
#include "platform/settings/Registry.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QListWidget>
#include <QShortcut>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace twain;

namespace photoeditor {

namespace {

constexpr DWORD kChild = DWORD{WS_VISIBLE} | DWORD{WS_TABSTOP};
constexpr std::uint64_t kMaxSide = 65535;

const StringResource kStrings[] = {
    {IDS_PE_TWAIN_LOAD_FAILED, "載入 TWAIN 管理員時發生錯誤。"},
};

const DialogItemResource kImportItems[] = {
    {"Button", "TWAIN 來源", -1, 7, 7, 180, 110, DWORD{WS_VISIBLE} | DWORD{BS_GROUPBOX}},
    {"ListBox", "", IDC_PE_TWAIN_SOURCES, 14, 19, 166, 90, kChild | WS_BORDER},
    {"Button", "立即擷取", IDC_PE_TWAIN_ACQUIRE, 194, 7, 60, 14, kChild},
    {"Button", "確定", IDOK, 194, 85, 60, 14, kChild | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 194, 103, 60, 14, kChild},
};
const DialogResource kImport = {"TWAIN 匯入", 0, 0, 261, 124, DS_SETFONT, "MS Shell Dlg", 8, kImportItems,
                                std::size(kImportItems)};

} // namespace

HINSTANCE TwainDialogsInstance()
{
    static HINSTANCE instance = [] {
        HINSTANCE module = RegisterStringTable("QORPhotoEditor3", kStrings);
        RegisterDialog(module, IDD_PE_TWAIN_IMPORT, kImport);
        return module;
    }();
    return instance;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { TwainDialogsInstance(); });

namespace {

const std::vector<TW_UINT16> kMechanisms = {TWSX_NATIVE, TWSX_MEMORY};
const std::vector<TW_UINT16> kUnits = {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS};
const std::vector<TW_UINT16> kPixelTypes = {TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_CMYK, TWPT_PALETTE};
const std::vector<TW_UINT16> kBitDepths = {1, 2, 4, 8, 24, 48};
const std::vector<TW_UINT16> kPlanarChunky = {TWPC_CHUNKY, TWPC_PLANAR};

bool Allowed(const std::vector<TW_UINT16>& allowed, TW_UINT16 value)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

std::uint64_t PaddedRow(std::uint64_t bits, std::uint64_t width)
{
    return (bits * width + 31) / 32 * 4;
}

void FlipRows(std::vector<std::uint8_t>& rows, std::uint64_t stride)
{
    if (stride == 0 || rows.size() % stride != 0)
        return;
    const std::uint64_t count = rows.size() / stride;
    for (std::uint64_t k = 0; k < count / 2; ++k)
        std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(k * stride),
                         rows.begin() + static_cast<std::ptrdiff_t>((k + 1) * stride),
                         rows.begin() + static_cast<std::ptrdiff_t>((count - 1 - k) * stride));
}

// The strip fixes of one row: CMYK becomes blue, green, red (the row keeps its stride, the
// pixels packed at its start), planar RGB is made chunky; other types stay as they are.
void FixRow(const TW_IMAGEINFO& info, std::uint8_t* row, std::uint64_t width)
{
    if (info.PixelType == TWPT_CMYK && info.BitsPerPixel == 32) {
        static const CmykConverter converter;
        std::uint8_t bgr[3];
        for (std::uint64_t x = 0; x < width; ++x) {
            converter.ConvertRow(row + 4 * x, bgr, 1, false, false);
            std::memcpy(row + 3 * x, bgr, 3);
        }
    }
}

// Rows of width pixels at stride, fixed, then made bottom-up as a picture keeps them; 48-bit
// pixels widen to 64 bits. The new picture, or null.
Dib* MakePicture(const TW_IMAGEINFO& info, std::vector<std::uint8_t>& rows, std::uint64_t width, std::uint64_t height,
                 WORD bits, const std::vector<RGBQUAD>& colors, bool grey16, bool topDown)
{
    std::uint64_t stride = PaddedRow(bits, width);
    if (info.PixelType == TWPT_RGB && info.Planar && bits == 24) {
        // Three whole planes of width x height bytes become chunky rows.
        std::vector<std::uint8_t> chunky(rows.size());
        const std::uint64_t plane = width * height;
        if (rows.size() >= 3 * plane) {
            for (std::uint64_t y = 0; y < height; ++y)
                for (std::uint64_t x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        chunky[y * stride + 3 * x + c] = rows[c * plane + y * width + x];
            rows.swap(chunky);
        }
    }
    for (std::uint64_t y = 0; y < height; ++y)
        FixRow(info, rows.data() + y * stride, width);
    if (info.PixelType == TWPT_CMYK && bits == 32) {
        const std::uint64_t to = PaddedRow(24, width);
        std::vector<std::uint8_t> out(to * height);
        for (std::uint64_t y = 0; y < height; ++y)
            std::memcpy(out.data() + y * to, rows.data() + y * stride, 3 * width);
        rows.swap(out);
        bits = 24;
        stride = to;
    }
    if (topDown)
        FlipRows(rows, stride);
    if (bits == 48) {
        const std::uint64_t wide = PaddedRow(64, width);
        std::vector<std::uint8_t> widened(wide * height);
        for (std::uint64_t y = 0; y < height; ++y)
            for (std::uint64_t x = 0; x < width; ++x)
                std::memcpy(widened.data() + y * wide + 8 * x, rows.data() + y * stride + 6 * x, 6);
        rows.swap(widened);
        bits = 64;
    }
    return NewDib(static_cast<LONG>(width), static_cast<LONG>(height), bits, static_cast<DWORD>(colors.size()),
                  colors.empty() ? nullptr : colors.data(), rows.data(), grey16);
}

} // namespace

// ---- The import dialog ---------------------------------------------------------------------

CTwainImportDlg::CTwainImportDlg(QWidget* parent, std::vector<std::string> names, std::string storedName,
                                 bool acquireNow)
    : DialogBase(parent), names_(std::move(names)), storedName_(std::move(storedName)), acquireNow_(acquireNow)
{
    LoadTemplate(TwainDialogsInstance(), IDD_PE_TWAIN_IMPORT);
    if (auto* list = qobject_cast<QListWidget*>(Item(IDC_PE_TWAIN_SOURCES)))
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    QObject::connect(help, &QShortcut::activated, this, [] { OpenProgramHelp(kTwainHelpTopic); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(this, &QWidget::customContextMenuRequested, this, [] { OpenProgramHelp(kTwainHelpTopic); });
}

BOOL CTwainImportDlg::OnInitDialog()
{
    auto* list = qobject_cast<QListWidget*>(Item(IDC_PE_TWAIN_SOURCES));
    Item(IDC_PE_TWAIN_ACQUIRE)->setVisible(acquireNow_);
    for (const std::string& name : names_)
        list->addItem(QString::fromStdString(name));
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (!storedName_.empty() && names_[i] == storedName_)
            list->setCurrentRow(static_cast<int>(i));
    }
    EnableDlgItem(this, IDC_PE_TWAIN_ACQUIRE, Selected() >= 0);
    return TRUE;
}

int CTwainImportDlg::Selected() const
{
    auto* list = qobject_cast<QListWidget*>(const_cast<CTwainImportDlg*>(this)->Item(IDC_PE_TWAIN_SOURCES));
    const int row = list && !list->selectedItems().isEmpty() ? list->currentRow() : -1;
    return row >= 0 && static_cast<std::size_t>(row) < names_.size() ? row : -1;
}

void CTwainImportDlg::OnControlNotify(int id, WORD code)
{
    if (id == IDC_PE_TWAIN_SOURCES && code == LBN_SELCHANGE)
        EnableDlgItem(this, IDC_PE_TWAIN_ACQUIRE, Selected() >= 0);
}

void CTwainImportDlg::Choose(int result)
{
    // Without a chosen entry there is no source to take: the dialog stays as it is.
    const int row = Selected();
    if (row < 0)
        return;
    chosen_ = row;
    EndDialog(result);
}

void CTwainImportDlg::OnOK()
{
    Choose(IDOK);
}

bool CTwainImportDlg::OnCommand(UINT id)
{
    if (id == IDC_PE_TWAIN_ACQUIRE) {
        Choose(IDC_PE_TWAIN_ACQUIRE);
        return true;
    }
    return DialogBase::OnCommand(id);
}

// ---- The session ---------------------------------------------------------------------------

CTwainSession::CTwainSession(std::string settingsPath)
    : settingsPath_(std::move(settingsPath)), runDialog_([](CTwainImportDlg& dialog) { return dialog.DoModal(); })
{
}

CTwainSession::~CTwainSession()
{
    Close();
    for (Dib* picture : pictures_)
        DeleteDib(picture);
}

TW_UINT16 CTwainSession::Call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 argument, TW_UINT16 message,
                              void* data)
{
    return entry_ ? entry_(&app_, destination, group, argument, message, data) : TW_UINT16(TWRC_FAILURE);
}

TW_UINT16 CTwainSession::ToSource(TW_UINT32 group, TW_UINT16 argument, TW_UINT16 message, void* data)
{
    return sourceOpen_ ? Call(&source_, group, argument, message, data) : TW_UINT16(TWRC_FAILURE);
}

void CTwainSession::LoadOptions()
{
    options_.fill(0);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, settingsPath_.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return;
    std::array<std::uint8_t, kAcquireOptionsSize> stored{};
    DWORD size = static_cast<DWORD>(stored.size());
    DWORD type = 0;
    if (RegQueryValueEx(key, "AcquireOptions", &type, stored.data(), &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size == kAcquireOptionsSize)
        options_ = stored;
    RegCloseKey(key);
}

void CTwainSession::SaveOptions() const
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, settingsPath_.c_str(), KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key, "AcquireOptions", REG_BINARY, options_.data(), static_cast<DWORD>(options_.size()));
    RegCloseKey(key);
}

std::string CTwainSession::StoredSourceName() const
{
    const auto* text = reinterpret_cast<const char*>(options_.data());
    return std::string(text, strnlen(text, kStringBytes - 1));
}

int CTwainSession::Open(HWND parent, const std::string& productName, const std::string& versionText, UINT message)
{
    module_ = LoadSourceManager("TWAIN_32.DLL");
    if (!module_)
        return 0;
    LoadOptions();
    entry_ = FindEntry(module_, "DSM_Entry");
    if (!entry_) {
        Close();
        return 0;
    }
    parent_ = parent;
    message_ = message;
    app_ = TW_IDENTITY{};
    const std::size_t dot = versionText.find('.');
    app_.Version.MajorNum = static_cast<TW_UINT16>(std::atoi(versionText.c_str()));
    app_.Version.MinorNum = static_cast<TW_UINT16>(dot == std::string::npos ? 0 : std::atoi(versionText.c_str() + dot + 1));
    app_.Version.Language = 13;
    app_.Version.Country = 2;
    CopyIdentityText(app_.Version.Info, versionText);
    app_.ProtocolMajor = 1;
    app_.ProtocolMinor = 8;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyIdentityText(app_.Manufacturer, "Qor Systems, Ltd.");
    CopyIdentityText(app_.ProductFamily, "Imaging");
    CopyIdentityText(app_.ProductName, productName);
    if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent_) != TWRC_SUCCESS) {
        Close();
        return 0;
    }
    return 1;
}

void CTwainSession::ListSources()
{
    sources_.clear();
    TW_IDENTITY identity{};
    for (TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
         rc == TWRC_SUCCESS && sources_.size() < kMaxTwainSources;
         rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity)) {
        identity.ProductName[kStringBytes - 1] = 0;
        sources_.push_back(identity);
        identity = TW_IDENTITY{};
    }
}

int CTwainSession::SelectSource(int acquireNow)
{
    if (enabled_ || !IsOpen())
        return 0;
    ListSources();
    std::vector<std::string> names;
    for (const TW_IDENTITY& source : sources_)
        names.push_back(IdentityText(source.ProductName));
    CTwainImportDlg dialog(nullptr, names, StoredSourceName(), acquireNow != 0);
    const int result = runDialog_ ? runDialog_(dialog) : IDCANCEL;
    const int chosen = dialog.Chosen();
    if ((result == IDOK || result == IDC_PE_TWAIN_ACQUIRE) && chosen >= 0 &&
        static_cast<std::size_t>(chosen) < sources_.size()) {
        source_ = sources_[static_cast<std::size_t>(chosen)];
        options_.fill(0);
        std::memcpy(options_.data(), source_.ProductName, strnlen(source_.ProductName, kStringBytes - 1));
    }
    SaveOptions();
    if (result == IDC_PE_TWAIN_ACQUIRE && acquireNow)
        OpenSource();
    return result;
}

bool CTwainSession::OpenSource()
{
    if (enabled_ || !IsOpen())
        return false;
    CopyIdentityText(source_.ProductName, StoredSourceName());
    if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_) != TWRC_SUCCESS)
        return false;
    sourceOpen_ = true;
    Negotiate();
    TW_USERINTERFACE ui{1, 0, parent_};
    enabled_ = ToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
    if (!enabled_)
        CloseSource();
    return enabled_;
}

TW_UINT16 CTwainSession::Choose(TW_UINT16 cap, const std::vector<TW_UINT16>& allowed, TW_UINT16 preferred, bool* ok)
{
    *ok = false;
    TW_CAPABILITY query{cap, TWON_DONTCARE16, nullptr};
    TW_UINT16 chosen = preferred;
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &query);
    const std::size_t size = HandleSize(query.hContainer);
    if (rc == TWRC_SUCCESS && query.ConType == TWON_ENUMERATION && size >= sizeof(TW_ENUMERATION)) {
        const auto* e = static_cast<const TW_ENUMERATION*>(query.hContainer);
        const std::uint64_t fits = (size - sizeof(TW_ENUMERATION)) / 2;
        std::vector<TW_UINT16> kept;
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(e->NumItems, fits); ++i) {
            TW_UINT16 item = 0;
            std::memcpy(&item, static_cast<const char*>(query.hContainer) + sizeof(TW_ENUMERATION) + 2 * i, 2);
            if (Allowed(allowed, item))
                kept.push_back(item);
        }
        if (!kept.empty()) {
            const auto at = std::find(kept.begin(), kept.end(), preferred);
            const TW_UINT32 current = at == kept.end() ? 0 : static_cast<TW_UINT32>(at - kept.begin());
            TW_CAPABILITY set{cap, TWON_ENUMERATION, AllocHandle(sizeof(TW_ENUMERATION) + 2 * kept.size())};
            auto* out = static_cast<TW_ENUMERATION*>(set.hContainer);
            out->ItemType = e->ItemType;
            out->NumItems = static_cast<TW_UINT32>(kept.size());
            out->CurrentIndex = current;
            out->DefaultIndex = 0;
            std::memcpy(static_cast<char*>(set.hContainer) + sizeof(TW_ENUMERATION), kept.data(), 2 * kept.size());
            *ok = ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set) == TWRC_SUCCESS;
            FreeHandle(set.hContainer);
            chosen = kept[current];
        }
    } else if (rc == TWRC_SUCCESS && query.ConType == TWON_ONEVALUE && size >= sizeof(TW_ONEVALUE)) {
        const auto item = static_cast<TW_UINT16>(static_cast<const TW_ONEVALUE*>(query.hContainer)->Item);
        if (Allowed(allowed, item)) {
            chosen = item;
            *ok = true;
        }
    }
    FreeHandle(query.hContainer);
    return chosen;
}

void CTwainSession::Negotiate()
{
    TW_CAPABILITY count{CAP_XFERCOUNT, TWON_ONEVALUE, AllocHandle(sizeof(TW_ONEVALUE))};
    static_cast<TW_ONEVALUE*>(count.hContainer)->ItemType = TWTY_INT16;
    static_cast<TW_ONEVALUE*>(count.hContainer)->Item = 0xFFFFu;
    ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &count);
    FreeHandle(count.hContainer);
    bool ok = false;
    negotiated_.mechanism = Choose(ICAP_XFERMECH, kMechanisms, TWSX_NATIVE, &ok);
    if (!ok)
        negotiated_.mechanism = TWSX_NATIVE;
    negotiated_.units = Choose(ICAP_UNITS, kUnits, TWUN_PIXELS, &ok);
    negotiated_.pixelType = Choose(ICAP_PIXELTYPE, kPixelTypes, TWPT_RGB, &ok);
    negotiated_.bitDepth = Choose(ICAP_BITDEPTH, kBitDepths, 8, &ok);
    negotiated_.planar = Choose(ICAP_PLANARCHUNKY, kPlanarChunky, TWPC_CHUNKY, &ok);
}

bool CTwainSession::ProcessMessage(Message& message)
{
    if (!sourceOpen_)
        return false;
    TW_EVENT event{&message, MSG_NULL};
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (event.TWMessage == MSG_XFERREADY) {
        Transfer();
    } else if (event.TWMessage == MSG_CLOSEDSREQ) {
        CloseSource();
    }
    return rc != TWRC_NOTDSEVENT;
}

void CTwainSession::Transfer()
{
    TW_PENDINGXFERS pending{};
    do {
        TW_IMAGEINFO info{};
        if (ToSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
            ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
            return;
        }
        const bool grey16 = info.PixelType == TWPT_GRAY && info.BitsPerPixel == 16;
        Dib* picture = nullptr;
        if (grey16 || info.BitsPerPixel == 48) {
            picture = MemoryTransfer(info, grey16);
        } else {
            bool cancelled = false;
            picture = NativeTransfer(info, &cancelled);
            if (cancelled) {
                // A transfer that did not finish (the user cancelled it) brings no picture.
                ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
                return;
            }
        }
        if (ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) {
            DeleteDib(picture);
            return;
        }
        if (picture) {
            pictures_.push_back(picture);
            PostMessage(parent_, message_, 0, 0);
        }
    } while (pending.Count != 0);
}

Dib* CTwainSession::NativeTransfer(const TW_IMAGEINFO& info, bool* cancelled)
{
    TW_HANDLE handle = nullptr;
    if (ToSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle) != TWRC_XFERDONE || !handle) {
        FreeHandle(handle);
        *cancelled = true;
        return nullptr;
    }
    const std::uint64_t size = HandleSize(handle);
    BITMAPINFOHEADER header{};
    bool ok = size >= sizeof header;
    if (ok)
        std::memcpy(&header, handle, sizeof header);
    ok = ok && header.biSize >= sizeof header && header.biSize <= size && DibHeaderFits(header) &&
         header.biCompression == 0 && header.biWidth > 0 && std::uint64_t(header.biWidth) <= kMaxSide &&
         header.biHeight != 0 && std::uint64_t(std::llabs(header.biHeight)) <= kMaxSide;
    const std::uint64_t colors = ok && header.biBitCount <= 8 ? std::min<std::uint64_t>(GetDibColorCount(&header), 256) : 0;
    const std::uint64_t width = ok ? std::uint64_t(header.biWidth) : 0;
    const std::uint64_t height = ok ? std::uint64_t(std::llabs(header.biHeight)) : 0;
    const std::uint64_t stride = PaddedRow(header.biBitCount, width);
    const std::uint64_t bitsAt = header.biSize + 4 * colors;
    Dib* picture = nullptr;
    if (ok && bitsAt + stride * height <= size) {
        std::vector<RGBQUAD> table(colors);
        if (colors)
            std::memcpy(table.data(), static_cast<const char*>(handle) + header.biSize, 4 * colors);
        const auto* bits = static_cast<const std::uint8_t*>(handle) + bitsAt;
        std::vector<std::uint8_t> rows(bits, bits + stride * height);
        picture = MakePicture(info, rows, width, height, header.biBitCount, table, false, header.biHeight < 0);
    }
    FreeHandle(handle);
    return picture;
}

Dib* CTwainSession::MemoryTransfer(const TW_IMAGEINFO& info, bool grey16)
{
    if (info.ImageWidth <= 0 || std::uint64_t(info.ImageWidth) > kMaxSide || info.ImageLength <= 0 ||
        std::uint64_t(info.ImageLength) > kMaxSide || info.BitsPerPixel <= 0 || info.BitsPerPixel > 64)
        return nullptr;
    TW_SETUPMEMXFER setup{};
    if (ToSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
        return nullptr;
    const std::uint64_t bufferSize = setup.Preferred ? setup.Preferred : setup.MinBufSize;
    const auto width = std::uint64_t(info.ImageWidth);
    const auto height = std::uint64_t(info.ImageLength);
    const auto bits = std::uint64_t(info.BitsPerPixel);
    const std::uint64_t padded = PaddedRow(bits, width);
    const std::uint64_t plain = (bits * width + 7) / 8;
    if (bufferSize == 0 || bufferSize < plain || bufferSize > (1u << 30))
        return nullptr;
    // Each row the source sends (width x bits / 8 bytes) goes into a row padded to 4 bytes,
    // the stride the picture's rows have.
    std::vector<std::uint8_t> image(padded * height);
    std::uint64_t rowsSoFar = 0;
    for (;;) {
        TW_HANDLE block = AllocHandle(bufferSize);
        if (!block)
            return nullptr;
        TW_IMAGEMEMXFER xfer{};
        xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(bufferSize), block};
        const TW_UINT16 rc = ToSource(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        const std::uint64_t stride = xfer.BytesPerRow;
        const std::uint64_t rows = stride ? xfer.BytesWritten / stride : 0;
        const bool fits = (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) && stride >= plain &&
                          xfer.BytesWritten <= bufferSize && rowsSoFar + rows <= height &&
                          (rows > 0 || rc == TWRC_XFERDONE);
        if (fits) {
            const auto* in = static_cast<const std::uint8_t*>(block);
            for (std::uint64_t r = 0; r < rows; ++r)
                std::memcpy(image.data() + (rowsSoFar + r) * padded, in + r * stride, plain);
            rowsSoFar += rows;
        }
        FreeHandle(block);
        if (!fits)
            return nullptr;
        if (rc == TWRC_XFERDONE)
            break;
    }
    std::vector<RGBQUAD> colors;
    if (negotiated_.pixelType == TWPT_BW) {
        colors = {RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}};
    } else if ((negotiated_.pixelType == TWPT_GRAY || negotiated_.pixelType == TWPT_PALETTE) && bits <= 8) {
        for (int i = 0; i < 256; ++i)
            colors.push_back(RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0});
    }
    return MakePicture(info, image, width, height, static_cast<WORD>(bits), colors, grey16, true);
}

Dib* CTwainSession::TakePicture()
{
    if (pictures_.empty())
        return nullptr;
    Dib* picture = pictures_.front();
    pictures_.pop_front();
    return picture;
}

void CTwainSession::CloseSource()
{
    if (enabled_) {
        TW_USERINTERFACE ui{1, 0, parent_};
        ToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        enabled_ = false;
    }
    if (sourceOpen_) {
        Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
        sourceOpen_ = false;
    }
}

void CTwainSession::Close()
{
    CloseSource();
    if (entry_)
        Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent_);
    if (module_)
        FreeSourceManager(module_);
    module_ = nullptr;
    entry_ = nullptr;
}

} // namespace photoeditor
