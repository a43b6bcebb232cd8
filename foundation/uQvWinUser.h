#pragma once
// Who runs the program and whether a person sits in front of it. The answer
// gates what may be shown (TQvApplication). The facts come from the process
// and its login session; the decision is a pure function of them.
// Computed once per process; main thread only.
#include <QString>
#include <QStringList>

#include <functional>

struct TSessionFacts {
    QString currentUser;       // the process's account as host\user
    QString shellName;         // the desktop of the session, empty when there is none
    bool hasSession = false;   // the process belongs to a login session
    bool remote = false;       // the session is reached over the network
    bool shellRunning = false; // a desktop runs in the process's own session
    QStringList shellOwners;   // accounts (host\user) that own a desktop session
};

struct TSessionDecision {
    bool interactive = false;
    QString shellName;
    QString interactiveUser;
    QStringList log; // technical lines, in order
};

TSessionDecision DecideSession(const TSessionFacts &facts);
// True for an empty name and for one whose first "$" is its last character.
bool EndsInDollar(const QString &userName);

class TQvWinUser
{
public:
    TQvWinUser() = delete;

    static QString CurrentUserName();
    static QString CurrentUserName_Short();
    static QString InteractiveUserName();
    static bool UserInteractive();
    static QString DiferentUsersErrorMsg();
    static bool RunningAsServer();
    static bool IsRemoteSession();

    // Replaces where the facts come from and forgets the earlier answer
    // (tests; an empty function restores the process's own facts).
    static void SetFactsSource(std::function<TSessionFacts()> source);
    // The facts of this process and its login session.
    static TSessionFacts ReadProcessFacts();
};
