#pragma once
// Runs the fake suite program as a child: messages travel in a temporary
// folder of this test, the children note what they receive in a log file,
// and every child still running at the end is killed. The launcher's pauses
// either give the child a few real milliseconds while the fake clock stands
// still (it comes up long before any limit), or, for a child that shows no
// window, advance the clock so the 20-second wait passes at once.
#include "support/TempDir.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

class SuiteProgramEnvironment
{
public:
    SuiteProgramEnvironment();
    ~SuiteProgramEnvironment();

    static QString programPath();
    // The log lines without their pid, from the child pid (0: every child).
    QStringList events(qint64 pid = 0) const;
    QList<qint64> startedPids() const;
    // Polls the log (up to 10 s) until predicate holds.
    bool waitFor(const std::function<bool()> &predicate) const;
    bool waitForEvent(const QString &event, qint64 pid = 0) const;

    testsupport::TempDir dir;
    QString log;
    QList<int> pauses;
    bool clockRunsOnPause = false;
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
};
