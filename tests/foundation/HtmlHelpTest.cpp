/*
 * Checks how a help topic number is turned into a page and handed to the browser. The fixture
 * creates a single page, 120.html, in a temporary folder and replaces both the opener and the
 * message box with functions that record their calls. The tests then compare the return value, the
 * pages opened and the messages shown.
 */
#include "foundation/uQvHtmlHelp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class HtmlHelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::writeAll(m_tmp.file(QStringLiteral("gencot/120.html")), "<html>Remitos</html>");
        SetHtmlHelpOpener([this](const QUrl &url) {
            // The address is recorded before the answer is given, so a refused page still counts
            // as one opened.
            opened << url;
            return openerAnswers;
        });
        SetHtmlHelpMessage([this](const QString &text, const QString &caption) { messages << caption + QLatin1Char('|') + text; });
    }
    void TearDown() override
    {
        // Both functions capture this fixture, so they must be removed before it is destroyed.
        SetHtmlHelpOpener({});
        SetHtmlHelpMessage({});
    }

    testsupport::TempDir m_tmp;
    QList<QUrl> opened;
    QStringList messages;
    bool openerAnswers = true;
};

TEST_F(HtmlHelpTest, Cases)
{
    struct Case {
        const char *name;
        const char *helpFile;
        int context;
        bool opener;
        bool result;
        int pagesOpened;
        bool message;
    };
    // The result tells whether the help folder was found, not whether a page was shown: topic 999
    // returns true with a message, while a missing folder returns false without one.
    const Case cases[] = {
        {"topic found", "gencot", 120, true, true, 1, false},
        {"topic unknown", "gencot", 999, true, true, 0, true},
        {"browser refuses", "gencot", 120, false, true, 1, true},
        {"help folder missing", "otro", 120, true, false, 0, false},
        {"no help file", "", 120, true, false, 0, false},
    };
    EXPECT_TRUE(IsHtmlHelpAvailable());
    for (const Case &c : cases) {
        opened.clear();
        messages.clear();
        openerAnswers = c.opener;
        const QString file = *c.helpFile ? m_tmp.file(QString::fromLatin1(c.helpFile)) : QString();
        EXPECT_EQ(ShowHtmlHelpTopic(file, c.context), c.result) << c.name;
        EXPECT_EQ(opened.size(), c.pagesOpened) << c.name;
        EXPECT_EQ(messages, c.message ? QStringList{QStringLiteral("Error|Tópico de la ayuda no encontrada")} : QStringList())
            << c.name;
    }
    // The loop's last row left the list empty and the opener willing, so exactly one address is
    // expected.
    ShowHtmlHelpTopic(m_tmp.file(QStringLiteral("gencot")), 120);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toLocalFile(), m_tmp.file(QStringLiteral("gencot/120.html")));
}

TEST_F(HtmlHelpTest, FailingOpenerAnswersFalse)
{
    // Unlike a refusal, an opener that throws gives false and no message, and the exception must
    // not reach the caller.
    SetHtmlHelpOpener([](const QUrl &) -> bool { throw std::runtime_error("sin navegador"); });
    EXPECT_FALSE(ShowHtmlHelpTopic(m_tmp.file(QStringLiteral("gencot")), 120));
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
