#include "comparator/tests/ComparatorFixture.h"

#include "core/OptionsFeatures.h"
#include "core/ColorManager.h"
#include "writing/SaveAs.h"

#include <QFileDialog>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <lcms2.h>

namespace comparatortest {
namespace {

std::string WriteSrgbProfile(const std::string& path)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(srgb, bytes.data(), &size);
    cmsCloseProfile(srgb);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Names the copy in the Save As dialog and accepts it, once the dialog is up.
void SaveAsNamed(const std::string& name)
{
    QTimer::singleShot(0, [name] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return SaveAsNamed(name);
        dialog->selectFile(QString::fromStdString(name));
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST_F(ComparatorTest, SavedCopyCarriesTheViewsProfile)
{
    const std::string profile = WriteSrgbProfile(files_.file("view.icc"));
    {
        LockedSharedPtr<CColorMgtOptions> shared = options_->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> o(shared);
        o.Get()->enabled = 1;
        o.Get()->monitorProfile = profile;
    }
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const std::string source = files_.file("source.jpg");
    ASSERT_TRUE(picture.save(QString::fromStdString(source), "JPG"));
    CImageComparator& c = OpenPaths({source});
    ASSERT_TRUE(Enabled(ID_COMPARE_SAVE_AS));

    SaveAsNamed("copy.jpg");
    c.RouteCommand(ID_COMPARE_SAVE_AS);
    const std::string copy = files_.file("copy.jpg");
    ASSERT_TRUE(std::ifstream(copy).good()) << "saved beside the source";
    EXPECT_TRUE(boxes_.empty()) << "nothing to ask: the source stays";
    QProcess exiftool;
    exiftool.start("exiftool", {"-s3", "-icc_profile:ProfileDescription", QString::fromStdString(copy)});
    ASSERT_TRUE(exiftool.waitForFinished(30000));
    const QString description = QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed();
    char expected[260] = {};
    ASSERT_TRUE(CLumvexColorManager::GetProfileDescription(profile.c_str(), expected));
    EXPECT_EQ(description.toStdString(), expected);
}

} // namespace
} // namespace comparatortest
