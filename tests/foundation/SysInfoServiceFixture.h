#pragma once
// Starts the stand-in system-information service on an ephemeral 127.0.0.1
// port over a record store in a temporary folder, points the stub at it, and
// replaces the service check, the waits and the clock with fakes. Stops the
// service and restores every seam afterwards.
#include "support/TempDir.h"

#include <QDateTime>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

class SysInfoServiceFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a record file of the store ("clients/0001/basic.txt").
    void writeRecord(const QString &relativePath, const QByteArray &text);
    QByteArray readRecord(const QString &relativePath) const;
    // (Re)starts the service; an empty key uses the program's one.
    void startService(const QString &key = QString());
    void stopService();
    void advanceClock(int seconds) { now = now.addSecs(seconds); }

    testsupport::TempDir storeDir;
    testsupport::TempDir appData;
    QProcess service;
    quint16 port = 0;

    // Fakes: every remote call starts with one state query.
    int stateQueries = 0;
    QList<int> states; // scripted states, front first; running (4) when empty
    QList<bool> evaluable; // scripted success of the queries; true when empty
    QList<int> waits;
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
};
