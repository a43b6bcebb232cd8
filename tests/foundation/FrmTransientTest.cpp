/*
 * Checks the start-up window: which picture it shows, which text stands under it and which
 * background it takes. Each case sets the inputs first, then calls Init, and then reads the
 * window's child labels. The edition comes from an explicit setter, from a system type source
 * shared by the whole class, or from the installation file that the base fixture writes. Both the
 * source and the fake uptime are process-wide, so the tests put them back afterwards.
 */
#include "InstallationFixture.h"

#include "foundation/uQvFrmTransient.h"
#include "platform/win/SystemClock.h"
#include "foundation/uQvResourceUtils.h"

#include <QLabel>

#include <stdexcept>

namespace {

class FrmTransientTest : public InstallationTest
{
protected:
    void TearDown() override
    {
        // The source is set on the class and not on a form, so it would carry over into the next
        // test if it were not cleared here.
        TQvFrmTransient::SetSystemTypeSource({});
        InstallationTest::TearDown();
    }
    static QStringList visiblePictures(const TQvFrmTransient &form)
    {
        QStringList names;
        for (const QLabel *l : form.findChildren<QLabel *>()) {
            // A child label counts as visible only while its window is shown, so this list stays
            // empty until Init has brought the form up.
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
    // Case and surrounding blanks do not matter: " KUVEL " with CL finds the Chilean picture. A
    // country without its own picture, such as UY or an empty one, gets the general "Iniciando"
    // picture, and an unknown edition shows none even with a known country.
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

TEST_F(FrmTransientTest, EmptyNameWaitsOnlyInTheMachinesFirstFiveMinutes)
{
    struct Case
    {
        const char *name;
        qint64 uptimeMs;
        const char *applicationName;
        const char *expected;
    };
    // The limit is 5 * 60 * 1000 = 300000 ms and is exclusive: 299999 still shows the waiting
    // text, 300000 leaves the label empty. A given name wins even at 1000 ms.
    const Case cases[] = {
        {"just started", 1000, "", "Aguarde un momento..."},
        {"last moment of the five minutes", 299999, "", "Aguarde un momento..."},
        {"five minutes", 300000, "", ""},
        {"running for days", 3LL * 24 * 3600 * 1000, "", ""},
        {"a name is always shown", 1000, "Generación COT", "Generación COT"},
    };
    for (const Case &c : cases) {
        // The lambda refers to the current row, so it is replaced on each pass and removed after
        // the loop.
        platform::win::SystemClock::setUptimeSource([&] { return c.uptimeMs; });
        TQvFrmTransient form;
        form.SetTipoSistema(QStringLiteral("DORVIKA"));
        form.SetApplicationName(QString::fromUtf8(c.applicationName));
        form.Init();
        EXPECT_EQ(form.lblNomAplic->text(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Iniciando ...")) << c.name;
    }
    platform::win::SystemClock::setUptimeSource({});
    // With the fake source gone, the clock has to answer by itself again.
    EXPECT_GT(platform::win::SystemClock::uptimeMs(), 0);
}

TEST_F(FrmTransientTest, EditionFromTheSystemTypeOrTheInstallation)
{
    struct Case {
        const char *name;
        std::function<QString()> source;
        QByteArray installation;
        const char *picture;
    };
    // A source that answers wins over the file's Edition=G. If it throws, the file's letter i
    // decides. With neither a source nor an edition line the picture is DORVIKA's, whereas an
    // unknown letter X shows none.
    const Case cases[] = {
        {"system type answers", [] { return QStringLiteral("zubra_mokel"); }, "Edition=G\r\n", "ImgIniciandoZM"},
        {"system type unreachable", []() -> QString { throw std::runtime_error("servicio detenido"); },
         "Edition=i\r\n", "ImgIniciandoVVBB"},
        {"no source, no edition letter", {}, "", "ImgIniciandoDORVIKA"},
        {"restaurant word", {}, "Edition=Kuvel\r\n", "ImgIniciandoKUVEL"},
        {"unknown letter", {}, "Edition=X\r\n", ""},
    };
    for (const Case &c : cases) {
        // The file and the source have to be in place before the form is built and initialised.
        writeInstallation(c.installation);
        TQvFrmTransient::SetSystemTypeSource(c.source);
        TQvFrmTransient form;
        form.Init();
        const QString expected = QString::fromLatin1(c.picture);
        EXPECT_EQ(visiblePictures(form), expected.isEmpty() ? QStringList() : QStringList{expected}) << c.name;
    }
}

} // namespace
