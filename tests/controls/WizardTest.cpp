// The wizard: the buttons' state on each page, pages skipped by Include, the
// button bar's layout, the steps list and the "Pasos" box's form geometry.
#include "ControlPromptsFixture.h"

#include "controls/UCWWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Drives a three-page wizard inside a shown form, by mouse, by key and by direct calls, and reads
// back its buttons, pages, layout and the form's geometry. The constructor attaches the pages,
// chooses the first one, tells the wizard that loading is over and shows the form, so a test
// begins on page 0. The small readers turn widget state into text or a number, which lets the
// expected values stand in tables. Tests move, close and rearrange the form freely, because
// googletest builds a new fixture for each one.
class WizardTest : public testsupport::ControlPromptsFixture
{
protected:
    WizardTest()
    {
        form.setGeometry(300, 200, 500, 360);
        auto *layout = new QVBoxLayout(&form);
        // Without margins the wizard fills the form, and the button bar gets the 500 pixels that
        // the layout test counts its positions from.
        layout->setContentsMargins(0, 0, 0, 0);
        wizard = new TWizardMv(&form);
        wizard->setObjectName(QStringLiteral("Wizard"));
        layout->addWidget(wizard);
        // Set before the pages are attached, and followed by Loaded() only once the first page is
        // chosen. Keep this order: the pages go in while the wizard is still marked as loading.
        wizard->Loading = true;
        for (int i = 0; i < 3; ++i) {
            auto *page = new TWizardPageMv;
            page->setObjectName(QStringLiteral("Pagina%1").arg(i + 1));
            page->TopTitle = QStringLiteral("Título %1").arg(i + 1);
            page->TopText = QStringLiteral("Texto %1").arg(i + 1);
            // Gives the page a child that takes keys; the Escape test sends its key there.
            new QLineEdit(page);
            page->SetWizardControl(wizard);
            pages << page;
        }
        wizard->SetFirstPage(pages[0]);
        wizard->Loaded();
        form.show();
        // An ASSERT cannot stand in a constructor, since it expands to a return statement with a
        // value, so a failed wait is only recorded. The clicks need the form on the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Back, Next, Finish enabled; Next's caption; finished.
    QString state() const
    {
        QString out;
        out += wizard->BackButton->isEnabled() ? u'B' : u'-';
        out += wizard->NextButton->isEnabled() ? u'N' : u'-';
        out += wizard->FinishButton->isEnabled() ? u'F' : u'-';
        // Adds one blank of its own. The caption begins with another, which is why the expected
        // texts have two, as in "-N-  &Siguiente >".
        out += u' ' + wizard->NextButton->text();
        if (wizard->Finished())
            out += QStringLiteral(" finished");
        return out;
    }
    // Pages count from 0; -1 means that no page is active.
    int active() const { return wizard->ActivePage() ? wizard->ActivePage()->PageIndex() : -1; }
    QString geometry(QWidget *w) const
    {
        const QRect r = w->geometry();
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    QWidget form;
    TWizardMv *wizard = nullptr;
    QList<TWizardPageMv *> pages;
};

TEST_F(WizardTest, EachPageSetsTheButtonsAndTheTitle)
{
    // The rows form one walk over pages 0, 1, 2, 1, 0. Each starts where the row before it ended,
    // so they cannot be reordered or run alone.
    struct Step {
        const char *action;
        int page;
        const char *state;
        const char *title;
    } steps[] = {
        {"start", 0, "-N-  &Siguiente >", "Título 1"},
        {"next", 1, "BN-  &Siguiente >", "Título 2"},
        {"next", 2, "B-F  &Siguiente > finished", "Título 3"},
        {"back", 1, "BN-  &Siguiente >", "Título 2"},
        {"back", 0, "-N-  &Siguiente >", "Título 1"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.action) + " to " + std::to_string(s.page));
        // QByteArray compares the characters, where == on the two pointers would not. "start"
        // matches neither branch and checks the state the fixture left.
        if (QByteArray(s.action) == "next")
            QTest::mouseClick(wizard->NextButton, Qt::LeftButton);
        else if (QByteArray(s.action) == "back")
            QTest::mouseClick(wizard->BackButton, Qt::LeftButton);
        EXPECT_EQ(active(), s.page);
        EXPECT_EQ(state(), QString::fromUtf8(s.state));
        EXPECT_EQ(wizard->TopTitle->text(), QString::fromUtf8(s.title));
        EXPECT_TRUE(pages[s.page]->isVisible());
        EXPECT_EQ(wizard->ItsOnFirstPage(), s.page == 0);
    }
    EXPECT_EQ(wizard->FinishButton->text(), QStringLiteral("&Terminar"));
    EXPECT_EQ(wizard->CancelButton->text(), QStringLiteral("&Cancelar"));
    EXPECT_EQ(wizard->BackButton->text(), QStringLiteral("< &Atrás"));
}

TEST_F(WizardTest, HandlersDecideAndTheLastPageFinishes)
{
    bool allow = false;
    int finished = 0, changes = 0, changing = 0;
    // While allow is false the handler answers "not done", and the click leaves the wizard on page
    // 0.
    pages[0]->OnNextClick = [&](QObject *, bool &done) { done = allow; };
    wizard->OnFinishClick = [&](QObject *) { ++finished; };
    wizard->OnChange = [&](QObject *) { ++changes; };
    wizard->OnChanging = [&](QObject *) { ++changing; };
    wizard->NextClick();
    EXPECT_EQ(active(), 0);
    allow = true;
    wizard->NextClick();
    // Page 1 has no handler yet, so nothing holds this click back.
    wizard->NextClick();
    EXPECT_EQ(active(), 2);
    // Three clicks but two changes: the refused one raised neither OnChanging nor OnChange.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(changing, 2);
    // A page not done keeps Next disabled until it is.
    bool ready = false;
    pages[1]->OnDoneQuery = [&](QObject *, bool &done) { done = ready; };
    // Goes back to page 1 with the query already in place, so arriving there asks it and finds the
    // page not done.
    wizard->BackClick();
    EXPECT_FALSE(wizard->NextButton->isEnabled());
    ready = true;
    // The wizard cannot notice a change in a captured variable, so it has to be told to ask again.
    wizard->CheckDone();
    EXPECT_TRUE(wizard->NextButton->isEnabled());
    // Finish is enabled on the last page only, and a click on a disabled button would do nothing.
    wizard->NextClick();
    QTest::mouseClick(wizard->FinishButton, Qt::LeftButton);
    EXPECT_EQ(finished, 1);
    // Without a finish handler the form closes.
    wizard->OnFinishClick = nullptr;
    wizard->FinishClick();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(WizardTest, AnExcludedPageIsSkippedButStillListed)
{
    pages[1]->SetInclude(false);
    wizard->NextClick();
    EXPECT_EQ(active(), 2);
    EXPECT_EQ(state(), QStringLiteral("B-F  &Siguiente > finished"));
    wizard->BackClick();
    EXPECT_EQ(active(), 0);
    // The last argument decides about excluded pages: false still returns page 1, true passes over
    // it to page 2.
    EXPECT_EQ(wizard->FindNextPage(pages[0], true, false), pages[1]);
    EXPECT_EQ(wizard->FindNextPage(pages[0], true, true), pages[2]);
    // The steps list: every page, the current one green.
    QStringList steps;
    // Any colour but 0x00FF00 is reported as red, so the texts show only which step is the current
    // one.
    for (const TWizardMv::TStep &s : wizard->Steps())
        steps << QStringLiteral("%1 %2").arg(s.Color == 0x00FF00 ? QStringLiteral("green") : QStringLiteral("red"), s.Text);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("green Comienzo"), QStringLiteral("red Paso 2"),
                                  QStringLiteral("red Finalizar")}));
    const QList<TWizardMv::TStep> s = wizard->Steps();
    EXPECT_EQ(s[0].Y, 20);
    // One line of text plus 15: with a 12 pixel font the second step is at 20 + 12 + 15 = 47.
    // QFontInfo is asked because QFont::pixelSize() is -1 for a font set in points.
    EXPECT_EQ(s[1].Y - s[0].Y, QFontInfo(wizard->PanelList->font()).pixelSize() + 15);
    // Excluding the only page of a wizard leaves it without an active page.
    TWizardMv single;
    // Declared after the wizard, so it is destroyed first. A Qt parent deletes the children it
    // still has, which must not happen to one on the stack.
    TWizardPageMv only;
    only.SetWizardControl(&single);
    EXPECT_EQ(single.ActivePage(), &only);
    only.SetInclude(false);
    EXPECT_EQ(single.ActivePage(), nullptr);
}

TEST_F(WizardTest, TheButtonBarIsLaidOutFromTheRight)
{
    // The positions in the table hold for this width alone, so a different one ends the test here.
    ASSERT_EQ(wizard->PanelHorz->width(), 500);
    struct Case {
        const char *name;
        bool processDefault;
        bool help;
        bool steps;
        // An empty text means the widget must be hidden.
        const char *finish, *next, *back, *cancel, *pasos, *helpAt;
    } cases[] = {
        {"process default", true, false, false, "417,13 75x23", "334,13 75x23", "259,13 75x23", "176,13 75x23", "", ""},
        {"with help and steps", true, true, true, "417,13 75x23", "334,13 75x23", "259,13 75x23", "176,13 75x23",
         "118,13 50x23", "8,13 23x23"},
        {"no process default", false, false, true, "", "334,13 75x23", "259,13 75x23", "417,13 75x23",
         "201,13 50x23", ""},
    };
    // Counted from the right edge at 500: Finish ends at 417 + 75 = 492, leaving 8. Next ends at
    // 409, 8 before Finish. Back ends at 334, touching Next, and Cancel ends at 251, 8 before
    // Back. Without process default Finish is hidden and Cancel takes its place at 417.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wizard->SetAllowProcessDefault(c.processDefault);
        wizard->SetButtons(wbCancel | (c.help ? wbHelp : 0));
        wizard->SetViewSteps(c.steps);
        // isHidden() looks at the widget's own flag, where isVisible() also depends on its
        // parents.
        auto at = [&](QWidget *w) { return w->isHidden() ? QString() : geometry(w); };
        EXPECT_EQ(at(wizard->FinishButton), QString::fromLatin1(c.finish));
        EXPECT_EQ(at(wizard->NextButton), QString::fromLatin1(c.next));
        EXPECT_EQ(at(wizard->BackButton), QString::fromLatin1(c.back));
        EXPECT_EQ(at(wizard->CancelButton), QString::fromLatin1(c.cancel));
        // The width can exceed 50, so the table's text only says whether the box shows and its
        // place is computed. At 50 wide that gives 168 - 50 = 118 or 251 - 50 = 201, as in the
        // table.
        const int w = wizard->ChkListaPasos->width();
        EXPECT_GE(w, 50);
        // Beside Cancel (process default) or Back, with a gap of 8.
        const QString pasos = QString::fromLatin1(c.pasos).isEmpty()
                                  ? QString()
                                  : QStringLiteral("%1,13 %2x23").arg((c.processDefault ? 168 : 251) - w).arg(w);
        EXPECT_EQ(at(wizard->ChkListaPasos), pasos);
        EXPECT_EQ(at(wizard->HelpButton), QString::fromLatin1(c.helpAt));
    }
    // Tab order: Back, Next, Finish, Cancel, "Pasos".
    wizard->SetAllowProcessDefault(true);
    EXPECT_EQ(wizard->BackButton->nextInFocusChain(), wizard->NextButton);
    EXPECT_EQ(wizard->NextButton->nextInFocusChain(), wizard->FinishButton);
    EXPECT_EQ(wizard->FinishButton->nextInFocusChain(), wizard->CancelButton);
    EXPECT_EQ(wizard->CancelButton->nextInFocusChain(), wizard->ChkListaPasos);
}

TEST_F(WizardTest, ThePasosBoxWidensTheFormToTheLeftAndBack)
{
    wizard->SetViewSteps(true);
    const QRect before = form.geometry();
    // Aimed at the check mark near the left end. The default point is the widget's centre.
    QTest::mouseClick(wizard->ChkListaPasos, Qt::LeftButton, {}, QPoint(5, 8));
    ASSERT_TRUE(wizard->ChkListaPasos->isChecked());
    // Only the left edge moves: a form at x 300 and 500 wide becomes x 170 and 630 wide.
    EXPECT_EQ(form.geometry(), before.adjusted(-130, 0, 0, 0));
    // Lets pending layout work finish before the children's geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(geometry(wizard->PanelList).left(2), QStringLiteral("0,"));
    EXPECT_EQ(wizard->PanelList->width(), 130);
    // The pages stay where they were on the screen.
    EXPECT_EQ(pages[0]->mapToGlobal(QPoint(0, 0)).x() - form.geometry().x(), 130);
    wizard->SetPanelListDim(150);
    // The new width replaces the old one and is not added to it: the form is 150 wider than at the
    // start, not 280.
    EXPECT_EQ(form.geometry(), before.adjusted(-150, 0, 0, 0));
    // Back to 130 with the list still open, so that unchecking has to undo exactly that width.
    wizard->SetPanelListDim(130);
    QTest::mouseClick(wizard->ChkListaPasos, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(form.geometry(), before);
    EXPECT_FALSE(wizard->PanelList->isVisible());
    // Turning the steps off unchecks the box.
    wizard->SetViewStepsChecked(true);
    // The box was just checked, so the form is wide at this point. Switching the steps off must
    // also give it its old geometry back.
    wizard->SetViewSteps(false);
    EXPECT_FALSE(wizard->ChkListaPasos->isChecked());
    EXPECT_EQ(form.geometry(), before);
}

TEST_F(WizardTest, ATopPictureMakesTheTitleAreaTallEnough)
{
    QPixmap logo(40, 60);
    logo.fill(Qt::blue);
    QLabel *seen = nullptr;
    wizard->AfterSetPictureAlign = [&](QLabel *image) { seen = image; };
    wizard->SetPicture(logo);
    // Until an alignment is set the picture stands at the right: that panel takes its width and
    // the top one has no height.
    EXPECT_EQ(wizard->PanelRight->width(), 40);
    EXPECT_EQ(wizard->PanelTop->height(), 0);
    wizard->SetPictureAlign(alPTop);
    EXPECT_EQ(seen, wizard->ImageLogo);
    EXPECT_EQ(wizard->PanelRight->width(), 0);
    // The picture's 60 plus 5 above and 5 below.
    EXPECT_EQ(wizard->PanelTop->height(), 70);
    // 45 is the picture's width of 40 plus a margin of 5: in a panel 500 wide it starts at 455.
    EXPECT_EQ(wizard->ImageLogo->geometry(), QRect(wizard->PanelTop->width() - 45, 5, 40, 60));
}

} // namespace

namespace {

TEST_F(WizardTest, HelpAsksForThePagesContextAndCancelClosesTheForm)
{
    QList<int> asked;
    wizard->OnHelp = [&](int context) {
        asked << context;
        return true;
    };
    wizard->SetButtons(wbCancel | wbHelp);
    EXPECT_TRUE(wizard->HelpButton->isVisible());
    EXPECT_EQ(wizard->HelpButton->toolTip(), QStringLiteral("Ayuda (F1)"));
    // A page's own context comes first, so the first request gives 120 and not the wizard's 7.
    pages[0]->HelpContext = 120;
    wizard->setProperty("HelpContext", 7);
    QTest::mouseClick(wizard->HelpButton, Qt::LeftButton);
    wizard->NextClick();
    wizard->HelpClick(); // the second page has none of its own: the wizard's
    EXPECT_EQ(asked, (QList<int>{120, 7}));
    // Escape answers Cancel, which closes the form.
    int cancels = 0;
    wizard->OnCancelClick = [&](QObject *) { ++cancels; };
    // The key goes to the edit on page 1, the active page by now, and must be passed on from there
    // to reach the wizard.
    QTest::keyClick(pages[1]->findChild<QLineEdit *>(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    // With no handler left, the click on Cancel closes the form, as FinishClick does without
    // OnFinishClick.
    wizard->OnCancelClick = nullptr;
    QTest::mouseClick(wizard->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
