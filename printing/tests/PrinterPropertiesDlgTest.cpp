// The printer properties dialog's paper list: one entry per medium the printer offers, each
// named so that two of one size, with margins and borderless, stand apart.

#include "printing/PrinterPropertiesDlg.h"

#include "platform/print/Printers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace printer_properties_dlg_test {

namespace {

TEST(PrinterPropertiesPapers, ASizeWithMarginsAndItsBorderlessTwinAreNamedApart)
{
    uitest::TestApplication();
    PrinterCapabilities offered;
    offered.media = {{"iso_a4_210x297mm", "A4", false},
                     {"iso_a4_210x297mm.Borderless", "A4 (無邊界)", true},
                     {"na_letter_8.5x11in", "US Letter", false},
                     {"na_letter_8.5x11in.Borderless", "US Letter (無邊界)", true}};
    DEVMODE settings{};
    CPrinterPropertiesDlg dialog(nullptr, "Office", offered, settings);
    auto* papers = qobject_cast<QComboBox*>(GetDlgItem(&dialog, IDC_PROPERTY_PAPER));
    ASSERT_NE(papers, nullptr);
    std::set<std::string> names;
    for (int i = 0; i < papers->count(); ++i)
        names.insert(papers->itemText(i).toStdString());
    EXPECT_EQ(papers->count(), 4);
    EXPECT_EQ(names.size(), 4u) << "every entry has a name of its own";
}

} // namespace

} // namespace printer_properties_dlg_test
