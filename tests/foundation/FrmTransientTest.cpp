#include "InstallationFixture.h"

#include "foundation/uQvFrmTransient.h"
#include "foundation/uQvResourceUtils.h"

#include <QLabel>

#include <stdexcept>

namespace {

class FrmTransientTest : public InstallationTest
{
protected:
    void TearDown() override
    {
        TQvFrmTransient::SetSystemTypeSource({});
        InstallationTest::TearDown();
    }
    static QStringList visiblePictures(const TQvFrmTransient &form)
    {
        QStringList names;
        for (const QLabel *l : form.findChildren<QLabel *>()) {
            if (l->objectName().startsWith(QStringLiteral("Img")) && l->isVisible())
                names << l->objectName();
        }
        return names;
    }
};

TEST_F(FrmTransientTest, PictureByEditionAndCountry)
{
    struct Case {
        const char *tipoSistema;
        const char *country;
        const char *picture; // "" for none
    };
    const Case cases[] = {
        {"dorvika", "", "ImgIniciandoDORVIKA"},
        {"ZUBRA_MOKEL", "cl", "ImgPelnoZM"},
        {"VOLNAR_BIKETTE", "AR", "ImgMirvaVVBB"},
        {" KUVEL ", "CL", "ImgPelnoKUVEL"},
        {"kuvel", "UY", "ImgIniciandoKUVEL"},
        {"OTRA", "AR", ""},
    };
    for (const Case &c : cases) {
        TQvFrmTransient form;
        form.SetTipoSistema(QString::fromLatin1(c.tipoSistema));
        form.SetCountryCustomization(QString::fromLatin1(c.country));
        form.SetApplicationName(QStringLiteral("Generación de COT"));
        form.Init();
        const QString expected = QString::fromLatin1(c.picture);
        EXPECT_EQ(visiblePictures(form), expected.isEmpty() ? QStringList() : QStringList{expected}) << c.tipoSistema;
        EXPECT_EQ(form.lblNomAplic->text(), QStringLiteral("Generación de COT"));
        EXPECT_EQ(form.size(), QSize(360, 131));
        if (!expected.isEmpty()) {
            const auto *picture = form.findChild<QLabel *>(expected);
            EXPECT_EQ(form.palette().color(QPalette::Window), TPictureUtils::GetBackgroundColorFromPicture(picture))
                << c.tipoSistema;
        }
    }
}

TEST_F(FrmTransientTest, EmptyNameWaitsPolitely)
{
    TQvFrmTransient form;
    form.SetTipoSistema(QStringLiteral("DORVIKA"));
    form.Init();
    EXPECT_EQ(form.lblNomAplic->text(), QStringLiteral("Aguarde un momento..."));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Iniciando ..."));
}

TEST_F(FrmTransientTest, EditionFromTheSystemTypeOrTheInstallation)
{
    struct Case {
        const char *name;
        std::function<QString()> source;
        QByteArray installation;
        const char *picture;
    };
    const Case cases[] = {
        {"system type answers", [] { return QStringLiteral("zubra_mokel"); }, "Edition=G\r\n", "ImgIniciandoZM"},
        {"system type unreachable", []() -> QString { throw std::runtime_error("servicio detenido"); },
         "Edition=i\r\n", "ImgIniciandoVVBB"},
        {"no source, no edition letter", {}, "", "ImgIniciandoDORVIKA"},
        {"restaurant word", {}, "Edition=Kuvel\r\n", "ImgIniciandoKUVEL"},
        {"unknown letter", {}, "Edition=X\r\n", ""},
    };
    for (const Case &c : cases) {
        writeInstallation(c.installation);
        TQvFrmTransient::SetSystemTypeSource(c.source);
        TQvFrmTransient form;
        form.Init();
        const QString expected = QString::fromLatin1(c.picture);
        EXPECT_EQ(visiblePictures(form), expected.isEmpty() ? QStringList() : QStringList{expected}) << c.name;
    }
}

} // namespace
