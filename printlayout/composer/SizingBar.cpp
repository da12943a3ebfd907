#include "printlayout/composer/SizingBar.h"

#include "printlayout/composer/ComposerSettings.h"

#include <QDataStream>
#include <QIODevice>
#include <QMainWindow>
#include <QtEndian>

#include <algorithm>
#include <cstring>

CSizingControlBar::CSizingControlBar(const QString& title, QMainWindow* parent, std::vector<CSizingControlBar*>* bars,
                                     QSize defaultSize, unsigned id)
    : QDockWidget(title, parent), bars_(bars), id_(id), horizontal_(defaultSize), vertical_(defaultSize),
      floating_(defaultSize)
{
    setObjectName(QStringLiteral("ControlBar-%1").arg(id));
    setMinimumSize(kMinWidth, kMinHeight);
    if (bars_)
        bars_->push_back(this);
}

CSizingControlBar::~CSizingControlBar()
{
    if (bars_)
        bars_->erase(std::remove(bars_->begin(), bars_->end(), this), bars_->end());
}

void CSizingControlBar::CaptureSize()
{
    QMainWindow* frame = qobject_cast<QMainWindow*>(parentWidget());
    if (isFloating() || !frame) {
        floating_ = size();
        return;
    }
    const Qt::DockWidgetArea area = frame->dockWidgetArea(this);
    if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea)
        horizontal_ = size();
    else
        vertical_ = size();
}

bool CSizingControlBar::LoadSizes(const std::string& key, const std::string& prefix)
{
    std::vector<unsigned char> bytes;
    const std::string name = prefix + "-" + std::to_string(id_);
    if (!ReadRegistryBytes(HKEY_CURRENT_USER, key.c_str(), name.c_str(), &bytes) || bytes.size() > 24)
        return false;
    std::int32_t numbers[6] = {horizontal_.width(), horizontal_.height(), vertical_.width(),
                               vertical_.height(),  floating_.width(),    floating_.height()};
    // A shorter value replaces only the numbers it holds.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        numbers[i / 4] = qFromLittleEndian<std::int32_t>(bytes.data() + i);
    horizontal_ = QSize(numbers[0], numbers[1]);
    vertical_ = QSize(numbers[2], numbers[3]);
    floating_ = QSize(numbers[4], numbers[5]);
    return true;
}

bool CSizingControlBar::SaveSizes(const std::string& key, const std::string& prefix) const
{
    const std::int32_t numbers[6] = {horizontal_.width(), horizontal_.height(), vertical_.width(),
                                     vertical_.height(),  floating_.width(),    floating_.height()};
    unsigned char bytes[24];
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<std::int32_t>(numbers[i], bytes + 4 * i);
    const std::string name = prefix + "-" + std::to_string(id_);
    return WriteRegistryBytes(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_BINARY, bytes, sizeof bytes);
}

void LoadAllBarSizes(const std::vector<CSizingControlBar*>& bars, const std::string& key, const std::string& prefix)
{
    for (CSizingControlBar* bar : bars)
        bar->LoadSizes(key, prefix);
}

void SaveAllBarSizes(const std::vector<CSizingControlBar*>& bars, const std::string& key, const std::string& prefix)
{
    for (CSizingControlBar* bar : bars) {
        bar->CaptureSize();
        bar->SaveSizes(key, prefix);
    }
}

namespace {

std::vector<QString> DockNames(const QMainWindow& frame)
{
    std::vector<QString> names;
    for (QDockWidget* dock : frame.findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        names.push_back(dock->objectName());
    return names;
}

bool ReadLayout(const std::string& key, const std::string& name, QStringList* names, QByteArray* state)
{
    std::vector<unsigned char> bytes;
    if (!ReadRegistryBytes(HKEY_CURRENT_USER, key.c_str(), name.c_str(), &bytes))
        return false;
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    in >> *names >> *state;
    return in.status() == QDataStream::Ok;
}

} // namespace

bool SaveBarState(const QMainWindow& frame, const std::string& key, const std::string& name)
{
    QStringList names;
    for (const QString& dock : DockNames(frame))
        names << dock;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << names << frame.saveState();
    return WriteRegistryBytes(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_BINARY, data.constData(),
                              static_cast<std::size_t>(data.size()));
}

bool CheckBarState(const QMainWindow& frame, const std::string& key, const std::string& name)
{
    QStringList names;
    QByteArray state;
    if (!ReadLayout(key, name, &names, &state))
        return false;
    const std::vector<QString> present = DockNames(frame);
    for (const QString& wanted : names)
        if (std::find(present.begin(), present.end(), wanted) == present.end())
            return false;
    return true;
}

bool LoadBarState(QMainWindow& frame, const std::string& key, const std::string& name)
{
    QStringList names;
    QByteArray state;
    return ReadLayout(key, name, &names, &state) && frame.restoreState(state);
}

void ApplyBarSizes(QMainWindow& frame, const std::vector<CSizingControlBar*>& bars)
{
    QList<QDockWidget*> vertical, horizontal;
    QList<int> widths, heights;
    for (CSizingControlBar* bar : bars) {
        if (bar->isFloating()) {
            bar->resize(bar->FloatingSize());
            continue;
        }
        const Qt::DockWidgetArea area = frame.dockWidgetArea(bar);
        if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
            vertical << bar;
            widths << bar->VerticalSize().width();
        } else if (area != Qt::NoDockWidgetArea) {
            horizontal << bar;
            heights << bar->HorizontalSize().height();
        }
    }
    if (!vertical.isEmpty())
        frame.resizeDocks(vertical, widths, Qt::Horizontal);
    if (!horizontal.isEmpty())
        frame.resizeDocks(horizontal, heights, Qt::Vertical);
}
