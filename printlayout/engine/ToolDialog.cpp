// A tool's settings dialog: its place and size on the page, in the page's unit.
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

#include <array>

namespace {

ToolDialogRunner& Runner()
{
    static ToolDialogRunner runner;
    return runner;
}

// The unit the tool's page shows its sizes in; inches without a page.
int ShownUnit(const CPage* page)
{
    const int unit = page ? page->GetPageDim().GetUnitType() : engine::UNIT_INCH;
    return engine::IsValidUnitType(unit) ? unit : engine::UNIT_INCH;
}

QDoubleSpinBox* UnitBox(double real, int unit, const char* name, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(GetUnitDecimalPlaces(unit));
    box->setRange(0.0, 1.0e6);
    box->setSuffix(QStringLiteral(" ") + QString::fromLatin1(GetUnitShortName(unit)));
    box->setValue(real / GetUnitConversion(unit));
    return box;
}

} // namespace

void SetToolDialogRunner(ToolDialogRunner runner)
{
    Runner() = std::move(runner);
}

int CTool::ShowPropertiesDialog()
{
    const int unit = ShownUnit(page_);
    QDialog dialog(page_);
    dialog.setWindowTitle(QStringLiteral("物件大小"));
    auto* form = new QFormLayout(&dialog);
    const std::array<QDoubleSpinBox*, 4> boxes = {
        UnitBox(dim_.GetRealXPos(), unit, "left", &dialog), UnitBox(dim_.GetRealYPos(), unit, "top", &dialog),
        UnitBox(dim_.GetRealWidth(), unit, "width", &dialog), UnitBox(dim_.GetRealHeight(), unit, "height", &dialog)};
    form->addRow(QStringLiteral("左:"), boxes[0]);
    form->addRow(QStringLiteral("上:"), boxes[1]);
    form->addRow(QStringLiteral("寬:"), boxes[2]);
    form->addRow(QStringLiteral("高:"), boxes[3]);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("確定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    const int answer = Runner() ? Runner()(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return 0;
    const double scale = GetUnitConversion(unit);
    dim_ = CToolDim(boxes[0]->value() * scale, boxes[1]->value() * scale, boxes[2]->value() * scale,
                    boxes[3]->value() * scale, engine::UNIT_REAL);
    MoveInsidePage();
    if (page_)
        page_->PageHasChanged(1);
    return 1;
}
