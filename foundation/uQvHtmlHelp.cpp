/*
 * Finds the page for a help context and passes its file URL to the installed opener, or to the
 * desktop when there is none. A page that does not exist and an opener that answers false end
 * alike: the user gets a message and the result is still true.
 */
#include "uQvHtmlHelp.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>

namespace {

std::function<bool(const QUrl &)> g_opener;
std::function<void(const QString &, const QString &)> g_message;

void tell(const QString &text, const QString &caption)
{
    if (g_message) {
        g_message(text, caption);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), caption, text);
}

} // namespace

void SetHtmlHelpOpener(std::function<bool(const QUrl &)> opener)
{
    g_opener = std::move(opener);
}

void SetHtmlHelpMessage(std::function<void(const QString &, const QString &)> message)
{
    g_message = std::move(message);
}

bool IsHtmlHelpAvailable()
{
    // Without an opener a GUI application must exist; a console program, or a call before the
    // application object is created, gets false.
    return static_cast<bool>(g_opener) || qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

bool ShowHtmlHelpTopic(const QString &HelpFile, qint32 Context)
{
    if (!IsHtmlHelpAvailable() || HelpFile.isEmpty() || !QFileInfo(HelpFile).isDir())
        return false;
    // An exception from the opener or the message function ends here as false and does not reach
    // the caller.
    try {
        // Context 120 in "/opt/help" gives "/opt/help/120.html".
        const QString page = HelpFile + QStringLiteral("/%1.html").arg(Context);
        bool shown = false;
        if (QFileInfo(page).isFile()) {
            const QUrl url = QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
            shown = g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
        }
        if (!shown)
            tell(QStringLiteral("Tópico de la ayuda no encontrada"), QStringLiteral("Error"));
        return true;
    } catch (...) {
        return false;
    }
}
