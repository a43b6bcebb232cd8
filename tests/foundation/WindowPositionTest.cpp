/*
 * Checks that TAdministraVentanas restores a window's place from what an earlier window saved.
 * Each test opens a form through open(), moves it, saves it through close(), and then reads the
 * ini file or opens a second form to see the result. Nothing but the file links the two forms,
 * since both helpers use a fresh manager. The file is chosen by company and window class, and the
 * section inside it by the section id, with MAIN used when none is given.
 */
#include "InstallationFixture.h"

#include "foundation/uAdministraVentanas.h"
#include "platform/text/IniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <memory>

// Q_OBJECT gives the class its own meta-object name, TfrmArticulos, which is also the folder name
// that formIni looks in. Without the macro the meta-object would report QWidget.
class TfrmArticulos : public QWidget
{
    Q_OBJECT
};

class TfrmTablero : public QWidget
{
    Q_OBJECT
};

namespace {

class WindowPositionTest : public InstallationTest
{
protected:
    void SetUp() override
    {
        InstallationTest::SetUp();
        // The list mixes a leading space and a lower-case initial into tfrmTablero on purpose:
        // TfrmTablero must still be found in it. TfrmArticulos is left out, so it stands for the
        // unlisted classes.
        writeInstallation("MaximizedForms=TfrmVentas; tfrmTablero;TfrmOtra\r\n");
    }

    // Opens a window the way the ancestor windows do.
    template <class Form>
    std::unique_ptr<Form> open(const QString &company, const QString &section = QString(),
                               TPosition position = poDesigned)
    {
        // The form starts at (0, 0) with size 200 x 100, so a test can tell an untouched window
        // from a centred or restored one. Sender, company and section must be set before
        // SetWindowState, which takes no arguments and works from them.
        auto form = std::make_unique<Form>();
        form->setProperty("Position", static_cast<int>(position));
        form->setGeometry(0, 0, 200, 100);
        TAdministraVentanas admin;
        admin.SetSender(form.get());
        admin.SetInitialID(company);
        admin.SetSectionId(section);
        admin.SetWindowState();
        return form;
    }
    void close(QWidget *form, const QString &company, const QString &section = QString())
    {
        TAdministraVentanas admin;
        admin.SetSender(form);
        admin.SetInitialID(company);
        admin.SetSectionId(section);
        admin.SavePosition();
    }
    platform::text::IniFile formIni(const QString &company, const char *cls)
    {
        // For company 1 and TfrmArticulos the path ends in "1/TfrmArticulos/Form.ini". The company
        // is appended directly to HKLMPath().
        return platform::text::IniFile(RadUtils()->HKLMPath() + company + QLatin1Char('/') +
                                       QString::fromLatin1(cls) + QStringLiteral("/Form.ini"));
    }
    // Uses the full screen geometry with integer division: on an 800 x 600 screen a 200 x 100
    // window belongs at (300, 250).
    QPoint centredFor(const QSize &size)
    {
        const QRect s = QGuiApplication::primaryScreen()->geometry();
        return QPoint((s.width() - size.width()) / 2, (s.height() - size.height()) / 2);
    }
};

TEST_F(WindowPositionTest, FirstOpeningMaximizesListedClassesAndCentresTheRest)
{
    auto listed = open<TfrmTablero>(QStringLiteral("1"));
    EXPECT_TRUE(listed->windowState() & Qt::WindowMaximized);

    auto other = open<TfrmArticulos>(QStringLiteral("1"));
    EXPECT_FALSE(other->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(other->pos(), centredFor(other->size()));

    auto screenCentred = open<TfrmArticulos>(QStringLiteral("1"), QString(), poScreenCenter);
    // With poScreenCenter the manager leaves the position alone, so the form keeps the (0, 0) it
    // was given.
    EXPECT_EQ(screenCentred->pos(), QPoint(0, 0));
}

TEST_F(WindowPositionTest, NormalBoundsRoundTripPerCompanyAndSection)
{
    auto a = open<TfrmArticulos>(QStringLiteral("1"));
    a->setGeometry(30, 40, 320, 210);
    close(a.get(), QStringLiteral("1"));
    // Same class and company but another section: both positions share one file and must not
    // overwrite each other.
    auto b = open<TfrmArticulos>(QStringLiteral("1"), QStringLiteral("Consulta"));
    b->setGeometry(50, 60, 250, 150);
    close(b.get(), QStringLiteral("1"), QStringLiteral("Consulta"));

    const auto ini = formIni(QStringLiteral("1"), "TfrmArticulos");
    EXPECT_EQ(ini.readInteger(QStringLiteral("MAIN"), QStringLiteral("Left"), -1), 30);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Consulta"), QStringLiteral("Width"), -1), 250);

    EXPECT_EQ(open<TfrmArticulos>(QStringLiteral("1"))->geometry(), QRect(30, 40, 320, 210));
    EXPECT_EQ(open<TfrmArticulos>(QStringLiteral("1"), QStringLiteral("Consulta"))->geometry(), QRect(50, 60, 250, 150));
    // Another company has no stored position of its own.
    auto elsewhere = open<TfrmArticulos>(QStringLiteral("2"));
    EXPECT_EQ(elsewhere->pos(), centredFor(elsewhere->size()));
}

TEST_F(WindowPositionTest, MaximizedAndMinimizedKeepTheLastNormalBounds)
{
    struct Case {
        const char *name;
        Qt::WindowState state;
        int code;
    };
    const Case cases[] = {{"maximized", Qt::WindowMaximized, 2}, {"minimized", Qt::WindowMinimized, 1}};
    for (const Case &c : cases) {
        // The case name serves as the company, which gives each case its own file and keeps the
        // first from affecting the second.
        const QString company = QString::fromLatin1(c.name);
        auto form = open<TfrmArticulos>(company);
        form->setGeometry(30, 40, 320, 210);
        close(form.get(), company);

        // These bounds are a decoy. Saving while maximized or minimized must store the state but
        // keep the earlier 320 x 210; a stored width of 100 would show that the bounds were
        // overwritten.
        form->setGeometry(5, 5, 100, 100);
        form->setWindowState(c.state);
        close(form.get(), company);
        const auto ini = formIni(company, "TfrmArticulos");
        EXPECT_EQ(ini.readInteger(QStringLiteral("MAIN"), QStringLiteral("WindowState"), -1), c.code) << c.name;
        EXPECT_EQ(ini.readInteger(QStringLiteral("MAIN"), QStringLiteral("Width"), -1), 320) << c.name;

        auto again = open<TfrmArticulos>(company);
        EXPECT_TRUE(again->windowState() & c.state) << c.name;
        EXPECT_EQ(again->normalGeometry().size(), QSize(320, 210)) << c.name;
    }
}

TEST_F(WindowPositionTest, ScreenCentredFormsSaveButNeverLoad)
{
    auto form = open<TfrmArticulos>(QStringLiteral("1"), QString(), poScreenCenter);
    form->setGeometry(30, 40, 320, 210);
    close(form.get(), QStringLiteral("1"));
    // The default of 0 would come back if nothing had been saved, so 1 proves the write; the next
    // check proves that the saved bounds are then ignored.
    EXPECT_EQ(formIni(QStringLiteral("1"), "TfrmArticulos").readInteger(QStringLiteral("MAIN"), QStringLiteral("Exists"), 0), 1);
    EXPECT_EQ(open<TfrmArticulos>(QStringLiteral("1"), QString(), poScreenCenter)->geometry(), QRect(0, 0, 200, 100));
}

TEST_F(WindowPositionTest, PositionOffEveryScreenIsCentred)
{
    auto form = open<TfrmArticulos>(QStringLiteral("1"));
    // The point lies beyond the test screen, so the saved size is kept and the position alone is
    // replaced.
    form->setGeometry(5000, 4000, 320, 210);
    close(form.get(), QStringLiteral("1"));
    auto again = open<TfrmArticulos>(QStringLiteral("1"));
    EXPECT_EQ(again->size(), QSize(320, 210));
    EXPECT_EQ(again->pos(), centredFor(QSize(320, 210)));
}

} // namespace

#include "WindowPositionTest.moc"
