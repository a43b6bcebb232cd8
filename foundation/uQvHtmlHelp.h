#pragma once
// The program's online help: a folder of HTML pages, one per help context
// ("<context>.html"), opened in the user's browser. HelpFile is the help's
// path without extension and names that folder. Main thread only.
#include <QString>
#include <QUrl>

#include <functional>

// A browser is there to show help pages.
bool IsHtmlHelpAvailable();
// False when help or the help folder is missing, or opening failed; true when
// the topic was handed over (an unknown topic tells the user so).
bool ShowHtmlHelpTopic(const QString &HelpFile, qint32 Context);

// Seams for the application and tests: what opens a page (answers whether it
// could) and how the user is told of a missing topic. Empty restores the default.
void SetHtmlHelpOpener(std::function<bool(const QUrl &)> opener);
void SetHtmlHelpMessage(std::function<void(const QString &text, const QString &caption)> message);
