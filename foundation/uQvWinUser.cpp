/*
 * Works out which account runs the program and whether a person can see its windows.
 * ReadProcessFacts gathers the raw facts from the environment and loginctl, DecideSession turns
 * them into a decision, and the session queries answer from those two. Facts and decision are
 * cached in file-level variables with no lock: the first query that needs them pays for the
 * lookup, and later ones reuse the result until SetFactsSource drops both.
 */
#include "uQvWinUser.h"

#include "Exceptions.h"
#include "uQvWriteToLog.h"
#include "platform/win/ExeInfo.h"

#include <QMap>
#include <QProcess>
#include <QSysInfo>

#include <optional>


namespace {

std::function<TSessionFacts()> g_source;
std::optional<TSessionFacts> g_facts;
std::optional<TSessionDecision> g_decision;

const TSessionFacts &facts()
{
    // An empty g_source means the process's own facts. The returned reference points into g_facts,
    // so it must not be kept across a reset.
    if (!g_facts)
        g_facts = g_source ? g_source() : TQvWinUser::ReadProcessFacts();
    return *g_facts;
}

const TSessionDecision &decision()
{
    if (!g_decision) {
        try {
            TSessionDecision d = DecideSession(facts());
            // The log lines go out before the decision is stored, so they are written when it is
            // made and not again on later calls.
            for (const QString &line : d.log)
                TManagedLogFile::Write(ltTech, line);
            g_decision = d;
        } catch (const std::exception &e) {
            // Dropping the facts makes the next query gather them again. g_decision is still empty
            // here, because its assignment is the last step of the try block.
            g_facts.reset();
            const QString message = QString::fromUtf8(e.what());
            TManagedLogFile::Write(ltTech, QStringLiteral("Internal_isUserInteractive: ") + message);
            throw Exception(QStringLiteral("error en Internal_isUserInteractive: ") + message);
        }
    }
    return *g_decision;
}

QString processUser()
{
    return platform::win::ExeInfo::processUserName();
}

QString qualified(const QString &user)
{
    return QSysInfo::machineHostName() + QLatin1Char('\\') + user;
}

// Properties of the process's login session, as the session manager reports them.
QMap<QString, QString> sessionProperties(const QString &sessionId)
{
    QMap<QString, QString> props;
    if (sessionId.isEmpty())
        return props;
    QProcess p;
    p.start(QStringLiteral("loginctl"), {QStringLiteral("show-session"), sessionId, QStringLiteral("-p"),
                                          QStringLiteral("Type"), QStringLiteral("-p"), QStringLiteral("Remote"),
                                          QStringLiteral("-p"), QStringLiteral("Name"), QStringLiteral("-p"),
                                          QStringLiteral("Desktop")});
    // Also false when loginctl could not be started, so a system without it ends here with an
    // empty map. The caller may block for about 2.5 seconds: 2000 ms here and 500 ms after the
    // kill.
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(500);
        TManagedLogFile::Write(ltTech, QStringLiteral("Internal_GetSessionIdfromProccessId: loginctl no responde"));
        return props;
    }
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line needs a name before the "=": "Type=x11" is stored as Type and x11, while "=x11"
        // or a line with no "=" is skipped.
        if (eq > 0)
            props.insert(line.left(eq), line.mid(eq + 1).trimmed());
    }
    return props;
}

} // namespace

bool EndsInDollar(const QString &userName)
{
    const qsizetype at = userName.indexOf(QLatin1Char('$'));
    return at < 0 ? userName.isEmpty() : at == userName.size() - 1;
}

TSessionDecision DecideSession(const TSessionFacts &f)
{
    TSessionDecision d;
    d.shellName = f.shellName;
    // The current account wins when it is among the owners, otherwise the first owner stands for
    // the desktop. With no owners the name stays empty.
    if (!f.shellOwners.isEmpty())
        d.interactiveUser = f.shellOwners.contains(f.currentUser) ? f.currentUser : f.shellOwners.first();

    if (f.remote) {
        // A remote session does not compare accounts: a running desktop and a name that
        // EndsInDollar rejects are enough to decide.
        d.interactive = f.shellRunning && !EndsInDollar(f.currentUser);
        d.log << QStringLiteral("//Is remote desktop");
    } else {
        // Another account than the desktop's, or no desktop session at all:
        // nobody is there to see a window.
        const bool differentUser = f.currentUser != d.interactiveUser || !f.shellRunning;
        if (EndsInDollar(f.currentUser) || differentUser) {
            d.log << QStringLiteral("//Run As System or Diferent User");
            d.interactive = false;
        } else {
            d.log << QStringLiteral("//Normal");
            // Already true at this point, since differentUser covers the case of no running
            // desktop.
            d.interactive = f.shellRunning;
        }
    }
    d.log << QStringLiteral("Shell Name           : ") + d.shellName
          << QStringLiteral("Current User Name    : ") + f.currentUser
          << QStringLiteral("Interactive User Name: ") + d.interactiveUser
          << QStringLiteral("Is Interactive User  : ") + (d.interactive ? QStringLiteral("True") : QStringLiteral("False"));
    return d;
}

TSessionFacts TQvWinUser::ReadProcessFacts()
{
    TSessionFacts f;
    f.currentUser = qualified(processUser());
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    const QMap<QString, QString> props = sessionProperties(sessionId);
    f.hasSession = !sessionId.isEmpty();
    // The environment is the fallback only when loginctl gave no Type at all; a reported "tty"
    // wins over XDG_SESSION_TYPE. A set DISPLAY or WAYLAND_DISPLAY still counts as a desktop by
    // itself.
    const QString type = props.value(QStringLiteral("Type"), qEnvironmentVariable("XDG_SESSION_TYPE"));
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    f.shellRunning = type == QStringLiteral("x11") || type == QStringLiteral("wayland") || type == QStringLiteral("mir") ||
                     display;
    f.remote = props.value(QStringLiteral("Remote")) == QStringLiteral("yes") ||
               !qEnvironmentVariableIsEmpty("SSH_CONNECTION") || !qEnvironmentVariableIsEmpty("SSH_CLIENT");
    if (f.shellRunning) {
        f.shellName = props.value(QStringLiteral("Desktop"), qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
        // Reached also when loginctl reports an empty Desktop, because the map's default applies
        // only to a missing key.
        if (f.shellName.isEmpty())
            f.shellName = type.isEmpty() ? QStringLiteral("x11") : type;
        const QString owner = props.value(QStringLiteral("Name"));
        f.shellOwners << (owner.isEmpty() ? f.currentUser : qualified(owner));
    }
    return f;
}

void TQvWinUser::SetFactsSource(std::function<TSessionFacts()> source)
{
    g_source = std::move(source);
    // Both caches must go together, as the decision is derived from the facts.
    g_facts.reset();
    g_decision.reset();
}

QString TQvWinUser::CurrentUserName()
{
    // Run for its effects: the decision gets logged, and a failure to read the facts surfaces as
    // the wrapped Exception.
    decision();
    return facts().currentUser;
}

QString TQvWinUser::CurrentUserName_Short()
{
    // The one source of the user's name for records and messages; it needs
    // no session facts, so asking never runs the session queries.
    if (!g_source)
        return processUser();
    const QString name = facts().currentUser;
    // "host\ana" gives "ana"; a name without a backslash is returned whole.
    const qsizetype at = name.indexOf(QLatin1Char('\\'));
    return at < 0 ? name : name.mid(at + 1);
}

QString TQvWinUser::InteractiveUserName()
{
    return decision().interactiveUser;
}

bool TQvWinUser::UserInteractive()
{
    return decision().interactive;
}

QString TQvWinUser::DiferentUsersErrorMsg()
{
    const QString current = CurrentUserName();
    const QString interactive = InteractiveUserName();
    // Equal names give an empty text, meaning there is nothing to report. With no desktop owner
    // the interactive name is empty, so a message is built.
    if (current == interactive)
        return QString();
    return QStringLiteral("El CurrentUser (") + current + QStringLiteral(") y ") + QStringLiteral("el InteractiveUser (") +
           interactive + QStringLiteral(") son distintos. ") +
           QStringLiteral("El CurrentUser debe tener permisos de administrador.");
}

bool TQvWinUser::RunningAsServer()
{
    // Uses the facts alone, so asking neither makes nor logs a decision.
    return !facts().hasSession;
}

bool TQvWinUser::IsRemoteSession()
{
    return facts().remote;
}
