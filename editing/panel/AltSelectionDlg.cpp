#include "editing/panel/AltSelectionDlg.h"

#include "editing/panel/PanelResources.h"
#include "platform/ui/Application.h"

#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

struct ElementRow {
    const char* id;
    UINT name;
    UINT description;
};

// In the order in which the whole page is refreshed.
const ElementRow kElements[] = {
    {"EXPOSURE", 26620, 26610},  {"REDEYE", 26621, 26611},     {"NOISE", 26622, 26612},
    {"CROP", 26623, 26613},      {"EFFECTS", 26624, 26614},    {"COLOR", 26625, 26615},
    {"SHARPNESS", 26626, 26616}, {"RESIZE", 26627, 26617},     {"ROTATE", 26628, 26618},
    {"BUBBLETEXT", 26651, 26619}, {"photowizard", 26708, 26619},
};

constexpr char kWizard[] = "photowizard";
constexpr char kNameSpan[] = "FILTER_NAME";
constexpr char kDescriptionSpan[] = "FILTER_DESCRIPTION";
constexpr unsigned kAvailable = 0x000000;
constexpr unsigned kUnavailable = 0x808080;
constexpr unsigned kHot = 0xFF0000;

// The bundled page (resource 26206). Its English texts are placeholders replaced at run time;
// it links "selection_style.css", which is not shipped, so it carries what it needs inline.
const char kPage[] = R"(<html><head><link rel="stylesheet" href="selection_style.css"></head>
<body id="CSelectionDlg" style="background-color: buttonface" oncontextmenu="return false">
<table width="100%" cellpadding="4"><tr><td><span class="filter" id="photowizard">Photo wizard</span></td></tr></table>
<table width="100%" cellpadding="4">
<tr><td><span class="filter" id="EXPOSURE">Exposure</span></td><td><span class="filter" id="COLOR">Color</span></td></tr>
<tr><td><span class="filter" id="REDEYE">Red eye</span></td><td><span class="filter" id="SHARPNESS">Sharpness</span></td></tr>
<tr><td><span class="filter" id="NOISE">Noise</span></td><td><span class="filter" id="RESIZE">Resize</span></td></tr>
<tr><td><span class="filter" id="CROP">Crop</span></td><td><span class="filter" id="ROTATE">Rotate</span></td></tr>
<tr><td><span class="filter" id="EFFECTS">Effects</span></td><td><span class="filter" id="BUBBLETEXT">Text</span></td></tr>
</table>
<p><span class="panel_title" id="FILTER_NAME" style="color: buttonface">Name</span></p>
<p><span class="panel_help" id="FILTER_DESCRIPTION" style="color: buttonface">Description</span></p>
</body></html>)";

QString Escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

QString HtmlColour(unsigned colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

} // namespace

CAltSelectionDlg::CAltSelectionDlg(QWidget* parent) : DialogBase(parent)
{
    setObjectName(QStringLiteral("CAltSelectionDlg"));
}

BOOL CAltSelectionDlg::Create(QWidget* parent)
{
    if (parent)
        setParent(parent, Qt::Widget);
    EditPanelInstance();
    resize(kWidthUnits * 6 / 4, kHeightUnits * 13 / 8);
    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    browser_->setAcceptDrops(false);
    browser_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    connect(browser_, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
            [this](const QUrl& url) { OnHighlighted(url); });
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OnClicked(url); });
    // Document complete: every element takes its name, then the title.
    for (const ElementRow& row : kElements)
        elements_[row.id].text = PanelString(row.name);
    elements_[kNameSpan];
    elements_[kDescriptionSpan];
    Render();
    SetTitle();
    return TRUE;
}

void CAltSelectionDlg::SetPixelFormat(int code, BOOL refresh)
{
    pixelFormat_ = code;
    if (refresh)
        RefreshAll();
}

void CAltSelectionDlg::SetTitle()
{
    QWidget* pane = manager_ ? manager_->GetPanelPane() : nullptr;
    if (pane)
        pane->setWindowTitle(QString::fromStdString(PanelString(IDS_PANEL_TITLE) + " : " + PanelString(IDS_MAIN_MENU)));
}

bool CAltSelectionDlg::IsAvailable(const std::string& id) const
{
    if (id == kWizard)
        return pixelFormat_ == 40;
    return manager_ && manager_->CategorySupportsPixelFormat(id.c_str(), pixelFormat_);
}

bool CAltSelectionDlg::ShowFilterInfo(const std::string& id, UINT nameId, UINT descriptionId)
{
    elements_[kNameSpan].text = PanelString(nameId);
    const bool available = IsAvailable(id);
    elements_[kDescriptionSpan].text = PanelString(available ? descriptionId : IDS_COLOUR_DEPTH_NOTICE);
    elements_[id].colour = available ? kAvailable : kUnavailable;
    return available;
}

void CAltSelectionDlg::OnFilterHover(const std::string& id)
{
    bool available = true;
    for (const ElementRow& row : kElements)
        if (id == row.id)
            available = ShowFilterInfo(id, row.name, row.description);
    Element& element = elements_[id];
    element.hand = available;
    element.colour = available ? kHot : kUnavailable;
    Render();
}

void CAltSelectionDlg::RefreshAll()
{
    for (const ElementRow& row : kElements) {
        ShowFilterInfo(row.id, row.name, row.description);
        elements_[row.id].hand = false;
    }
    Render();
}

void CAltSelectionDlg::OnFilterClick(const std::string& id)
{
    if (id == kWizard) {
        Application* app = Application::Instance();
        if (pixelFormat_ == 40 && app && app->MainWindow())
            SendMessage(WindowHandle(app->MainWindow()), WM_COMMAND, kPhotoCorrectionWizardCommand, 0);
        return;
    }
    if (manager_ && manager_->CategorySupportsPixelFormat(id.c_str(), pixelFormat_))
        manager_->OpenFilter(id.c_str(), -1);
}

void CAltSelectionDlg::OnHighlighted(const QUrl& url)
{
    const std::string id = url.fragment().toStdString();
    if (id.empty()) {
        hovered_.clear();
        RefreshAll();
        return;
    }
    if (id == hovered_)
        return;
    hovered_ = id;
    OnFilterHover(id);
    browser_->viewport()->setCursor(ElementShowsHand(id) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CAltSelectionDlg::OnClicked(const QUrl& url)
{
    OnFilterClick(url.fragment().toStdString());
}

// ---- The page ----------------------------------------------------------------------------------

QString CAltSelectionDlg::PageHtml() const
{
    QString html = QString::fromUtf8(kPage);
    static const QRegularExpression filterSpan(QStringLiteral(R"re(<span class="filter" id="(\w+)">[^<]*</span>)re"));
    static const QRegularExpression panelSpan(
        QStringLiteral(R"re(<span class="(panel_\w+)" id="(\w+)" style="[^"]*">[^<]*</span>)re"));
    QString out;
    qsizetype at = 0;
    for (auto it = filterSpan.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::string id = m.captured(1).toStdString();
        const Element& e = elements_.count(id) ? elements_.at(id) : Element{};
        out += html.mid(at, m.capturedStart() - at);
        out += QStringLiteral(R"re(<a class="filter" id="%1" name="%1" href="#%1" style="color: %2; text-decoration: none">%3</a>)re")
                   .arg(m.captured(1), HtmlColour(e.colour), Escaped(e.text));
        at = m.capturedEnd();
    }
    out += html.mid(at);
    // The panel's texts are written in the panel's text colour: black on the button face.
    QString result;
    at = 0;
    for (auto it = panelSpan.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const std::string id = m.captured(2).toStdString();
        result += out.mid(at, m.capturedStart() - at);
        result += QStringLiteral(R"re(<span class="%1" id="%2">%3</span>)re")
                      .arg(m.captured(1), m.captured(2), Escaped(elements_.count(id) ? elements_.at(id).text : ""));
        at = m.capturedEnd();
    }
    result += out.mid(at);
    result.replace(QStringLiteral("background-color: buttonface"),
                   QStringLiteral("background-color: ") + palette().color(QPalette::Button).name());
    return result;
}

void CAltSelectionDlg::Render()
{
    if (!browser_)
        return;
    const QString html = PageHtml();
    if (html == shownHtml_)
        return;
    shownHtml_ = html;
    browser_->setHtml(html);
}

std::string CAltSelectionDlg::ElementText(const std::string& id) const
{
    const auto found = elements_.find(id);
    return found == elements_.end() ? std::string() : found->second.text;
}

unsigned CAltSelectionDlg::ElementColour(const std::string& id) const
{
    const auto found = elements_.find(id);
    return found == elements_.end() ? 0 : found->second.colour;
}

bool CAltSelectionDlg::ElementShowsHand(const std::string& id) const
{
    const auto found = elements_.find(id);
    return found != elements_.end() && found->second.hand;
}
