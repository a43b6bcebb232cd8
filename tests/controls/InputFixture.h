#pragma once
// Fixtures of the input controls' tests: a SQLite company file with a trip
// table (the fields the controls bind to) and a carrier list, opened through
// the dataset layer; a window that holds the control under test; and a
// catcher of the exceptions that reach the application's handler.
#include "data/uControlesMirva.h"
#include "foundation/UEQuarvControl.h"
#include "platform/ui/ApplicationShell.h"
#include "support/DbFixtures.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace inputfixture {

// The trip table: ID, carrier key, departure date, CUIT text, amount, zone
// code and a note. The carriers: 15, 27, 150 in that order of id.
class TripDb
{
public:
    explicit TripDb(const QString &name = QStringLiteral("CTL"))
    {
        file = dir.file(QStringLiteral("empresa.db"));
        dbfixture::runOnFile(file, {
            QStringLiteral("CREATE TABLE VIAJE (ID_VIAJE INTEGER PRIMARY KEY, COD_TRANSP INTEGER, FECHA DATETIME, "
                           "CUIT VARCHAR(11), IMPORTE FLOAT, ZONA VARCHAR(1), NOTA VARCHAR(200), CANT INTEGER)"),
            QStringLiteral("CREATE TABLE TRANSP (ID_TRANSP INTEGER PRIMARY KEY, COD_TRANSP INTEGER, NOMBRE VARCHAR(30))"),
            QStringLiteral("INSERT INTO VIAJE VALUES (1, 27, '2024-03-05 00:00:00', '20123456786', 1234.5, 'S', "
                           "'primera', 3)"),
            QStringLiteral("INSERT INTO VIAJE VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
            QStringLiteral("INSERT INTO TRANSP VALUES (1, 15, 'ABACO')"),
            QStringLiteral("INSERT INTO TRANSP VALUES (2, 27, 'abeto')"),
            QStringLiteral("INSERT INTO TRANSP VALUES (3, 150, 'ALFA')"),
        });
        conn.SetDatabaseName(name);
        conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1").arg(file));
        conn.Open();
        trips = open(QStringLiteral("select * from VIAJE order by ID_VIAJE"), QStringLiteral("VIAJE"));
        carriers = open(QStringLiteral("select * from TRANSP order by ID_TRANSP"), QStringLiteral("TRANSP"));
        tripSource.SetDataSet(trips.get());
        carrierSource.SetDataSet(carriers.get());
    }

    std::unique_ptr<TADODataSetMV> open(const QString &sql, const QString &table)
    {
        auto ds = std::make_unique<TADODataSetMV>();
        ds->SetdatabaseName(conn.DatabaseName());
        ds->SetCommandText(sql);
        ds->UpdateTableName = table;
        ds->Open();
        return ds;
    }

    // A value as the file holds it now.
    platform::db::DbValue stored(const QString &sql)
    {
        platform::db::SqliteBackend b(file, false);
        b.open();
        platform::db::RecordsetPtr rs = b.query(sql);
        return rs->isEmpty() ? platform::db::DbValue() : rs->value(0);
    }

    testsupport::TempDir dir;
    QString file;
    TCB4DataBaseMV conn;
    std::unique_ptr<TADODataSetMV> trips;
    std::unique_ptr<TADODataSetMV> carriers;
    platform::db::TDataSource tripSource;
    platform::db::TDataSource carrierSource;
};

// Types a text, letters beyond ASCII included.
inline void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A shown window with the control and a second edit to move the focus to.
struct Host
{
    Host()
    {
        window = std::make_unique<QWidget>();
        window->resize(320, 120);
        layout = new QVBoxLayout(window.get());
    }
    template <class T>
    T *add(T *w)
    {
        layout->addWidget(w);
        return w;
    }
    void show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    std::unique_ptr<QWidget> window;
    QVBoxLayout *layout;
};

// The exceptions that reach the application's handler while it lives.
struct CaughtErrors
{
    CaughtErrors()
    {
        platform::ui::ApplicationShell::SetExceptionHandler([this](QObject *, const std::exception &e) {
            if (auto *q = dynamic_cast<const EQuarvControl *>(&e))
                codes << q->ErrorCode, params << q->MessageParameters, messages << q->message();
            else
                messages << QString::fromUtf8(e.what()), codes << -1, params << QString();
        });
    }
    ~CaughtErrors() { platform::ui::ApplicationShell::SetExceptionHandler({}); }
    QList<int> codes;
    QStringList params;
    QStringList messages;
};

// The edit's context menu opened, its paste item chosen.
inline void pasteFromMenu(QLineEdit *e)
{
    const QPoint at(2, e->height() / 2);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, e->mapToGlobal(at));
    QApplication::sendEvent(e, &menuEvent);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions()) {
        const QString caption = a->text().remove(u'&').section(u'\t', 0, 0);
        if (caption == QStringLiteral("Paste") || caption == QStringLiteral("Pegar"))
            paste = a;
    }
    ASSERT_NE(paste, nullptr);
    menu->close();
    paste->trigger();
}

} // namespace inputfixture
