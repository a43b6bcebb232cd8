// Whole sendings as programs of their own under what an office does to them:
// two workstations sending at once on one installation, a program killed
// after posting, a full disk under the system or the data folder, a company
// database locked or read-only. Each checks what the agency received, what
// the company database holds and what the system folder keeps.
#include "E2eFixture.h"

#include "cot/uEnvioCOT.h"
#include "platform/win/FileLock.h"
#include "support/FakeServers.h"
#include "support/LogFiles.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QUrl>
#include <QHostAddress>
#include <iostream>

#include <sys/stat.h>

namespace {

// The sending run under the pausing library stops at the named file's unlink
// (SUFIJO) or its rename into place (RENOMBRE) until the gate file exists.
void PausarEn(QProcessEnvironment &env, const char *cuando, const QString &archivo, const QString &puerta)
{
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GENCOT_TEST_BIN_DIR "/libgencot_pausa_borrado.so"));
    env.insert(QStringLiteral("GENCOT_PAUSA_") + QLatin1String(cuando), archivo);
    env.insert(QStringLiteral("GENCOT_PAUSA_PUERTA"), puerta);
}

// One file the agency received: its name, the unique codes of its documents
// and the number the agency gave it.
struct Posted
{
    QString file;
    QStringList codes;
    QString number;
};

QList<Posted> PostedFiles(const testsupport::FakeAgency &agency)
{
    QList<Posted> posted;
    for (const auto &r : agency.requests()) {
        Posted p;
        for (const auto &part : r.parts) {
            if (part.name != QLatin1String("file"))
                continue;
            p.file = part.fileName;
            for (const QByteArray &line : part.data.split('\n'))
                if (line.startsWith("02|"))
                    p.codes << QString::fromLatin1(line.split('|').value(2));
        }
        const auto m = QRegularExpression(QStringLiteral("<numeroComprobante>(\\d+)<")).match(QString::fromLatin1(r.reply));
        p.number = m.captured(1);
        posted << p;
    }
    return posted;
}

// Makes a record read as an earlier version wrote it, naming no company;
// false when it named none to begin with.
bool AsWithoutCompany(const QString &path)
{
    QJsonObject o = QJsonDocument::fromJson(testsupport::readAll(path)).object();
    if (o.take(QStringLiteral("empresa")).toString().isEmpty())
        return false;
    testsupport::writeAll(path, QJsonDocument(o).toJson());
    return true;
}

class SendingFaults : public E2eFixture
{
protected:
    void SetUp() override
    {
        E2eFixture::SetUp();
        ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
        PointAgency(agency.url());
    }

    // Each invoice's link and the agency number recorded for it ("number|0" when unrecorded).
    QStringList Recorded(const QStringList &invoices)
    {
        QStringList rows;
        for (const QString &n : invoices)
            rows << n + u'|'
                        + Value(QStringLiteral("SELECT COALESCE((SELECT CAST(R.NCOMP_RENT AS INTEGER) FROM GVA12 G JOIN "
                                               "GVA124 R ON R.ID_A_RENTA = G.ID_A_RENTA WHERE G.T_COMP = 'FAC' AND "
                                               "G.N_COMP = '%1'), 0)")
                                    .arg(n));
        return rows;
    }

    // The company's GVA124 with a FILLER column of that width, its rows kept.
    void NarrowFiller(int width)
    {
        auto db = Connect();
        QString sql = Value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'GVA124'"));
        const QRegularExpression filler(QStringLiteral("(\\[?FILLER\\]?\\s+varchar)\\(\\d+\\)"),
                                        QRegularExpression::CaseInsensitiveOption);
        ASSERT_TRUE(filler.match(sql).hasMatch()) << sql.toStdString();
        sql.replace(filler, QStringLiteral("\\1(%1)").arg(width));
        db->Execute(QStringLiteral("ALTER TABLE GVA124 RENAME TO GVA124_ANTES"));
        db->Execute(sql);
        db->Execute(QStringLiteral("INSERT INTO GVA124 SELECT * FROM GVA124_ANTES"));
        db->Execute(QStringLiteral("DROP TABLE GVA124_ANTES"));
    }

    // Posts the documents and kills the sending while it waits for the
    // agency's answer: the base name of the file posted, empty when nothing
    // was posted or the program did not end.
    QString KilledWhileWaiting(const QString &documents)
    {
        const qsizetype before = agency.requests().size();
        agency.neverAnswer();
        auto driver = StartDriver(documents);
        const bool posted = WaitFor([&] { return agency.requests().size() == before + 1; });
        driver->kill();
        const bool ended = driver->waitForFinished(10000);
        return posted && ended ? PostedFiles(agency).value(int(before)).file.chopped(4) : QString();
    }

    static QStringList Expected(const QStringList &invoices, const QString &number)
    {
        QStringList rows;
        for (const QString &n : invoices)
            rows << n + u'|' + number;
        return rows;
    }

    testsupport::FakeAgency agency;
};

} // namespace

// Two workstations send at the same moment, round after round, each its own
// invoices and one invoice both have in their grid: every invoice reaches the
// agency exactly once, every acceptance is recorded with the number of the
// file that carried it, and no file is shared.
TEST_F(SendingFaults, TwoWorkstationsAtOnce)
{
    constexpr int kRounds = 8;
    constexpr int kEach = 20;
    const int before = Value(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt();
    agency.acceptEveryDocument();
    QStringList all;
    int leftOut = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int base = round * (2 * kEach + 1);
        const QStringList a = AddInvoices(base, kEach);
        const QStringList b = AddInvoices(base + kEach, kEach);
        const QStringList shared = AddInvoices(base + 2 * kEach, 1);
        all << a << b << shared;
        const QString start = dir.file(QStringLiteral("partida-%1").arg(round));
        std::unique_ptr<QProcess> drivers[2];
        const QStringList *own[2] = {&a, &b};
        for (int w = 0; w < 2; ++w) {
            QProcessEnvironment env;
            env.insert(QStringLiteral("GENCOT_E2E_LISTO"), dir.file(QStringLiteral("listo-%1-%2").arg(round).arg(w)));
            env.insert(QStringLiteral("GENCOT_E2E_PARTIDA"), start);
            // The shared invoice first for one, last for the other.
            const QStringList docs = w == 0 ? shared + *own[w] : *own[w] + shared;
            drivers[w] = StartDriver(WriteDocuments(QStringLiteral("docs-%1-%2").arg(round).arg(w), docs), env);
        }
        ASSERT_TRUE(WaitFor([&] {
            return QFile::exists(dir.file(QStringLiteral("listo-%1-0").arg(round)))
                   && QFile::exists(dir.file(QStringLiteral("listo-%1-1").arg(round)));
        })) << "round " << round;
        testsupport::writeAll(start, "ya");
        for (auto &d : drivers) {
            QString out;
            EXPECT_EQ(Finish(*d, out), 0) << "round " << round << '\n' << out.toStdString() << errors.toStdString();
            EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tProcesado "))) << out.toStdString();
            leftOut += out.contains(QStringLiteral("no se enviaron")) ? 1 : 0;
        }
    }
    // One of each pair found the shared invoice recorded by the other and left it out.
    EXPECT_EQ(leftOut, kRounds);

    const QList<Posted> posted = PostedFiles(agency);
    EXPECT_EQ(posted.size(), 2 * kRounds);
    QSet<QString> files;
    QHash<QString, QStringList> numbersOf; // unique code -> agency numbers it got
    for (const Posted &p : posted) {
        EXPECT_FALSE(files.contains(p.file)) << p.file.toStdString();
        files.insert(p.file);
        for (const QString &c : p.codes)
            numbersOf[c] << p.number;
    }
    QStringList expected;
    for (const QString &n : all) {
        const QStringList numbers = numbersOf.value(QStringLiteral("01 ") + n);
        EXPECT_EQ(numbers.size(), 1) << n.toStdString() << " sent " << numbers.size() << " times";
        expected << n + u'|' + numbers.value(0);
    }
    EXPECT_EQ(Recorded(all), expected);
    // One row and one link of its own for each, besides what the demo company held.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt(), before + all.size());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(DISTINCT ID_A_RENTA) FROM GVA12 WHERE N_COMP LIKE 'A0002%' AND "
                                   "ID_A_RENTA <> 0")),
              QString::number(all.size()));
    // Each program deleted its own files and nothing else is left.
    EXPECT_EQ(Left(), QStringList());
}

// The program is killed after the agency answered and before the answer was
// recorded; the next run records it (with the numbers of that first file)
// before sending its own.
TEST_F(SendingFaults, KilledAfterThePostTheNextRunRecordsTheReply)
{
    const QStringList first = AddInvoices(0, 3);
    const QStringList second = AddInvoices(3, 2);
    const QString gate = dir.file(QStringLiteral("responder"));
    agency.acceptEveryDocument(gate);
    auto driver = StartDriver(WriteDocuments(QStringLiteral("primero"), first));
    ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == 1; }));
    {
        // The company database is busy when the reply comes: the write-back waits.
        auto other = Connect();
        other->StartTransaction();
        testsupport::writeAll(gate, "ya");
        ASSERT_TRUE(WaitFor([&] {
            return !QDir(System()).entryList({QStringLiteral("TB_*_FileLogRentas.xml")}).isEmpty();
        }));
        driver->kill();
        ASSERT_TRUE(driver->waitForFinished(10000));
        other->Rollback();
    }
    EXPECT_EQ(Recorded(first), Expected(first, QStringLiteral("0")));
    const QString base = PostedFiles(agency).value(0).file.chopped(4);
    EXPECT_EQ(Left(), (QStringList{base + QStringLiteral(".txt"), base + QStringLiteral("_Envio.json"),
                                   base + QStringLiteral("_FileLogRentas.xml")}));

    agency.acceptEveryDocument();
    QString out;
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("segundo"), second)), out), 0)
        << out.toStdString() << errors.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Se completó el envío interrumpido del archivo ") + base
                             + QStringLiteral(".txt: 3 comprobante(s)")))
        << out.toStdString();
    const QList<Posted> posted = PostedFiles(agency);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(0).codes.size(), 3);
    EXPECT_EQ(posted.at(1).codes, (QStringList{QStringLiteral("01 ") + second.at(0), QStringLiteral("01 ") + second.at(1)}));
    EXPECT_EQ(Recorded(first), Expected(first, posted.at(0).number));
    EXPECT_EQ(Recorded(second), Expected(second, posted.at(1).number));
    // Its outcome recorded, nothing of the interrupted sending stays.
    EXPECT_EQ(Left(), QStringList());
}

// Killed while the agency had not answered yet: the next run cannot know
// what the agency did and says so, naming the documents; it records nothing.
// An invoice deleted from the database meanwhile is named too and stays held:
// entered again under its number, the next sending asks, and No sends nothing.
TEST_F(SendingFaults, KilledBeforeTheReplyTheNextRunSaysSo)
{
    const struct
    {
        const char *name;
        bool deleted; // the first invoice deleted before the next start, then entered again
    } cases[] = {
        {"as it was", false},
        {"its invoice deleted before the next start", true},
    };
    const QStringList invoices = AddInvoices(0, 2 * int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList first = invoices.mid(2 * i, 2);
        const QString documents = WriteDocuments(QStringLiteral("primero"), first);
        const QString base = KilledWhileWaiting(documents);
        ASSERT_FALSE(base.isEmpty()) << c.name;
        if (c.deleted) {
            auto db = Connect();
            db->Execute(QStringLiteral("CREATE TABLE GVA12_BORRADA AS SELECT * FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = ?"),
                        {platform::db::DbValue(first.at(0))});
            db->Execute(QStringLiteral("DELETE FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = ?"),
                        {platform::db::DbValue(first.at(0))});
        }

        agency.acceptEveryDocument();
        QString out;
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("nada"), {})), out), 0) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("se interrumpió sin que se guardara la respuesta de Rentas")))
            << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + first.at(0) + QStringLiteral(" FAC ") + first.at(1)))
            << c.name << '\n' << out.toStdString();
        EXPECT_EQ(Recorded(first.mid(1)), Expected(first.mid(1), QStringLiteral("0"))) << c.name;
        // Its file and its record stay as long as what became of them is not known.
        EXPECT_EQ(Left(), (QStringList{base + QStringLiteral(".txt"), base + QStringLiteral("_Incierto.json")})) << c.name;

        if (c.deleted) {
            auto db = Connect();
            db->Execute(QStringLiteral("INSERT INTO GVA12 SELECT * FROM GVA12_BORRADA"));
            db->Execute(QStringLiteral("DROP TABLE GVA12_BORRADA"));
        }
        // Sent again: asked about, both; No sends nothing.
        const qsizetype sent = agency.requests().size();
        EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío "
                                                   "cuyo resultado no se conoce:\nFAC ")
                                    + first.at(0) + QStringLiteral(" (archivo ") + base + QStringLiteral(".txt)\nFAC ")
                                    + first.at(1) + QStringLiteral(" (archivo ") + base + QStringLiteral(".txt)\n")))
            << c.name << '\n' << errors.toStdString();
        EXPECT_EQ(agency.requests().size(), sent) << c.name;
        EXPECT_EQ(Recorded(first), Expected(first, QStringLiteral("0"))) << c.name;
        EXPECT_EQ(Left(), (QStringList{base + QStringLiteral(".txt"), base + QStringLiteral("_Incierto.json")})) << c.name;
        for (const QString &f : Left())
            QFile::remove(QDir(System()).filePath(f));
    }
}

// A company database another program holds a write transaction on: nothing
// is posted, the cause is named, nothing is written or left.
TEST_F(SendingFaults, DatabaseLockedByAnotherProgram)
{
    QProcess holder;
    holder.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sqlite3, sys\n"
                                                       "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                                       "c.execute('BEGIN IMMEDIATE')\n"
                                                       "print('bloqueada', flush=True)\n"
                                                       "sys.stdin.readline()\n"),
                  TDemoInstallation::CompanyDatabase(dir.path())});
    ASSERT_TRUE(holder.waitForReadyRead(15000));
    const QString rows = Value(QStringLiteral("SELECT COUNT(*) FROM GVA124"));
    const QString links = Value(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0"));
    agency.acceptEveryDocument();
    QString out;
    EXPECT_EQ(RunDriver(out), 1);
    holder.write("\n");
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("la base de datos de la empresa está bloqueada por otro proceso")))
        << out.toStdString();
    EXPECT_TRUE(agency.requests().isEmpty());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GVA124")), rows);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0")), links);
    EXPECT_EQ(Left(), QStringList());
}

// Full and read-only file systems, each a small file system of its own in a
// private mount namespace around the driver (unshare): the system folder
// full, or with room for the sending's own files but not the reply; the data
// folder full; the data folder read-only.
TEST_F(SendingFaults, FullOrReadOnlyFileSystems)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "this machine allows no private mount namespace (unshare -rm)";
    // The folder's files are copied into the new file system mounted over it,
    // and what the folder holds at the end is listed outside it.
    const QString keep = dir.file(QStringLiteral("copia"));
    const QString listing = dir.file(QStringLiteral("listado"));
    const QString mountFull = QStringLiteral(
        "set -e; rm -rf \"$K\"; cp -a \"$F\" \"$K\"; mount -t tmpfs -o size=512k tmpfs \"$F\"; cp -a \"$K\"/. \"$F\"/; "
        "cat /dev/zero > \"$F/relleno\" 2>/dev/null || true; ");
    const struct
    {
        const char *name;
        QString folder;
        QString setup;
        bool posted;
        const char *outcome;
        const char *said;
    } cases[] = {
        // The system's reason follows the usual sentence.
        {"system folder full", System(), mountFull, false, "ArchivoNoGenerado",
         "No se pudo grabar el archivo para Rentas en la carpeta %1. El archivo no se envió. Causa: No se pudo "
         "escribir %1/TB_"},
        // Three pages: the sending's record, its COT file and the counter of file names, then nothing for the reply.
        {"no room for the reply", System(), mountFull + QStringLiteral("truncate -s -12288 \"$F/relleno\"; "), true,
         "Procesado", "La respuesta de Rentas no pudo guardarse en la carpeta"},
        {"data folder full", Data(), mountFull, false, "ArchivoNoGenerado",
         "el disco de la base de datos de la empresa está lleno"},
        {"data folder read-only", Data(),
         QStringLiteral("set -e; mount --bind \"$F\" \"$F\"; mount -o remount,ro,bind \"$F\"; "), false,
         "ArchivoNoGenerado", "la base de datos de la empresa es de sólo lectura"},
    };
    agency.acceptEveryDocument();
    const QString documents = WriteDocuments(QStringLiteral("una-factura"), {QStringLiteral("A000100000101")});
    const QString company = TDemoInstallation::CompanyDatabase(dir.path());
    const int rows = Value(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt();
    for (const auto &c : cases) {
        const qsizetype before = agency.requests().size();
        // The company database as the run left it, also when it lived in the private file system.
        const QString after = dir.file(QStringLiteral("despues.db"));
        QFile::remove(after);
        const QString script = c.setup + QStringLiteral("set +e; \"$@\"; code=$?; ls -A \"$F\" > \"$L\"; "
                                                        "cp \"$DB\" \"$A\"; exit $code");
        QProcessEnvironment env;
        env.insert(QStringLiteral("F"), c.folder);
        env.insert(QStringLiteral("K"), keep);
        env.insert(QStringLiteral("L"), listing);
        env.insert(QStringLiteral("DB"), company);
        env.insert(QStringLiteral("A"), after);
        auto p = StartDriver(documents, env,
                             {QStringLiteral("unshare"), QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                              script, QStringLiteral("sh")});
        QString out;
        const int code = Finish(*p, out);
        EXPECT_EQ(code, c.posted ? 0 : 1) << c.name << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\t") + QString::fromLatin1(c.outcome) + u' '))
            << c.name << '\n' << out.toStdString() << errors.toStdString();
        QString said = QString::fromUtf8(c.said);
        if (said.contains(QLatin1String("%1")))
            said = said.arg(c.folder);
        EXPECT_TRUE(out.contains(said)) << c.name << '\n' << out.toStdString();
        if (c.folder == System() && !c.posted) {
            EXPECT_TRUE(out.contains(QStringLiteral(": No space left on device."))) << c.name << '\n' << out.toStdString();
        }
        EXPECT_EQ(agency.requests().size() - before, c.posted ? 1 : 0) << c.name;
        // Recorded exactly when the file went out; nothing half written.
        {
            TCB4DataBaseMV db;
            db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + after);
            db.Open();
            const auto rs = db.OpenQuery(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM GVA124), (SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND "
                "N_COMP = 'A000100000101')"));
            EXPECT_EQ(rs->value(0).toInt32(), rows + (c.posted ? 1 : 0)) << c.name;
            EXPECT_EQ(rs->value(1).toInt32() != 0, c.posted) << c.name;
        }
        // Nothing of the sending stays in the folder: no empty or cut file, no reply, no record.
        const QStringList kept = QString::fromUtf8(testsupport::readAll(listing)).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &f : kept)
            EXPECT_FALSE(f.startsWith(QLatin1String("TB_")) || f.contains(QLatin1String(".tmp")))
                << c.name << ": " << f.toStdString();
        Connect()->Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 0 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'"));
        Connect()->Execute(QStringLiteral("DELETE FROM GVA124 WHERE FILLER <> '000001'"));
    }
}

// Workstation A's file reaches the agency and A is killed before the reply is
// stored, while B waits its turn with the same invoice: B holds the invoice
// back and says so, and so does a later sending, whose clerk keeps the
// default answer of the question.
TEST_F(SendingFaults, KilledAfterThePostAnotherWorkstationHoldsItsDocumentsBack)
{
    const QStringList shared = AddInvoices(0, 1);
    const QStringList own = AddInvoices(1, 1);
    agency.acceptEveryDocument(dir.file(QStringLiteral("nunca")));
    auto a = StartDriver(WriteDocuments(QStringLiteral("a"), shared));
    ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == 1; }));
    QProcessEnvironment env;
    const QString waiting = dir.file(QStringLiteral("b-esperando"));
    env.insert(QStringLiteral("GENCOT_E2E_ESPERANDO"), waiting);
    auto b = StartDriver(WriteDocuments(QStringLiteral("b"), shared + own), env);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(waiting); }));
    agency.acceptEveryDocument();
    a->kill();
    ASSERT_TRUE(a->waitForFinished(10000));

    QString out;
    EXPECT_EQ(Finish(*b, out), 1) << out.toStdString() << errors.toStdString();
    const QString fileA = PostedFiles(agency).value(0).file;
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tComprobantesRetenidos "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + shared.at(0) + QStringLiteral(" - se envió en el archivo ") + fileA
                             + QStringLiteral(", cuyo resultado no se conoce")))
        << out.toStdString();
    QList<Posted> posted = PostedFiles(agency);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(0).codes, QStringList{QStringLiteral("01 ") + shared.at(0)});
    EXPECT_EQ(posted.at(1).codes, QStringList{QStringLiteral("01 ") + own.at(0)});
    EXPECT_EQ(Recorded(own), Expected(own, posted.at(1).number));
    EXPECT_EQ(Recorded(shared), Expected(shared, QStringLiteral("0")));

    // The next sending asks; the clerk keeps No, and nothing is posted.
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("c"), shared)), out), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << out.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío "
                                               "cuyo resultado no se conoce:\nFAC ")
                                + shared.at(0) + QStringLiteral(" (archivo ") + fileA + u')'))
        << errors.toStdString();
    EXPECT_EQ(agency.requests().size(), 2);
    EXPECT_EQ(Left(), (QStringList{fileA, fileA.chopped(4) + QStringLiteral("_Incierto.json")}));
}

// The agency's front answers a 502 page after the file reached it: the
// outcome is unknown, so the sending's record stays; another workstation
// neither posts the invoice again nor forgets it, until its clerk, having
// checked with the agency, says to send it again. Then it is recorded and
// the first sending's files go, but for the page kept for the clerk.
TEST_F(SendingFaults, UnknownOutcomeIsKnownToEveryLaterSending)
{
    const QStringList invoice = AddInvoices(0, 1);
    agency.answer(502, QByteArrayLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>"),
                  QByteArrayLiteral("text/html"));
    QString out;
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("a"), invoice)), out), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tEnvioSinRespuesta "))) << out.toStdString();
    const QString fileA = PostedFiles(agency).value(0).file;
    const QString page = QStringLiteral("^") + fileA.chopped(4) + QStringLiteral("_RespuestaRentas_\\d{8}_\\d{6}\\.txt$");
    QStringList left = Left();
    ASSERT_EQ(left.size(), 3) << left.join(u' ').toStdString();
    EXPECT_EQ(left.at(0), fileA);
    EXPECT_EQ(left.at(1), fileA.chopped(4) + QStringLiteral("_Incierto.json"));
    EXPECT_TRUE(QRegularExpression(page).match(left.at(2)).hasMatch()) << left.at(2).toStdString();

    agency.acceptEveryDocument();
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("b"), invoice)), out), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - se envió en el archivo ") + fileA
                             + QStringLiteral(", cuyo resultado no se conoce")))
        << out.toStdString();
    EXPECT_EQ(agency.requests().size(), 1);

    QProcessEnvironment yes;
    yes.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("c"), invoice), yes), out), 0)
        << out.toStdString() << errors.toStdString();
    const QList<Posted> posted = PostedFiles(agency);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(1).codes, QStringList{QStringLiteral("01 ") + invoice.at(0)});
    EXPECT_EQ(Recorded(invoice), Expected(invoice, posted.at(1).number));
    left = Left();
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(QRegularExpression(page).match(left.at(0)).hasMatch()) << left.at(0).toStdString();
}

// A workstation that starts while another ends its sending never takes the
// other's finished sending for an interrupted one: the record goes before
// the turn does. The first workstation is held just before it deletes its
// record; the second starts then.
TEST_F(SendingFaults, ARecordGoesBeforeTheTurnIsReleased)
{
    const QStringList first = AddInvoices(0, 1);
    const QStringList second = AddInvoices(1, 1);
    agency.acceptEveryDocument();
    const QString gate = dir.file(QStringLiteral("borrar"));
    QProcessEnvironment held;
    PausarEn(held, "SUFIJO", QStringLiteral("_Envio.json"), gate);
    auto a = StartDriver(WriteDocuments(QStringLiteral("a"), first), held);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(gate + QStringLiteral(".esperando")); }));
    QProcessEnvironment env;
    const QString waiting = dir.file(QStringLiteral("b-esperando"));
    env.insert(QStringLiteral("GENCOT_E2E_ESPERANDO"), waiting);
    auto b = StartDriver(WriteDocuments(QStringLiteral("b"), second), env);
    // B waits for A's turn, or, were the turn free, goes on alone.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(waiting) || b->waitForFinished(10); }));
    testsupport::writeAll(gate, "ya");
    QString out;
    EXPECT_EQ(Finish(*a, out), 0) << out.toStdString() << errors.toStdString();
    EXPECT_EQ(Finish(*b, out), 0) << out.toStdString() << errors.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("[al iniciar]"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("se interrumpió"))) << out.toStdString();
    const QList<Posted> posted = PostedFiles(agency);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(Recorded(first), Expected(first, posted.at(0).number));
    EXPECT_EQ(Recorded(second), Expected(second, posted.at(1).number));
    EXPECT_EQ(Left(), QStringList());
}

// The agency accepted, but the company database refuses the write-back: the
// reply and the record stay pending. Another workstation has the invoice in
// its grid meanwhile; its start cannot record the reply yet, its sending does
// (with the first file's number) and leaves the invoice out of its file.
TEST_F(SendingFaults, AFailedWriteBackIsRecordedByTheNextSending)
{
    const QStringList first = AddInvoices(0, 1);
    const QStringList second = AddInvoices(1, 1);
    agency.acceptEveryDocument();
    Connect()->Execute(QStringLiteral("CREATE TRIGGER LLENA BEFORE INSERT ON GVA124 BEGIN SELECT RAISE(ABORT, "
                                      "'database or disk is full'); END"));
    QString out;
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("a"), first)), out), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tAceptadosSinGrabar "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("La respuesta de Rentas queda pendiente"))) << out.toStdString();
    const QString base = PostedFiles(agency).value(0).file.chopped(4);
    for (const QString &f : {QStringLiteral(".txt"), QStringLiteral("_Envio.json"), QStringLiteral("_FileLogRentas.xml")})
        EXPECT_TRUE(Left().contains(base + f)) << f.toStdString();

    QProcessEnvironment env;
    const QString ready = dir.file(QStringLiteral("b-listo"));
    const QString start = dir.file(QStringLiteral("b-partida"));
    env.insert(QStringLiteral("GENCOT_E2E_LISTO"), ready);
    env.insert(QStringLiteral("GENCOT_E2E_PARTIDA"), start);
    auto b = StartDriver(WriteDocuments(QStringLiteral("b"), first + second), env);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(ready); }));
    Connect()->Execute(QStringLiteral("DROP TRIGGER LLENA"));
    testsupport::writeAll(start, "ya");
    EXPECT_EQ(Finish(*b, out), 0) << out.toStdString() << errors.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("no pudo registrarse todavía"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Se completó el envío interrumpido del archivo ") + base
                             + QStringLiteral(".txt: 1 comprobante(s)")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("no se enviaron: ya se registraron"))) << out.toStdString();
    const QList<Posted> posted = PostedFiles(agency);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(1).codes, QStringList{QStringLiteral("01 ") + second.at(0)});
    EXPECT_EQ(Recorded(first), Expected(first, posted.at(0).number));
    EXPECT_EQ(Recorded(second), Expected(second, posted.at(1).number));
    // Only the copy of the reply given to the clerk with the failure stays.
    for (const QString &f : Left())
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + base + QStringLiteral("_FileLogRentas_\\d{8}_\\d{6}\\.xml$"))
                        .match(f)
                        .hasMatch())
            << f.toStdString();
}

// Four workstations send round after round, each with invoices of its own
// and invoices all of them have in their grid, and some are killed
// (SIGKILL) at random moments of their sending. After one more start: no
// invoice reached the agency twice (no clerk said to send one again), and
// every document of every file the agency accepted is recorded with that
// file's number, or is held back by a record of unknown outcome.
TEST_F(SendingFaults, FourWorkstationsKilledAtRandom)
{
    constexpr int kRounds = 5;
    constexpr int kWorkstations = 4;
    constexpr int kOwn = 2;
    constexpr int kShared = 2;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    int next = 0;
    int killed = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The agency holds its first answers of the round for a while, so
        // some workstations die with their file posted and unanswered.
        const QString gate = dir.file(QStringLiteral("responder-%1").arg(round));
        agency.acceptEveryDocument(gate);
        const qint64 answerAt = random.bounded(800);
        const QStringList shared = AddInvoices(next, kShared);
        next += kShared;
        const QString start = dir.file(QStringLiteral("partida-%1").arg(round));
        std::unique_ptr<QProcess> drivers[kWorkstations];
        qint64 killAt[kWorkstations];
        for (int w = 0; w < kWorkstations; ++w) {
            const QStringList own = AddInvoices(next, kOwn);
            next += kOwn;
            QProcessEnvironment env;
            env.insert(QStringLiteral("GENCOT_E2E_LISTO"), dir.file(QStringLiteral("listo-%1-%2").arg(round).arg(w)));
            env.insert(QStringLiteral("GENCOT_E2E_PARTIDA"), start);
            drivers[w] = StartDriver(WriteDocuments(QStringLiteral("docs-%1-%2").arg(round).arg(w),
                                                    w % 2 == 0 ? shared + own : own + shared),
                                     env);
            // About one in three is killed, somewhere in its first second of sending.
            killAt[w] = random.bounded(3) == 0 ? random.bounded(1000) : -1;
        }
        ASSERT_TRUE(WaitFor([&] {
            for (int w = 0; w < kWorkstations; ++w)
                if (!QFile::exists(dir.file(QStringLiteral("listo-%1-%2").arg(round).arg(w))))
                    return false;
            return true;
        })) << "round " << round;
        testsupport::writeAll(start, "ya");
        QElapsedTimer since;
        since.start();
        WaitFor([&] {
            bool pending = !QFile::exists(gate);
            if (pending && since.elapsed() >= answerAt) {
                testsupport::writeAll(gate, "ya");
                pending = false;
            }
            for (int w = 0; w < kWorkstations; ++w) {
                if (killAt[w] < 0)
                    continue;
                if (since.elapsed() >= killAt[w]) {
                    if (drivers[w]->state() != QProcess::NotRunning) {
                        drivers[w]->kill();
                        ++killed;
                    }
                    killAt[w] = -1;
                } else {
                    pending = true;
                }
            }
            return !pending;
        });
        for (auto &d : drivers) {
            QString out;
            Finish(*d, out);
        }
    }
    // A start records what was left pending and turns what was cut off into records of unknown outcome.
    agency.acceptEveryDocument();
    QString out;
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("nada"), {})), out), 0) << out.toStdString();

    // The documents held back by records of unknown outcome.
    QSet<QString> held;
    for (const QString &f : QDir(System()).entryList({QStringLiteral("TB_*_Incierto.json")}, QDir::Files)) {
        TEnvioCOT e;
        ASSERT_TRUE(TEnvioCOT::FromJson(testsupport::readAll(QDir(System()).filePath(f)), e)) << f.toStdString();
        for (const TDocumentoEnviado &d : std::as_const(e.Documentos))
            held.insert(d.Numero);
    }
    QHash<QString, int> times;
    for (const Posted &p : PostedFiles(agency)) {
        for (const QString &code : p.codes) {
            const QString invoice = code.mid(3);
            ++times[invoice];
            const QString recorded = Recorded({invoice}).value(0).section(u'|', 1);
            EXPECT_TRUE(recorded == p.number || (recorded == QLatin1String("0") && held.contains(invoice)))
                << invoice.toStdString() << " of file " << p.file.toStdString() << " (number " << p.number.toStdString()
                << ") recorded as " << recorded.toStdString();
        }
    }
    for (auto t = times.cbegin(); t != times.cend(); ++t)
        EXPECT_EQ(t.value(), 1) << t.key().toStdString() << " posted " << t.value() << " times";
    // Nothing is left pending: no reply waits to be recorded.
    EXPECT_TRUE(QDir(System()).entryList({QStringLiteral("TB_*_Envio.json"), QStringLiteral("TB_*_FileLogRentas.xml")},
                                         QDir::Files)
                    .isEmpty());
    RecordProperty("killed", killed);
}

namespace {

const QByteArray kBadGateway = QByteArrayLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>");

// Every file under a folder (links as links), with its contents: what a
// sending must leave as it was. The logs, the settings and the turn's lock
// are the program's own to write.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QFileInfo info(f);
        const QString name = QDir(folder).relativeFilePath(f);
        if (name.startsWith(QLatin1String("appdata/")) || name == QLatin1String("system/EnvioCOT.lock"))
            continue;
        files.insert(name,
                     info.isSymLink() ? QByteArray("-> ") + QFile::encodeName(info.symLinkTarget())
                                      : testsupport::readAll(f));
    }
    return files;
}

} // namespace

// Records planted in the system folder whose contents name a path or
// another company: the start and the sending refuse them, name them to the
// clerk and post nothing; no file outside the system folder (the company
// database, the clerk's files) is deleted or written, and the records stay
// for the clerk. Once the clerk takes the record away, the sending goes.
TEST_F(SendingFaults, RecordsNamingAnotherPathAreRefusedAndTouchNothing)
{
    const QString base = QStringLiteral("TB_30712345671_007012_20261201_000900");
    auto registro = [&](const char *archivo, const char *cuit, const char *numero) {
        return QStringLiteral("{\"archivo\": \"%1\", \"cuit\": \"%2\", \"secuencia\": \"000900\", \"documentos\": "
                              "[{\"tipo\": \"FAC\", \"numero\": \"%3\", \"codigo\": \"01 %3\", \"vinculo\": 0}]}")
            .arg(QLatin1String(archivo), QLatin1String(cuit), QLatin1String(numero))
            .toUtf8();
    };
    const struct
    {
        const char *name;
        QString record;
        QByteArray json;
        QByteArray reply; // a reply of that sending left beside it, when not null
    } cases[] = {
        {"the company database", base + QStringLiteral("_Envio.json"),
         registro("../data/empresa.db", "30712345671", "NOPE"), QByteArray()},
        {"a file above the folder", base + QStringLiteral("_Incierto.json"),
         registro("../afuera.txt", "30712345671", "NOPE"), QByteArray()},
        {"a folder outside, with a real invoice", base + QStringLiteral("_Envio.json"),
         registro("../outside/x.txt", "30712345671", "A000100000101"), QByteArray()},
        {"another company's sending", base + QStringLiteral("_Incierto.json"),
         registro("TB_30712345671_007012_20261201_000900.txt", "20111111112", "A000100000101"), QByteArray()},
        {"another of the company's sendings, with a reply", base + QStringLiteral("_Envio.json"),
         registro("TB_30712345671_007012_20261201_000901.txt", "30712345671", "A000100000101"),
         QByteArrayLiteral("<TBCOMPROBANTE/>")},
    };
    agency.acceptEveryDocument();
    QDir().mkpath(dir.file(QStringLiteral("outside")));
    testsupport::writeAll(dir.file(QStringLiteral("outside/x.txt")), "del usuario");
    testsupport::writeAll(dir.file(QStringLiteral("afuera.txt")), "del usuario");
    const QString documents = WriteDocuments(QStringLiteral("una"), {QStringLiteral("A000100000101")});
    const QStringList links = Rows(QStringLiteral("SELECT T_COMP, N_COMP, ID_A_RENTA FROM GVA12 ORDER BY 1, 2"));
    for (const auto &c : cases) {
        testsupport::writeAll(QDir(System()).filePath(c.record), c.json);
        if (!c.reply.isNull())
            testsupport::writeAll(QDir(System()).filePath(base + QStringLiteral("_FileLogRentas.xml")), c.reply);
        const QMap<QString, QByteArray> before = Snapshot(dir.path());
        QString out;
        EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name;
        EXPECT_TRUE(out.startsWith(QStringLiteral("[al iniciar]\tNo se puede leer el registro de un envío a Rentas")))
            << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(out.contains(c.record + QStringLiteral(": "))) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("quite ese registro de la carpeta"))) << c.name;
        EXPECT_TRUE(agency.requests().isEmpty()) << c.name;
        EXPECT_EQ(Rows(QStringLiteral("SELECT T_COMP, N_COMP, ID_A_RENTA FROM GVA12 ORDER BY 1, 2")), links) << c.name;
        const QMap<QString, QByteArray> after = Snapshot(dir.path());
        EXPECT_EQ(after.keys(), before.keys()) << c.name;
        for (auto f = before.cbegin(); f != before.cend(); ++f)
            EXPECT_EQ(after.value(f.key()), f.value()) << c.name << ": " << f.key().toStdString();
        QFile::remove(QDir(System()).filePath(c.record));
        QFile::remove(QDir(System()).filePath(base + QStringLiteral("_FileLogRentas.xml")));
    }
    // Settled by the clerk: the record taken away, the invoice goes.
    QString out;
    EXPECT_EQ(Finish(*StartDriver(documents), out), 0) << out.toStdString() << errors.toStdString();
    EXPECT_EQ(agency.requests().size(), 1);
    EXPECT_EQ(Left(), QStringList());
}

// A record of unknown outcome that is cut, junk, of the wrong kinds, a link
// or names a company the installation does not have: no sending of the company goes (the invoice it named nor another),
// whatever the clerk would answer, and the clerk is told which file and what
// to do, until the record is taken away.
TEST_F(SendingFaults, AnUnreadableRecordOfUnknownOutcomeHoldsTheCompanyBack)
{
    const QStringList invoice = AddInvoices(0, 1);
    const QStringList other = AddInvoices(1, 1);
    agency.answer(502, kBadGateway, QByteArrayLiteral("text/html"));
    QString out;
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("a"), invoice)), out), 1) << out.toStdString();
    const QString fileA = PostedFiles(agency).value(0).file;
    const QString record = QDir(System()).filePath(fileA.chopped(4) + QStringLiteral("_Incierto.json"));
    const QByteArray whole = testsupport::readAll(record);
    ASSERT_FALSE(whole.isEmpty());
    const QString clerks = dir.file(QStringLiteral("del-usuario.txt"));
    const QString pending = QDir(System()).filePath(fileA.chopped(4) + QStringLiteral("_Envio.json"));
    auto fifo = [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const struct
    {
        const char *name;
        std::function<void()> damage;
        const char *why;
        const char *told = "_Incierto.json: ";
    } cases[] = {
        {"cut in half", [&] { testsupport::writeAll(record, whole.left(whole.size() / 2)); }, "no es un registro completo"},
        {"the file as a number", [&] { testsupport::writeAll(record, "{\"archivo\": 5}"); }, "no es del tipo esperado"},
        {"its documents emptied", [&] {
             QJsonObject o = QJsonDocument::fromJson(whole).object();
             o.insert(QStringLiteral("documentos"), QJsonArray());
             testsupport::writeAll(record, QJsonDocument(o).toJson());
         },
         "no nombra ningún documento"},
        {"junk", [&] { testsupport::writeAll(record, QByteArray(300, '\0')); }, "no es un registro completo"},
        {"past the size of the largest sending's record", [&] {
             QFile f(record);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.resize(TEnvioCOT::TopeRegistro + 1));
         },
         "bytes, más de los"},
        {"a link", [&] {
             QFile::remove(record);
             QFile::link(clerks, record);
         },
         "es un enlace simbólico"},
        {"a link to nothing", [&] {
             QFile::remove(record);
             QFile::link(dir.file(QStringLiteral("nada")), record);
         },
         "es un enlace simbólico"},
        {"a fifo", [&] {
             QFile::remove(record);
             fifo(record);
         },
         "no es un archivo común"},
        {"a folder", [&] {
             QFile::remove(record);
             QDir().mkdir(record);
         },
         "no es un archivo común"},
        {"naming a company the installation does not have", [&] {
             QJsonObject o = QJsonDocument::fromJson(whole).object();
             ASSERT_FALSE(o.value(QStringLiteral("empresa")).toString().isEmpty());
             o.insert(QStringLiteral("empresa"), QStringLiteral("9"));
             testsupport::writeAll(record, QJsonDocument(o).toJson());
         },
         "dice ser de la empresa 9, que no es ninguna empresa de esta instalación con el CUIT 30712345671"},
        {"a fifo under the name of the sending's record", [&] {
             QFile::remove(record);
             fifo(pending);
         },
         "no es un archivo común", "_Envio.json: "},
    };
    agency.acceptEveryDocument();
    QProcessEnvironment yes;
    yes.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
    for (const auto &c : cases) {
        testsupport::writeAll(clerks, whole);
        c.damage();
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("b"), invoice + other), yes), out), 1) << c.name;
        const int at = out.indexOf(QStringLiteral("[resultado]\t"));
        const QString result = out.mid(at);
        EXPECT_TRUE(result.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(result.contains(fileA.chopped(4) + QString::fromLatin1(c.told))) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(result.contains(QString::fromUtf8(c.why))) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(result.contains(QStringLiteral("no se envía ningún comprobante de la empresa hasta resolverlo")))
            << c.name;
        EXPECT_FALSE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes"))) << c.name << errors.toStdString();
        EXPECT_EQ(agency.requests().size(), 1) << c.name;
        EXPECT_EQ(Recorded(invoice + other), Expected(invoice + other, QStringLiteral("0"))) << c.name;
        EXPECT_EQ(testsupport::readAll(clerks), whole) << c.name;
        // The COT file is the only list of what that sending carried.
        EXPECT_TRUE(QFileInfo::exists(QDir(System()).filePath(fileA))) << c.name;
        QFile::remove(record);
        QDir().rmdir(record);
        QFile::remove(pending);
        testsupport::writeAll(record, whole);
    }
    // The clerk checked with the agency and took the record away: both go.
    QFile::remove(record);
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("c"), invoice + other)), out), 0)
        << out.toStdString() << errors.toStdString();
    EXPECT_EQ(PostedFiles(agency).value(1).codes,
              (QStringList{QStringLiteral("01 ") + invoice.at(0), QStringLiteral("01 ") + other.at(0)}));
}

// A link planted under the name a sending's record of unknown outcome takes,
// while it waits for the agency or after it was killed: the record is never
// written through it (the clerk's file stays whole), the clerk is told, the
// sending's own record stays, and no later sending posts anything while the
// link is there.
TEST_F(SendingFaults, ALinkAtARecordsNameIsNeverWrittenThrough)
{
    const QString clerks = dir.file(QStringLiteral("del-usuario.txt"));
    const struct
    {
        const char *name;
        bool killed;
    } cases[] = {{"while it waits for the answer", false}, {"after it was killed", true}};
    int next = 0;
    for (const auto &c : cases) {
        const QStringList invoice = AddInvoices(next++, 1);
        const QString gate = dir.file(QStringLiteral("responder-%1").arg(next));
        agency.answer(502, kBadGateway, QByteArrayLiteral("text/html"), gate);
        testsupport::writeAll(clerks, "del usuario");
        const qsizetype before = agency.requests().size();
        auto a = StartDriver(WriteDocuments(QStringLiteral("a"), invoice));
        ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == before + 1; })) << c.name;
        const QString base = PostedFiles(agency).value(before).file.chopped(4);
        const QString link = QDir(System()).filePath(base + QStringLiteral("_Incierto.json"));
        ASSERT_TRUE(QFile::link(clerks, link)) << c.name;
        QString out;
        if (c.killed) {
            a->kill();
            ASSERT_TRUE(a->waitForFinished(10000));
            testsupport::writeAll(gate, "ya");
            agency.acceptEveryDocument();
            EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("b"), invoice)), out), 1) << c.name;
            EXPECT_TRUE(out.startsWith(QStringLiteral("[al iniciar]\t"))) << c.name << '\n' << out.toStdString();
        } else {
            testsupport::writeAll(gate, "ya");
            EXPECT_EQ(Finish(*a, out), 1) << c.name;
            EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tEnvioSinRespuesta "))) << c.name << out.toStdString();
        }
        EXPECT_TRUE(out.contains(link + QStringLiteral(" es un enlace simbólico"))) << c.name << '\n' << out.toStdString();
        EXPECT_EQ(testsupport::readAll(clerks), QByteArray("del usuario")) << c.name;
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.name;
        EXPECT_TRUE(QFile::exists(QDir(System()).filePath(base + QStringLiteral("_Envio.json")))) << c.name;

        // Another sending of the invoice, whatever its clerk would answer, does not post it.
        agency.acceptEveryDocument();
        QProcessEnvironment yes;
        yes.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("c"), invoice), yes), out), 1) << c.name;
        // The link stands where a record of unknown outcome goes: it is one that cannot be read.
        const QString result = out.mid(out.indexOf(QStringLiteral("[resultado]\t")));
        EXPECT_TRUE(result.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(result.contains(base + QStringLiteral("_Incierto.json: ") + link + QStringLiteral(" es un enlace simbólico")))
            << c.name << '\n' << out.toStdString();
        EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
        EXPECT_EQ(testsupport::readAll(clerks), QByteArray("del usuario")) << c.name;
        QFile::remove(link);
    }
}

// An invoice whose outcome is unknown from file A is posted again by a clerk
// who said Yes (file B), and that answer is lost too. A third workstation was
// asked about A only, and waited for the turn while B was under way: B's
// record appeared after its question, so the invoice is held back. The next
// question names both files, and its Yes sends the invoice.
TEST_F(SendingFaults, TheResendQuestionCoversOnlyTheSendingsItNamed)
{
    const QStringList invoice = AddInvoices(0, 1);
    agency.answer(502, kBadGateway, QByteArrayLiteral("text/html"));
    QString out;
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("a"), invoice)), out), 1) << out.toStdString();
    const QString fileA = PostedFiles(agency).value(0).file;

    QProcessEnvironment yes;
    yes.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
    const QString gate = dir.file(QStringLiteral("responder"));
    agency.answer(502, kBadGateway, QByteArrayLiteral("text/html"), gate);
    auto b = StartDriver(WriteDocuments(QStringLiteral("b"), invoice), yes);
    ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == 2; }));
    QProcessEnvironment waits = yes;
    const QString waiting = dir.file(QStringLiteral("c-esperando"));
    waits.insert(QStringLiteral("GENCOT_E2E_ESPERANDO"), waiting);
    auto c = StartDriver(WriteDocuments(QStringLiteral("c"), invoice), waits);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(waiting); }));
    testsupport::writeAll(gate, "ya");
    EXPECT_EQ(Finish(*b, out), 1) << out.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tEnvioSinRespuesta "))) << out.toStdString();
    const QString fileB = PostedFiles(agency).value(1).file;
    agency.acceptEveryDocument();
    EXPECT_EQ(Finish(*c, out), 1) << out.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("\nFAC ") + invoice.at(0) + QStringLiteral(" (archivo ") + fileA
                                + QStringLiteral(")\n")))
        << errors.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - se envió en los archivos ") + fileA
                             + QStringLiteral(", ") + fileB + QStringLiteral(", cuyo resultado no se conoce (un envío de "
                                                                              "resultado desconocido que lo incluye apareció "
                                                                              "después de su respuesta")))
        << out.toStdString();
    EXPECT_EQ(agency.requests().size(), 2);

    // A record that lists the invoice twice still names its file once.
    const QString registroA = QDir(System()).filePath(fileA.chopped(4) + QStringLiteral("_Incierto.json"));
    QJsonObject registro = QJsonDocument::fromJson(testsupport::readAll(registroA)).object();
    QJsonArray documentos = registro.value(QStringLiteral("documentos")).toArray();
    ASSERT_FALSE(documentos.isEmpty()) << registroA.toStdString();
    documentos.append(documentos.at(0));
    registro.insert(QStringLiteral("documentos"), documentos);
    testsupport::writeAll(registroA, QJsonDocument(registro).toJson());

    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("d"), invoice), yes), out), 0)
        << out.toStdString() << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("\nFAC ") + invoice.at(0) + QStringLiteral(" (archivos ") + fileA
                                + QStringLiteral(", ") + fileB + QStringLiteral(")\n")))
        << errors.toStdString();
    const QList<Posted> posted = PostedFiles(agency);
    ASSERT_EQ(posted.size(), 3);
    EXPECT_EQ(Recorded(invoice), Expected(invoice, posted.at(2).number));
    // Settled: no record of either is left, only the pages kept for the clerk.
    for (const QString &f : Left())
        EXPECT_TRUE(f.contains(QLatin1String("_RespuestaRentas_"))) << f.toStdString();
}

// Records of unknown outcome planted by the hundred, all naming one invoice:
// the question, the result and the audit line name a few of their files and
// count the rest, so the box and its buttons fit a screen. His Yes covers
// every one of them, and once the invoice is recorded they all go.
TEST_F(SendingFaults, ManyRecordsNamingOneInvoiceMakeAShortQuestion)
{
    const QStringList invoice = AddInvoices(0, 1);
    agency.answer(502, kBadGateway, QByteArrayLiteral("text/html"));
    QString out;
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("a"), invoice)), out), 1) << out.toStdString();
    const QString file = PostedFiles(agency).value(0).file;
    const QString record = QDir(System()).filePath(file.chopped(4) + QStringLiteral("_Incierto.json"));
    const QJsonObject whole = QJsonDocument::fromJson(testsupport::readAll(record)).object();
    ASSERT_FALSE(whole.isEmpty()) << record.toStdString();
    const QString sequence = TEnvioCOT::SecuenciaDe(file.chopped(4));
    const int planted = 300;
    auto sequenceOf = [&](int i) {
        return QStringLiteral("%1").arg(sequence.toInt() + 1000 + i, int(sequence.size()), 10, QChar(u'0'));
    };
    for (int i = 1; i <= planted; ++i) {
        const QString seq = sequenceOf(i);
        const QString base = file.chopped(4).chopped(sequence.size()) + seq;
        QJsonObject o = whole;
        o.insert(QStringLiteral("archivo"), base + QStringLiteral(".txt"));
        o.insert(QStringLiteral("secuencia"), seq);
        testsupport::writeAll(QDir(System()).filePath(base + QStringLiteral("_Incierto.json")), QJsonDocument(o).toJson());
    }
    agency.acceptEveryDocument();
    const QString logs = TDemoInstallation::CommonAppData(dir.path()) + QStringLiteral("/Quarv/Logs");
    const QString logged = testsupport::logFilesText(logs);
    const QString documents = WriteDocuments(QStringLiteral("b"), invoice);
    EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << out.left(2000).toStdString();
    const QString folded = QStringLiteral(", ... y %1 más").arg(planted + 1 - 3);
    const qsizetype at = errors.indexOf(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado"));
    ASSERT_GE(at, 0) << errors.left(2000).toStdString();
    const QString question = errors.mid(at, errors.indexOf(QStringLiteral("¿Desea enviarlos nuevamente?"), at) - at);
    EXPECT_TRUE(question.contains(QStringLiteral("\nFAC ") + invoice.at(0) + QStringLiteral(" (archivos ") + file
                                  + QStringLiteral(", ")))
        << question.left(2000).toStdString();
    EXPECT_TRUE(question.contains(folded + u')')) << question.left(2000).toStdString();
    EXPECT_LT(question.size(), 1000) << question.left(2000).toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - se envió en los archivos ") + file))
        << out.left(2000).toStdString();
    EXPECT_TRUE(out.contains(folded + QStringLiteral(", cuyo resultado no se conoce"))) << out.left(2000).toStdString();
    EXPECT_LT(out.size(), 3000) << out.left(2000).toStdString();
    const QString log = testsupport::logFilesText(logs).mid(logged.size());
    EXPECT_TRUE(log.contains(QStringLiteral("Reenvío de comprobantes de resultado desconocido: No - FAC ")))
        << log.left(2000).toStdString();
    EXPECT_FALSE(log.contains(file.chopped(4).chopped(sequence.size()) + sequenceOf(planted)))
        << log.left(2000).toStdString();
    EXPECT_EQ(agency.requests().size(), 1);

    QProcessEnvironment yes;
    yes.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
    EXPECT_EQ(Finish(*StartDriver(documents, yes), out), 0) << out.left(2000).toStdString();
    ASSERT_EQ(agency.requests().size(), 2);
    EXPECT_EQ(Recorded(invoice), Expected(invoice, PostedFiles(agency).at(1).number));
    for (const QString &f : Left())
        EXPECT_TRUE(f.contains(QLatin1String("_RespuestaRentas_"))) << f.toStdString();
}

// A sending that ended well deletes its COT file before its record: killed
// between the two, or its COT file's delete refused (strace injects the
// error), no COT file outlives its record for good: the next sending clears
// the COT files no record names, and leaves alone another company's, names
// of another form and a file under a COT file's name that is not one.
TEST_F(SendingFaults, NoCotFileOutlivesItsRecord)
{
    agency.acceptEveryDocument();
    const QStringList first = AddInvoices(0, 1);
    const QString gate = dir.file(QStringLiteral("borrar"));
    QProcessEnvironment held;
    PausarEn(held, "SUFIJO", QStringLiteral("_Envio.json"), gate);
    auto a = StartDriver(WriteDocuments(QStringLiteral("a"), first), held);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(gate + QStringLiteral(".esperando")); }));
    const QString base = PostedFiles(agency).value(0).file.chopped(4);
    // Its reply and its COT file are gone; its record is next.
    EXPECT_EQ(Left(), QStringList{base + QStringLiteral("_Envio.json")});
    a->kill();
    ASSERT_TRUE(a->waitForFinished(10000));

    const QStringList second = AddInvoices(1, 1);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString next = QStringLiteral("%1").arg(Value(QStringLiteral("SELECT MAX(CAST(FILLER AS INTEGER)) + 1 FROM GVA124")).toInt(),
                                                  6, 10, QLatin1Char('0'));
    const QString cot = QDir(System()).filePath(QStringLiteral("TB_30712345671_007012_") + today + u'_' + next
                                                + QStringLiteral(".txt"));
    QString out;
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("b"), second), {},
                                  {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                                   QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=unlink,unlinkat"),
                                   QStringLiteral("-e"), QStringLiteral("inject=unlink,unlinkat:error=EROFS"),
                                   QStringLiteral("-P"), cot}),
                     out),
              0)
        << out.toStdString() << errors.toStdString();
    const QList<Posted> posted = PostedFiles(agency);
    ASSERT_EQ(posted.size(), 2);
    ASSERT_EQ(posted.at(1).file, QFileInfo(cot).fileName());
    EXPECT_EQ(Recorded(first), Expected(first, posted.at(0).number));
    EXPECT_EQ(Recorded(second), Expected(second, posted.at(1).number));
    // Its record went all the same; the COT file stays, named by nothing.
    EXPECT_EQ(Left(), QStringList{QFileInfo(cot).fileName()});

    const QStringList strangers{QStringLiteral("TB_20111111112_007012_20261201_000001.txt"),
                                QStringLiteral("TB_30712345671_007012_20261201_000001.txt"),
                                QStringLiteral("TB_30712345671_notas.txt")};
    for (const QString &f : strangers)
        testsupport::writeAll(QDir(System()).filePath(f), f.startsWith(QLatin1String("TB_2")) ? "01|20111111112\r\n" : "ajeno");
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("c"), AddInvoices(2, 1))), out), 0)
        << out.toStdString() << errors.toStdString();
    EXPECT_EQ(Left(), strangers);
}

// A settled sending whose reply the folder will not let go (strace injects
// the error, which root would not get from the rights): the clerk is told
// which file and what to do, everything else of the sending is done and
// gone; the next sending sets that reply aside, with no record to go by, and
// posts nothing again.
TEST_F(SendingFaults, ASettledSendingsReplyThatCannotBeDeletedIsTold)
{
    const QByteArray refusal = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBError><tipoError>ARCHIVO</tipoError><codigoError>07</codigoError>"
        "<mensajeError>Archivo rechazado.</mensajeError></TBError>\n");
    const struct
    {
        const char *name;
        bool accepted;
        const char *reply;
        int code;
    } cases[] = {
        {"an acceptance", true, "_FileLogRentas.xml", 0},
        {"a refusal", false, "_FileLogRentasError.xml", 1},
    };
    const QStringList invoices = AddInvoices(0, 2 * int(std::size(cases)));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList first{invoices.at(2 * i)}, second{invoices.at(2 * i + 1)};
        if (c.accepted)
            agency.acceptEveryDocument();
        else
            agency.answer(200, refusal, QByteArrayLiteral("text/xml"));
        const qsizetype before = agency.requests().size();
        const QString next = QStringLiteral("%1").arg(
            qMax(Value(QStringLiteral("SELECT COALESCE(MAX(CAST(FILLER AS INTEGER)), 0) + 1 FROM GVA124")).toInt(),
                 QString::fromLatin1(testsupport::readAll(QDir(System()).filePath(QStringLiteral("SecuenciaCOT_30712345671.txt"))))
                         .trimmed()
                         .toInt()
                     + 1),
            6, 10, QLatin1Char('0'));
        const QString base = QStringLiteral("TB_30712345671_007012_") + today + u'_' + next;
        const QString reply = QDir(System()).filePath(base + QString::fromLatin1(c.reply));
        QString out;
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("a"), first), {},
                                      {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"),
                                       QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                       QStringLiteral("trace=unlink,unlinkat"), QStringLiteral("-e"),
                                       QStringLiteral("inject=unlink,unlinkat:error=EACCES"), QStringLiteral("-P"), reply}),
                         out),
                  c.code)
            << c.name << '\n' << out.toStdString() << errors.toStdString();
        ASSERT_EQ(agency.requests().size(), before + 1) << c.name;
        ASSERT_EQ(PostedFiles(agency).last().file, base + QStringLiteral(".txt")) << c.name;
        EXPECT_TRUE(out.contains(QStringLiteral("No se pudieron borrar estos archivos de envíos ya resueltos, que no "
                                                "hacen falta:\n")
                                     .replace(u'\n', u' ')
                                 + QStringLiteral("No se pudo borrar ") + reply))
            << c.name << '\n' << out.toStdString();
        EXPECT_EQ(Recorded(first), Expected(first, c.accepted ? PostedFiles(agency).last().number : QStringLiteral("0")))
            << c.name;
        EXPECT_EQ(Left(), QStringList{QFileInfo(reply).fileName()}) << c.name;

        // The next sending finds the reply with no record beside it.
        agency.acceptEveryDocument();
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("b"), second)), out), 0)
            << c.name << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Se encontró la respuesta de Rentas del envío interrumpido del archivo ")
                                 + base + QStringLiteral(".txt: no quedó el detalle de sus comprobantes")))
            << c.name << '\n' << out.toStdString();
        ASSERT_EQ(agency.requests().size(), before + 2) << c.name;
        EXPECT_EQ(PostedFiles(agency).last().codes, QStringList{QStringLiteral("01 ") + second.at(0)}) << c.name;
        EXPECT_EQ(Recorded(second), Expected(second, PostedFiles(agency).last().number)) << c.name;
        EXPECT_EQ(Recorded(first), Expected(first, c.accepted ? PostedFiles(agency).at(int(before)).number
                                                              : QStringLiteral("0")))
            << c.name;
        // Only the reply set aside for the clerk stays.
        const QStringList left = Left();
        EXPECT_EQ(left.size(), 1) << c.name << '\n' << left.join(u' ').toStdString();
        EXPECT_TRUE(left.value(0).startsWith(QFileInfo(reply).completeBaseName() + u'_')) << c.name;
        for (const QString &f : left)
            QFile::remove(QDir(System()).filePath(f));
    }
}

// The counter of the system folder that keeps a file name from coming round
// again: missing, the database's sequence goes on; behind the database, the
// database wins; ahead, it does, however a clerk typed it (without a line
// end, blanks around it). Junk, a sign, two numbers, too many digits, a link
// or a folder: the clerk is told which file, nothing is posted and nothing is
// written through the link. A next sequence the counter could not hold, or
// the company's table could not record, is refused before the post.
TEST_F(SendingFaults, TheSequenceCounterIsTrustedOnlyAsTheProgramWritesIt)
{
    const QString counter = QDir(System()).filePath(QStringLiteral("SecuenciaCOT_30712345671.txt"));
    const QString clerks = dir.file(QStringLiteral("del-usuario.txt"));
    auto dbNext = [this] {
        return Value(QStringLiteral("SELECT COALESCE(MAX(CAST(FILLER AS INTEGER)), 0) + 1 FROM GVA124")).toInt();
    };
    const struct
    {
        const char *name;
        std::function<void()> plant;
        int sequence; // 0: the database's next; -1: refused
        const char *why = "";
        bool unusable = true; // refused as a counter that cannot be used
    } cases[] = {
        {"missing", [&] { QFile::remove(counter); }, 0},
        {"behind the database", [&] { testsupport::writeAll(counter, "000001\r\n"); }, 0},
        {"ahead of the database", [&] { testsupport::writeAll(counter, "000500\r\n"); }, 501},
        {"a line end of its own", [&] { testsupport::writeAll(counter, "000700\n"); }, 701},
        {"typed without a line end", [&] { testsupport::writeAll(counter, "000800"); }, 801},
        {"blanks around it", [&] { testsupport::writeAll(counter, " 850 \t"); }, 851},
        {"blank lines after it", [&] { testsupport::writeAll(counter, "000870\r\n\r\n"); }, 871},
        {"empty", [&] { testsupport::writeAll(counter, ""); }, -1, "no tiene el número de una secuencia"},
        {"only blanks", [&] { testsupport::writeAll(counter, " \r\n"); }, -1, "no tiene el número de una secuencia"},
        {"junk", [&] { testsupport::writeAll(counter, "siete\r\n"); }, -1, "no tiene el número de una secuencia"},
        {"a sign", [&] { testsupport::writeAll(counter, "+000900\r\n"); }, -1, "no tiene el número de una secuencia"},
        {"two numbers", [&] { testsupport::writeAll(counter, "000900 000901\r\n"); }, -1,
         "no tiene el número de una secuencia"},
        {"more digits than it holds", [&] { testsupport::writeAll(counter, "1000000000000000000\r\n"); }, -1,
         "no tiene el número de una secuencia"},
        {"too long", [&] { testsupport::writeAll(counter, QByteArray(100, '7')); }, -1, "más de los 64 admitidos"},
        {"a link", [&] { QFile::link(clerks, counter); }, -1, "es un enlace simbólico"},
        {"a folder", [&] { QDir().mkdir(counter); }, -1, "no es un archivo común"},
        {"its next one past the digits it holds", [&] { testsupport::writeAll(counter, "999999999999999999\r\n"); }, -1,
         "La secuencia siguiente a 999999999999999999 tiene más de 18 cifras", false},
        {"its next one wider than the company's FILLER",
         [&] {
             NarrowFiller(6);
             testsupport::writeAll(counter, "999999\r\n");
         },
         -1, "La secuencia 1000000 del archivo tiene 7 cifras y la columna FILLER de la tabla GVA124 admite 6", false},
    };
    agency.acceptEveryDocument();
    const QStringList invoices = AddInvoices(0, int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        QFile::remove(counter);
        QDir().rmdir(counter);
        testsupport::writeAll(clerks, "700\r\n");
        c.plant();
        const int next = c.sequence == 0 ? dbNext() : c.sequence;
        const qsizetype before = agency.requests().size();
        const QStringList invoice{invoices.at(i)};
        QString out;
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("una"), invoice)), out), c.sequence < 0 ? 1 : 0)
            << c.name << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_EQ(testsupport::readAll(clerks), QByteArray("700\r\n")) << c.name;
        if (c.sequence < 0) {
            EXPECT_EQ(agency.requests().size(), before) << c.name;
            EXPECT_EQ(out.contains(QStringLiteral("No se puede usar el contador de secuencias de los archivos para "
                                                  "Rentas (")
                                   + counter),
                      c.unusable)
                << c.name << '\n' << out.toStdString();
            EXPECT_TRUE(out.contains(QString::fromUtf8(c.why))) << c.name << '\n' << out.toStdString();
            EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0"))) << c.name;
            continue;
        }
        ASSERT_EQ(agency.requests().size(), before + 1) << c.name;
        const QString sequence = QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));
        EXPECT_TRUE(PostedFiles(agency).last().file.endsWith(u'_' + sequence + QStringLiteral(".txt")))
            << c.name << ": " << PostedFiles(agency).last().file.toStdString();
        EXPECT_EQ(testsupport::readAll(counter), sequence.toLatin1() + "\r\n") << c.name;
        EXPECT_EQ(Recorded(invoice), Expected(invoice, PostedFiles(agency).last().number)) << c.name;
    }
}

// Killed while the counter of the CUIT's file names is replaced (strace
// sends the kill at its rename), when a sending takes its name or when it
// gives the name back after a post that never left: the counter's temporary
// file is left, and the next sending clears it, never a file of another name.
TEST_F(SendingFaults, TheCountersTemporaryFileOfAKilledSendingIsCleared)
{
    const QString stranger = QStringLiteral(".SecuenciaCOT_30712345671.txt.notas.tmp");
    testsupport::writeAll(QDir(System()).filePath(stranger), "del usuario");
    const QRegularExpression temporary(QStringLiteral("^\\.SecuenciaCOT_30712345671\\.txt\\.\\d+-\\d+\\.tmp$"));
    auto temporaries = [&] {
        return QDir(System()).entryList({QStringLiteral(".SecuenciaCOT_*")}, QDir::Files | QDir::Hidden);
    };
    QString unreachable;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        unreachable = QStringLiteral("http://127.0.0.1:%1/cot").arg(closed.serverPort());
    }
    const struct
    {
        const char *name;
        int rename; // the plain rename that is killed: a sending's new files take theirs without replacing
        bool reachable;
    } cases[] = {
        {"killed as it takes its name", 1, true},
        {"killed as it gives the name back", 2, false},
    };
    const QStringList invoices = AddInvoices(0, 2 * int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        agency.acceptEveryDocument();
        PointAgency(c.reachable ? agency.url() : unreachable);
        const QStringList first{invoices.at(2 * i)}, second{invoices.at(2 * i + 1)};
        QString out;
        Finish(*StartDriver(WriteDocuments(QStringLiteral("a"), first), {},
                            {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                             QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=rename"),
                             QStringLiteral("-e"), QStringLiteral("inject=rename:signal=KILL:when=%1").arg(c.rename)}),
               out);
        QStringList left = temporaries();
        left.removeAll(stranger);
        ASSERT_EQ(left.size(), 1) << c.name << '\n' << temporaries().join(u' ').toStdString() << out.toStdString();
        EXPECT_TRUE(temporary.match(left.at(0)).hasMatch()) << c.name << ": " << left.at(0).toStdString();

        PointAgency(agency.url());
        const qsizetype before = agency.requests().size();
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("b"), second)), out), 0)
            << c.name << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_EQ(temporaries(), QStringList{stranger}) << c.name;
        ASSERT_EQ(agency.requests().size(), before + 1) << c.name;
        EXPECT_EQ(Recorded(second), Expected(second, PostedFiles(agency).last().number)) << c.name;
    }
}

// A killed sending's record beside an error reply under its name: only a
// whole refusal of the agency settles it, and its invoice goes again with no
// question. An error reply that is empty, junk, cut, without TBError or
// another sending's acceptance says nothing of the file: its invoice is of
// unknown outcome, held back and asked about (No), and nothing is posted.
TEST_F(SendingFaults, OnlyAWholeRefusalSettlesAKilledSending)
{
    const QByteArray refusal = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBError><tipoError>ARCHIVO</tipoError><codigoError>07</codigoError>"
        "<mensajeError>Archivo rechazado.</mensajeError></TBError>\n");
    const struct
    {
        const char *name;
        QByteArray reply;
        bool settled;
    } cases[] = {
        {"empty", QByteArray(""), false},
        {"junk", QByteArray(300, '\x01'), false},
        {"cut", refusal.left(refusal.size() / 2), false},
        {"without TBError", QByteArrayLiteral("<?xml version=\"1.0\"?>\n<Error><tipoError>ARCHIVO</tipoError>"
                                              "<codigoError>07</codigoError><mensajeError>x</mensajeError></Error>\n"),
         false},
        {"another sending's", QByteArrayLiteral("<?xml version=\"1.0\"?>\n<TBCOMPROBANTE><cuitEmpresa>30712345671</cuitEmpresa>"
                                                "<numeroComprobante>77</numeroComprobante><nombreArchivo>"
                                                "TB_30712345671_007012_20261201_000900.txt</nombreArchivo>"
                                                "<codigoIntegridad>abc</codigoIntegridad></TBCOMPROBANTE>\n"),
         false},
        {"a whole refusal", refusal, true},
    };
    const QStringList invoices = AddInvoices(0, int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList invoice{invoices.at(i)};
        const QString documents = WriteDocuments(QStringLiteral("una"), invoice);
        const qsizetype before = agency.requests().size();
        const QString base = KilledWhileWaiting(documents);
        ASSERT_FALSE(base.isEmpty()) << c.name;
        testsupport::writeAll(QDir(System()).filePath(base + QStringLiteral("_FileLogRentasError.xml")), c.reply);

        agency.acceptEveryDocument();
        QString out;
        const int code = Finish(*StartDriver(documents), out);
        if (c.settled) {
            EXPECT_EQ(code, 0) << c.name << '\n' << out.toStdString() << errors.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("Rentas había rechazado el archivo"))) << c.name << '\n' << out.toStdString();
            EXPECT_FALSE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes"))) << c.name;
            ASSERT_EQ(agency.requests().size(), before + 2) << c.name;
            EXPECT_EQ(Recorded(invoice), Expected(invoice, PostedFiles(agency).last().number)) << c.name;
        } else {
            EXPECT_EQ(code, 1) << c.name << '\n' << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("no es un rechazo de Rentas que pueda leerse"))) << c.name << '\n'
                                                                                                  << out.toStdString();
            EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un "
                                                       "envío cuyo resultado no se conoce:\nFAC ")
                                        + invoice.at(0) + QStringLiteral(" (archivo ") + base + QStringLiteral(".txt)")))
                << c.name << '\n' << errors.toStdString();
            EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
            EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0"))) << c.name;
            const QStringList left = Left();
            EXPECT_TRUE(left.contains(base + QStringLiteral(".txt")) && left.contains(base + QStringLiteral("_Incierto.json")))
                << c.name << '\n' << left.join(u' ').toStdString();
        }
    }
}

namespace {

// The turn's file removed by hand while a sending waits for the agency's
// answer: a second workstation takes a new turn, knows the first sending's
// record is of a sending that lives, holds its invoice back (saying why) and
// sends its other one. The agency gets the first invoice once. The first
// sending then records its own; killed instead once the second took the
// turn, its record is settled at the next start as any interrupted sending.
TEST_F(SendingFaults, TheTurnsFileRemovedWhileASendingWaitsForItsAnswer)
{
    const struct
    {
        const char *name;
        bool killed; // the first sending, once the second has posted
    } cases[] = {
        {"the first sending finishes", false},
        {"the first sending killed after the second took the turn", true},
    };
    const QStringList invoices = AddInvoices(0, 2 * int(std::size(cases)));
    const QString turn = QDir(System()).filePath(QStringLiteral("EnvioCOT.lock"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList shared{invoices.at(2 * i)}, other{invoices.at(2 * i + 1)};
        const qsizetype before = agency.requests().size();
        const QString gate = dir.file(QStringLiteral("responder-%1").arg(i));
        agency.acceptEveryDocument(gate);
        auto a = StartDriver(WriteDocuments(QStringLiteral("a"), shared));
        ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == before + 1; })) << c.name;
        const QString fileA = PostedFiles(agency).value(int(before)).file;
        ASSERT_TRUE(QFile::remove(turn)) << c.name;
        auto b = StartDriver(WriteDocuments(QStringLiteral("b"), shared + other));
        ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == before + 2; })) << c.name;
        if (c.killed) {
            a->kill();
            ASSERT_TRUE(a->waitForFinished(10000)) << c.name;
        }
        testsupport::writeAll(gate, "ya");

        QString out;
        EXPECT_EQ(Finish(*b, out), 1) << c.name << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tComprobantesRetenidos "))) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + shared.at(0)
                                 + QStringLiteral(" - otra estación de trabajo lo está enviando a Rentas ahora, en el "
                                                  "archivo ")
                                 + fileA))
            << c.name << '\n' << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("se interrumpió"))) << c.name << '\n' << out.toStdString();
        const QList<Posted> posted = PostedFiles(agency);
        ASSERT_EQ(posted.size(), before + 2) << c.name;
        EXPECT_EQ(posted.at(before).codes, QStringList{QStringLiteral("01 ") + shared.at(0)}) << c.name;
        EXPECT_EQ(posted.at(before + 1).codes, QStringList{QStringLiteral("01 ") + other.at(0)}) << c.name;
        EXPECT_EQ(Recorded(other), Expected(other, posted.at(before + 1).number)) << c.name;

        if (!c.killed) {
            EXPECT_EQ(Finish(*a, out), 0) << c.name << '\n' << out.toStdString() << errors.toStdString();
            EXPECT_EQ(Recorded(shared), Expected(shared, posted.at(before).number)) << c.name;
            EXPECT_EQ(Left(), QStringList()) << c.name;
            continue;
        }
        // Its record, free now, is what any sending killed after posting leaves.
        EXPECT_EQ(Recorded(shared), Expected(shared, QStringLiteral("0"))) << c.name;
        const QString baseA = fileA.chopped(4);
        EXPECT_EQ(Left(), (QStringList{fileA, baseA + QStringLiteral("_Envio.json")})) << c.name;
        agency.acceptEveryDocument();
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("nada"), {})), out), 0) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("El envío del archivo ") + fileA
                                 + QStringLiteral(" se interrumpió sin que se guardara la respuesta de Rentas")))
            << c.name << '\n' << out.toStdString();
        EXPECT_EQ(Left(), (QStringList{fileA, baseA + QStringLiteral("_Incierto.json")})) << c.name;
        int times = 0;
        for (const Posted &p : PostedFiles(agency))
            times += int(p.codes.count(QStringLiteral("01 ") + shared.at(0)));
        EXPECT_EQ(times, 1) << c.name;
    }
}

// The turn's file removed, or replaced by another file, after the sending
// took the turn and before it posts: it posts nothing, says why, and leaves
// its record, which the next start settles as any interrupted sending's.
// With the turn's file removed by hand, another company of the CUIT may count
// past this sending's number meanwhile: the file does not go under a name the
// agency may already have, and the counter never goes back.
TEST_F(SendingFaults, ASendingWhoseNumberWasCountedPastMeanwhileDoesNotPost)
{
    const QStringList invoice = AddInvoices(0, 1);
    const QString counter = QDir(System()).filePath(QStringLiteral("SecuenciaCOT_30712345671.txt"));
    agency.acceptEveryDocument();
    const QString gate = dir.file(QStringLiteral("puerta"));
    QProcessEnvironment held;
    PausarEn(held, "RENOMBRE", QStringLiteral("_Envio.json"), gate);
    auto a = StartDriver(WriteDocuments(QStringLiteral("a"), invoice), held);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(gate + QStringLiteral(".esperando")); }));
    testsupport::writeAll(counter, "900000\r\n");
    testsupport::writeAll(gate, "ya");

    QString out;
    EXPECT_EQ(Finish(*a, out), 1) << out.toStdString() << errors.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Otro envío tomó la secuencia "))) << out.toStdString();
    EXPECT_TRUE(agency.requests().isEmpty());
    EXPECT_EQ(testsupport::readAll(counter), QByteArray("900000\r\n"));
    EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0")));
}

TEST_F(SendingFaults, ASendingWhoseTurnsFileWasRemovedOrReplacedDoesNotPost)
{
    const struct
    {
        const char *name;
        bool replaced;
    } cases[] = {
        {"removed", false},
        {"replaced by another file", true},
    };
    const QStringList invoices = AddInvoices(0, int(std::size(cases)));
    const QString turn = QDir(System()).filePath(QStringLiteral("EnvioCOT.lock"));
    agency.acceptEveryDocument();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList invoice{invoices.at(i)};
        const QString gate = dir.file(QStringLiteral("puerta-%1").arg(i));
        const qsizetype before = agency.requests().size();
        QProcessEnvironment held;
        PausarEn(held, "RENOMBRE", QStringLiteral("_Envio.json"), gate);
        auto a = StartDriver(WriteDocuments(QStringLiteral("a"), invoice), held);
        // Held as it puts its record in place, the turn taken.
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(gate + QStringLiteral(".esperando")); })) << c.name;
        ASSERT_TRUE(QFile::remove(turn)) << c.name;
        if (c.replaced)
            testsupport::writeAll(turn, QByteArray());
        testsupport::writeAll(gate, "ya");

        QString out;
        EXPECT_EQ(Finish(*a, out), 1) << c.name << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("no se envió a Rentas: mientras se preparaba, alguien borró o reemplazó el "
                                                "archivo de turno ")
                                 + turn + QStringLiteral(", y otra estación de trabajo puede estar enviando al mismo "
                                                         "tiempo. Nada llegó a Rentas: puede enviar sus comprobantes "
                                                         "nuevamente.")))
            << c.name << '\n' << out.toStdString();
        EXPECT_EQ(agency.requests().size(), before) << c.name;
        // Nothing left that a later start could take for a sending that may have arrived.
        EXPECT_EQ(Left(), QStringList()) << c.name;
        EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0"))) << c.name;

        // Sent again with no question, it reaches the agency once.
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("otra"), invoice)), out), 0) << c.name << '\n'
                                                                                                 << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("pueden haber llegado"))) << c.name << '\n' << out.toStdString();
        int posted = 0;
        for (const Posted &p : PostedFiles(agency))
            posted += p.codes.count(QStringLiteral("01 ") + invoice.at(0));
        EXPECT_EQ(posted, 1) << c.name;
        EXPECT_EQ(Left(), QStringList()) << c.name;
    }
}

// Log.Ini naming the turn's file as the log: the log leaves it alone. A
// second workstation with that Log.Ini waits for the turn another holds,
// sends nothing meanwhile, and its lines go to the usual log, whose first
// "#FALLA" line says why.
TEST_F(SendingFaults, LogIniNamingTheTurnsFileLeavesTheTurnAlone)
{
    const QStringList invoice = AddInvoices(0, 1);
    agency.acceptEveryDocument();
    const QString turn = QDir(System()).filePath(QStringLiteral("EnvioCOT.lock"));
    const QString quarv = TDemoInstallation::CommonAppData(dir.path()) + QStringLiteral("/Quarv");
    testsupport::writeAll(quarv + QStringLiteral("/Log.Ini"),
                          "[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Directorio=" + System().toUtf8()
                              + "/\r\nArchivo_Texto_Nombre=EnvioCOT.lock\r\nArchivo_Texto_Nivel=15\r\n");
    testsupport::writeAll(turn, QByteArray());
    platform::win::FileLock other(turn);
    ASSERT_EQ(other.lock(0), platform::win::FileLock::Locked);
    struct stat held;
    ASSERT_EQ(::stat(QFile::encodeName(turn).constData(), &held), 0);
    const QString logs = quarv + QStringLiteral("/Logs");
    QDir(logs).removeRecursively();

    QProcessEnvironment env;
    const QString waiting = dir.file(QStringLiteral("esperando"));
    env.insert(QStringLiteral("GENCOT_E2E_ESPERANDO"), waiting);
    auto b = StartDriver(WriteDocuments(QStringLiteral("b"), invoice), env);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(waiting) || b->waitForFinished(10); }));
    EXPECT_TRUE(QFile::exists(waiting));
    EXPECT_TRUE(agency.requests().isEmpty());
    other.unlock();

    QString out;
    EXPECT_EQ(Finish(*b, out), 0) << out.toStdString() << errors.toStdString();
    ASSERT_EQ(agency.requests().size(), 1);
    EXPECT_EQ(Recorded(invoice), Expected(invoice, PostedFiles(agency).value(0).number));
    // The turn's file is as it was: the same empty file.
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(turn).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, held.st_ino);
    EXPECT_EQ(after.st_size, 0);
    const QStringList lines = testsupport::logFilesText(logs).split(u'\n');
    const QStringList falla = lines.filter(QStringLiteral(" | #FALLA | "));
    ASSERT_EQ(falla.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(falla.at(0).contains(QStringLiteral("EnvioCOT.lock"))) << falla.at(0).toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("Esperando el envío de otra estación de trabajo")).isEmpty())
        << lines.join(u'\n').toStdString();
}

// A second company of the installation with the demo company's CUIT and a
// database of its own (a copy of the demo's as it is now).
class TwoCompaniesOneCuit : public SendingFaults
{
protected:
    // The first company's sending cut off by a kill once posted: with the
    // agency's reply saved (its database busy, so nothing recorded) or with no
    // answer at all. The file as posted; empty when it got no further.
    // The first company's sending cut off with no answer, its record then
    // read as an earlier version wrote it, naming no company. Empty when it
    // got no further.
    Posted CutOffWithoutCompany(const QString &documents)
    {
        const Posted first = CutOff(documents, false, QString());
        if (first.file.isEmpty()
            || !AsWithoutCompany(QDir(System()).filePath(first.file.chopped(4) + QStringLiteral("_Envio.json"))))
            return Posted{};
        return first;
    }

    Posted CutOff(const QString &documents, bool withReply, const QString &gate)
    {
        const qsizetype before = agency.requests().size();
        if (!withReply)
            return KilledWhileWaiting(documents).isEmpty() ? Posted{} : PostedFiles(agency).value(int(before));
        agency.acceptEveryDocument(gate);
        auto driver = StartDriver(documents);
        bool cut = WaitFor([&] { return agency.requests().size() == before + 1; });
        if (cut) {
            auto other = Connect();
            other->StartTransaction();
            testsupport::writeAll(gate, "ya");
            cut = WaitFor([&] { return !QDir(System()).entryList({QStringLiteral("TB_*_FileLogRentas.xml")}).isEmpty(); });
            driver->kill();
            driver->waitForFinished(10000);
            other->Rollback();
        } else {
            driver->kill();
            driver->waitForFinished(10000);
        }
        return cut ? PostedFiles(agency).value(int(before)) : Posted{};
    }

    void AddSecondCompany()
    {
        const QString db = dir.file(QStringLiteral("data/prueba.db"));
        ASSERT_TRUE(QFile::copy(TDemoInstallation::CompanyDatabase(dir.path()), db));
        const QString ini = dir.file(QStringLiteral("installation.ini"));
        QString text = QString::fromUtf8(testsupport::readAll(ini));
        ASSERT_TRUE(text.contains(QStringLiteral("Companies=") + TDemoInstallation::Company));
        text.replace(QStringLiteral("Companies=") + TDemoInstallation::Company,
                     QStringLiteral("Companies=") + TDemoInstallation::Company + QStringLiteral(",PRUEBA"));
        text += QStringLiteral("\n[Company:PRUEBA]\nId=2\nName=Sucursal\nDataDir=PRUEBA\nSuspended=0\n"
                               "ConnectionString=Provider=SQLite;Data Source=")
                + db + u'\n';
        testsupport::writeAll(ini, text.toUtf8());
    }

    std::unique_ptr<QProcess> StartSecond(const QString &documents, const QProcessEnvironment &extra = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        p->setProcessEnvironment(env);
        QStringList args = DriverArguments(documents);
        args[2] = QStringLiteral("PRUEBA");
        p->start(QStringLiteral(GENCOT_TEST_BIN_DIR "/gencot-e2e"), args);
        return p;
    }

    // The second company's link for each invoice (0 when unrecorded).
    QStringList SecondsLinks(const QStringList &invoices)
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.file(QStringLiteral("data/prueba.db")));
        db.Open();
        QStringList rows;
        for (const QString &n : invoices) {
            const auto rs = db.OpenQuery(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = ?"),
                                         {platform::db::DbValue(n)});
            rows << n + u'|' + (rs->isEmpty() ? QStringLiteral("none") : rs->value(0).toString());
        }
        return rows;
    }
};

} // namespace

// Two companies of one CUIT share the system folder and the file names the
// agency wants. A sending of the first, left with no reply, with a reply not
// recorded yet or of unknown outcome, is never read, settled nor deleted by
// the second, which sends its own under a name of its own; the first still
// finds it: it records the pending reply, or asks before posting again. A
// record of an earlier version, which names no company, is the first's by
// its documents: the second leaves it alone and says so, the first settles
// it as before, and names it from then on, so it is settled once a later
// sending of the first records its invoice. When the second's database holds
// that invoice unrecorded too (a copy of the first's), either may have sent
// it: neither settles, rewrites nor deletes it, both hold the invoice back,
// and both say so. The first's named record still holds the second's copy
// of its invoice (one document to the agency): the second's clerk is asked,
// told whose sending it is, and only his Sí posts it.
TEST_F(TwoCompaniesOneCuit, ASendingOfTheOtherCompanyIsLeftAlone)
{
    enum Estado { SinRespuesta, RespuestaPendiente, Incierto };
    const struct
    {
        const char *name;
        Estado estado;
        bool sinEmpresa = false;
        bool enAmbas = false; // the invoice is unrecorded in the second's database too
        bool si = false;      // the first's clerk sends it again
        bool siSegunda = false; // the second's clerk sends it again
    } cases[] = {
        {"other company's record with no reply", SinRespuesta},
        {"other company's record with a pending reply", RespuestaPendiente},
        {"other company's record of unknown outcome", Incierto},
        {"other company's record without empresa, with no reply", SinRespuesta, true},
        {"other company's record without empresa, with a pending reply", RespuestaPendiente, true},
        {"other company's record without empresa, of unknown outcome", Incierto, true},
        {"record without empresa of unknown outcome, its invoice sent again by the first", Incierto, true, false, true},
        {"record without empresa, with no reply, its invoice in both databases", SinRespuesta, true, true},
        {"record without empresa, with a pending reply, its invoice in both databases", RespuestaPendiente, true, true},
        {"other company's record with no reply, its invoice in both databases", SinRespuesta, false, true},
        {"other company's record with a pending reply, its invoice in both databases", RespuestaPendiente, false, true},
        {"other company's record of unknown outcome, its invoice in both databases", Incierto, false, true},
        {"other company's record of unknown outcome, its invoice sent again by the second", Incierto, false, true, false,
         true},
    };
    const int rows = int(std::size(cases));
    const QStringList theirs = AddInvoices(20, rows);
    const QStringList both = AddInvoices(20 + rows, rows); // in both companies' databases
    AddSecondCompany();
    const QStringList ours = AddInvoices(0, rows); // only in the first company's database
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList invoice{c.enAmbas ? both.at(i) : ours.at(i)}, their{theirs.at(i)};
        const QString documents = WriteDocuments(QStringLiteral("nuestra"), invoice);
        const qsizetype before = agency.requests().size();
        QString out;
        if (c.estado == SinRespuesta) {
            ASSERT_FALSE(KilledWhileWaiting(documents).isEmpty()) << c.name;
        } else if (c.estado == RespuestaPendiente) {
            const QString gate = dir.file(QStringLiteral("responder%1").arg(i));
            agency.acceptEveryDocument(gate);
            auto driver = StartDriver(documents);
            ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == before + 1; })) << c.name;
            auto other = Connect();
            other->StartTransaction();
            testsupport::writeAll(gate, "ya");
            ASSERT_TRUE(WaitFor([&] {
                return !QDir(System()).entryList({QStringLiteral("TB_*_FileLogRentas.xml")}).isEmpty();
            })) << c.name;
            driver->kill();
            ASSERT_TRUE(driver->waitForFinished(10000));
            other->Rollback();
        } else {
            agency.answer(502, kBadGateway, QByteArrayLiteral("text/html"));
            EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << out.toStdString();
        }
        const QString file = PostedFiles(agency).value(int(before)).file;
        ASSERT_FALSE(file.isEmpty()) << c.name;
        // As an earlier version wrote it.
        QString record;
        if (c.sinEmpresa) {
            for (const char *suffix : {"_Envio.json", "_Incierto.json"}) {
                const QString path = QDir(System()).filePath(file.chopped(4) + QString::fromLatin1(suffix));
                if (!QFile::exists(path))
                    continue;
                ASSERT_TRUE(AsWithoutCompany(path)) << c.name;
                record = QFileInfo(path).fileName();
            }
            ASSERT_FALSE(record.isEmpty()) << c.name;
        }
        const QMap<QString, QByteArray> left = Snapshot(System());
        QString empresa;
        for (auto f = left.cbegin(); f != left.cend(); ++f)
            if (f.key().startsWith(file.chopped(4)) && f.key().endsWith(QStringLiteral(".json")))
                empresa = QJsonDocument::fromJson(f.value()).object().value(QStringLiteral("empresa")).toString();
        const QString whose = file + QStringLiteral(" de la empresa ") + empresa;
        const bool dudoso = c.enAmbas && c.sinEmpresa;
        const QString question = QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío cuyo resultado "
                                      "no se conoce:\nFAC ");
        const QStringList links = Rows(QStringLiteral("SELECT T_COMP, N_COMP, ID_A_RENTA FROM GVA12 ORDER BY 1, 2"));

        // The second company sends its own invoice (and the first's, when it
        // has it too): the first's files and database stay as they were.
        const QString ambas = record + QStringLiteral(" no dice de qué empresa es y sus comprobantes están pendientes "
                                                      "tanto en esta empresa como en otra del mismo CUIT");
        agency.acceptEveryDocument();
        QProcessEnvironment secondSays;
        if (c.siSegunda)
            secondSays.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        // Holding an invoice back, the sending is not whole.
        EXPECT_EQ(Finish(*StartSecond(WriteDocuments(QStringLiteral("suya"), c.enAmbas ? their + invoice : their),
                                      secondSays),
                         out),
                  c.enAmbas && !c.siSegunda ? 1 : 0)
            << c.name << '\n' << out.toStdString() << errors.toStdString();
        if (c.enAmbas && !c.sinEmpresa) {
            ASSERT_FALSE(empresa.isEmpty()) << c.name;
            EXPECT_TRUE(errors.contains(question + invoice.at(0) + QStringLiteral(" (archivo ") + whose + u')'))
                << c.name << '\n' << errors.toStdString();
            EXPECT_EQ(out.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - se envió en el archivo ")
                                   + whose + QStringLiteral(", cuyo resultado no se conoce")),
                      !c.siSegunda)
                << c.name << '\n' << out.toStdString();
        } else if (c.enAmbas) {
            EXPECT_TRUE(out.contains(ambas)) << c.name << '\n' << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - el registro de envío ")))
                << c.name << '\n' << out.toStdString();
            EXPECT_FALSE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes"))) << c.name;
        } else if (c.sinEmpresa) {
            // Told, naming the record.
            EXPECT_TRUE(out.contains(record + QStringLiteral(" no dice de qué empresa es y sus comprobantes no están "
                                                             "pendientes en la base de datos de esta empresa")))
                << c.name << '\n' << out.toStdString();
        } else {
            EXPECT_FALSE(out.contains(file.chopped(4))) << c.name << '\n' << out.toStdString();
        }
        const QList<Posted> posted = PostedFiles(agency);
        ASSERT_EQ(posted.size(), before + 2) << c.name;
        QStringList sent{QStringLiteral("01 ") + their.at(0)};
        if (c.siSegunda)
            sent << QStringLiteral("01 ") + invoice.at(0);
        EXPECT_EQ(posted.last().codes, sent) << c.name;
        EXPECT_NE(posted.last().file, file) << c.name;
        const QStringList seconds = SecondsLinks(their + invoice);
        EXPECT_NE(seconds.value(0), their.at(0) + QStringLiteral("|0")) << c.name;
        if (c.siSegunda)
            EXPECT_NE(seconds.value(1), invoice.at(0) + QStringLiteral("|0")) << c.name;
        else
            EXPECT_EQ(seconds.value(1), invoice.at(0) + (c.enAmbas ? QStringLiteral("|0") : QStringLiteral("|none")))
                << c.name;
        EXPECT_EQ(Rows(QStringLiteral("SELECT T_COMP, N_COMP, ID_A_RENTA FROM GVA12 ORDER BY 1, 2")), links) << c.name;
        const QMap<QString, QByteArray> after = Snapshot(System());
        for (auto f = left.cbegin(); f != left.cend(); ++f) {
            if (f.key().startsWith(file.chopped(4))) {
                EXPECT_EQ(after.value(f.key()), f.value()) << c.name << ": " << f.key().toStdString();
            }
        }

        // The first company finds its sending: it records the reply, or asks (No) and posts nothing.
        if (dudoso) {
            // Not its own for sure: left as it is, the invoice held back without a question.
            EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString();
            EXPECT_TRUE(out.contains(ambas)) << c.name << '\n' << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("No quedó ningún comprobante para enviar a Rentas.")))
                << c.name << '\n' << out.toStdString();
            EXPECT_FALSE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes"))) << c.name;
            EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0"))) << c.name;
            EXPECT_EQ(SecondsLinks(invoice), QStringList{invoice.at(0) + QStringLiteral("|0")}) << c.name;
            EXPECT_EQ(agency.requests().size(), before + 2) << c.name;
            const QMap<QString, QByteArray> still = Snapshot(System());
            for (auto f = left.cbegin(); f != left.cend(); ++f) {
                if (f.key().startsWith(file.chopped(4))) {
                    EXPECT_EQ(still.value(f.key()), f.value()) << c.name << ": " << f.key().toStdString();
                }
            }
            // Taken away, as the clerk settles it: the rows after start clean.
            for (auto f = left.cbegin(); f != left.cend(); ++f)
                if (f.key().startsWith(file.chopped(4)))
                    QFile::remove(QDir(System()).filePath(f.key()));
        } else if (c.si) {
            // Its own: the clerk says to send it again, and once it is
            // recorded the old record goes with its file, unmentioned.
            QProcessEnvironment yes;
            yes.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
            EXPECT_EQ(Finish(*StartDriver(documents, yes), out), 0) << c.name << '\n' << out.toStdString()
                                                                   << errors.toStdString();
            EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas")))
                << c.name << '\n' << errors.toStdString();
            ASSERT_EQ(agency.requests().size(), before + 3) << c.name;
            EXPECT_EQ(Recorded(invoice), Expected(invoice, PostedFiles(agency).last().number)) << c.name;
            EXPECT_FALSE(out.contains(QStringLiteral("no dice de qué empresa es"))) << c.name << '\n' << out.toStdString();
            const QStringList gone = Left();
            EXPECT_FALSE(gone.contains(file) || gone.contains(record)) << c.name << '\n' << gone.join(u' ').toStdString();
            EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("nada"), {})), out), 0) << c.name;
            EXPECT_FALSE(out.contains(QStringLiteral("no dice de qué empresa es"))) << c.name << '\n' << out.toStdString();
            continue;
        } else if (c.estado == RespuestaPendiente) {
            EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("nada"), {})), out), 0)
                << c.name << '\n' << out.toStdString() << errors.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("Se completó el envío interrumpido del archivo ") + file))
                << c.name << '\n' << out.toStdString();
            EXPECT_EQ(Recorded(invoice), Expected(invoice, posted.at(int(before)).number)) << c.name;
        } else {
            EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString();
            // Sent again by the second, it is recorded there too.
            EXPECT_TRUE(errors.contains(
                (c.siSegunda ? QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío cuyo "
                                              "resultado no se conoce, o ya los registró otra empresa con el mismo CUIT:\nFAC ")
                             : QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío cuyo "
                                              "resultado no se conoce:\nFAC "))
                + invoice.at(0) + QStringLiteral(" (archivo ") + file
                + (c.siSegunda ? QStringLiteral("; registrado por la empresa 2 con el Nro. Comp. de Rentas ") : QStringLiteral(")"))))
                << c.name << '\n' << errors.toStdString();
            EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0"))) << c.name;
            EXPECT_EQ(agency.requests().size(), before + 2) << c.name;
        }
        // Posted once only, and once more on the second's Sí.
        for (const Posted &p : PostedFiles(agency).mid(int(before) + (c.siSegunda ? 2 : 1)))
            EXPECT_FALSE(p.codes.contains(QStringLiteral("01 ") + invoice.at(0))) << c.name;
    }
}

// The file moved aside and a link to it left under its name.
void LinkInPlace(const QString &f)
{
    ASSERT_TRUE(QFile::rename(f, f + QStringLiteral(".kept")));
    ASSERT_TRUE(QFile::link(QFileInfo(f).fileName() + QStringLiteral(".kept"), f));
}

// A record of an earlier version whose invoice waits in both companies'
// databases holds it back in both until the clerk of the company that sent
// it says so. Yes, with the agency's reply kept beside it (beside a record
// left of unknown outcome too): the reply is recorded in that company only
// and the sending's files go, nothing posted again. Yes without a reply: its invoice is of unknown outcome, asked about
// at the next sending. No: nothing changes. A record or reply changed between
// his answer and the sending is not taken on his word, and he is told what
// became of it; no link is followed or removed.
TEST_F(TwoCompaniesOneCuit, TheClerkSaysWhoseARecordWithoutCompanyIs)
{
    using Change = void (*)(const QString &record, const QString &reply);
    const struct
    {
        const char *name;
        bool respuesta; // the agency's acceptance was kept beside the record
        bool si;
        Change cambia = nullptr; // what changes after the answer, before the sending
        const char *dicho = nullptr; // the reason he is given, after the record's name
        bool antesDelNombre = false; // the reason comes before the record's name
        bool quedan = true; // the sending's files stay as they were (a reply left without its record is set aside)
        bool incierto = false; // the record was left of unknown outcome, the reply beside it
    } cases[] = {
        {"reply kept, Yes", true, true},
        {"reply kept, No", true, false},
        {"no reply, Yes", false, true},
        {"reply kept, Yes, the record rewritten", true, true,
         [](const QString &record, const QString &) {
             // Still naming no company, its contents are not those shown.
             testsupport::writeAll(record, QJsonDocument::fromJson(testsupport::readAll(record)).toJson(QJsonDocument::Compact));
         },
         " cambió después de su respuesta (se le preguntará otra vez"},
        {"reply kept, Yes, the reply names another number", true, true,
         [](const QString &, const QString &reply) {
             QString x = QString::fromLatin1(testsupport::readAll(reply));
             x.replace(QRegularExpression(QStringLiteral("<numeroComprobante>[0-9]+<")), QStringLiteral("<numeroComprobante>99999<"));
             testsupport::writeAll(reply, x.toLatin1());
         },
         " cambió o se retiró después de su respuesta", true},
        {"reply kept, Yes, the reply removed", true, true,
         [](const QString &, const QString &reply) { ASSERT_TRUE(QFile::remove(reply)); },
         " cambió o se retiró después de su respuesta", true},
        {"reply kept, Yes, the reply replaced by a link", true, true,
         [](const QString &, const QString &reply) { LinkInPlace(reply); }, " cambió o se retiró después de su respuesta",
         true},
        {"reply kept, Yes, the record removed", true, true,
         [](const QString &record, const QString &) { ASSERT_TRUE(QFile::remove(record)); },
         " ya no está en la carpeta: otro envío lo resolvió o alguien lo retiró después de su respuesta", false, false},
        {"reply kept, Yes, the record replaced by a link", true, true,
         [](const QString &record, const QString &) { LinkInPlace(record); }, ""},
        {"reply kept beside a record of unknown outcome, Yes", true, true, nullptr, nullptr, false, true, true},
        {"reply kept beside a record of unknown outcome, No", true, false, nullptr, nullptr, false, true, true},
    };
    const int rows = int(std::size(cases));
    const QStringList both = AddInvoices(40, rows);
    AddSecondCompany();
    for (int i = 0; i < rows; ++i) {
        const auto &c = cases[i];
        const QStringList invoice{both.at(i)};
        const QString documents = WriteDocuments(QStringLiteral("doble%1").arg(i), invoice);
        const qsizetype before = agency.requests().size();
        // The first company's sending, cut off with or without the agency's reply saved.
        const Posted first = CutOff(documents, c.respuesta, dir.file(QStringLiteral("responder-doble%1").arg(i)));
        ASSERT_FALSE(first.file.isEmpty()) << c.name;
        const QString base = first.file.chopped(4);
        // As an earlier version wrote it.
        const QString record = base + QStringLiteral("_Envio.json");
        const QString path = QDir(System()).filePath(record);
        QJsonObject o = QJsonDocument::fromJson(testsupport::readAll(path)).object();
        const QJsonValue empresa = o.take(QStringLiteral("empresa"));
        ASSERT_FALSE(empresa.toString().isEmpty()) << c.name;
        testsupport::writeAll(path, QJsonDocument(o).toJson());
        // Of unknown outcome, the reply under the sending's name its only copy (its dated copy could not be written).
        const QString named = c.incierto ? base + QStringLiteral("_Incierto.json") : record;
        if (c.incierto) {
            ASSERT_TRUE(QFile::rename(path, QDir(System()).filePath(named))) << c.name;
        }
        const QMap<QString, QByteArray> left = Snapshot(System());
        agency.acceptEveryDocument();

        QProcessEnvironment env;
        if (c.si)
            env.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        const QString asked = dir.file(QStringLiteral("preguntado%1").arg(i));
        const QString go = dir.file(QStringLiteral("partida%1").arg(i));
        if (c.cambia) {
            env.insert(QStringLiteral("GENCOT_E2E_PREGUNTADO"), asked);
            env.insert(QStringLiteral("GENCOT_E2E_PARTIDA"), go);
        }
        auto driver = StartDriver(documents, env);
        QMap<QString, QByteArray> changed;
        if (c.cambia) {
            ASSERT_TRUE(WaitFor([&] { return QFile::exists(asked); })) << c.name;
            c.cambia(path, QDir(System()).filePath(base + QStringLiteral("_FileLogRentas.xml")));
            changed = Snapshot(System());
            testsupport::writeAll(go, "ya");
        }
        QString out;
        // Settled by the claim, with nothing else to send: that is the sending's result.
        EXPECT_EQ(Finish(*driver, out), c.si && c.respuesta && !c.cambia ? 0 : 1)
            << c.name << '\n' << out.toStdString() << errors.toStdString();
        // The start names the reply kept, and the way to settle it.
        if (c.respuesta) {
            EXPECT_TRUE(out.contains(QStringLiteral("La respuesta de Rentas a ese envío está guardada en ")
                                     + QDir(System()).filePath(base + QStringLiteral("_FileLogRentas.xml"))))
                << c.name << '\n' << out.toStdString();
        }
        EXPECT_TRUE(out.contains(QStringLiteral("el programa pregunta si ese envío fue de esa empresa")))
            << c.name << '\n' << out.toStdString();
        // The question names the record, its invoice and what the agency answered for it.
        const QString question = QStringLiteral("MENSAJE: El registro de envío ") + named
                                 + QStringLiteral(" no dice de qué empresa es, y sus comprobantes están pendientes tanto "
                                                  "en esta empresa como en otra del mismo CUIT. Ese envío llevó:\nFAC ")
                                 + invoice.at(0) + u'\n'
                                 + (c.respuesta ? QStringLiteral("Rentas le respondió (") + base
                                                      + QStringLiteral("_FileLogRentas.xml):\nFAC ") + invoice.at(0)
                                                      + QStringLiteral(": aceptado, Nro. Comp. de Rentas: ") + first.number
                                                : QStringLiteral("No quedó la respuesta de Rentas a ese envío.\n"));
        EXPECT_TRUE(errors.contains(question)) << c.name << '\n' << errors.toStdString();
        EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
        // The second company's database is never touched.
        EXPECT_EQ(SecondsLinks(invoice), QStringList{invoice.at(0) + QStringLiteral("|0")}) << c.name;

        if (c.incierto) {
            // The reply is that record's, never set aside as one with no record: his Yes records it.
            EXPECT_TRUE(errors.contains(QStringLiteral("Responda Sí sólo si está seguro: lo que Rentas respondió se "
                                                       "registrará en esta empresa.")))
                << c.name << '\n' << errors.toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral("no quedó el detalle"))) << c.name << '\n' << out.toStdString();
            EXPECT_FALSE(left.value(base + QStringLiteral("_FileLogRentas.xml")).isEmpty()) << c.name;
        }
        if (c.si && c.respuesta && !c.cambia) {
            EXPECT_EQ(Recorded(invoice), Expected(invoice, first.number)) << c.name;
            EXPECT_TRUE(out.contains(QStringLiteral("Se completó el envío interrumpido del archivo ") + first.file))
                << c.name << '\n' << out.toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral("No quedó ningún comprobante"))) << c.name << '\n' << out.toStdString();
            const QStringList gone = Left();
            for (const QString &f : gone)
                EXPECT_FALSE(f.startsWith(base)) << c.name << ": " << f.toStdString();
            continue;
        }
        EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0"))) << c.name;
        if (c.si && !c.respuesta) {
            // Its own now, of unknown outcome: the next sending asks whether to send it again, and he is told so.
            EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - se envió en el archivo ")
                                     + first.file
                                     + QStringLiteral(", cuyo resultado no se conoce (no se le preguntó en este envío; se "
                                                      "le preguntará en el próximo si enviarlo otra vez)")))
                << c.name << '\n' << out.toStdString();
            EXPECT_FALSE(QFile::exists(path)) << c.name;
            const QString incierto = QDir(System()).filePath(base + QStringLiteral("_Incierto.json"));
            EXPECT_EQ(QJsonDocument::fromJson(testsupport::readAll(incierto)).object().value(QStringLiteral("empresa")),
                      empresa)
                << c.name;
            EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString();
            EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un "
                                                       "envío cuyo resultado no se conoce:\nFAC ")
                                        + invoice.at(0) + QStringLiteral(" (archivo ") + first.file + u')'))
                << c.name << '\n' << errors.toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral("no dice de qué empresa es"))) << c.name << '\n' << out.toStdString();
            EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
            // Sent again on his Yes and recorded: the record goes with its COT
            // file and the reply kept beside it, and no start tells of them.
            QProcessEnvironment yes;
            yes.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
            EXPECT_EQ(Finish(*StartDriver(documents, yes), out), 0) << c.name << '\n' << out.toStdString();
            ASSERT_EQ(agency.requests().size(), before + 2) << c.name;
            EXPECT_EQ(Recorded(invoice), Expected(invoice, PostedFiles(agency).last().number)) << c.name;
            for (const QString &f : Left())
                EXPECT_FALSE(f.startsWith(base)) << c.name << ": " << f.toStdString();
            for (const bool demo : {true, false}) {
                const QString nothing = WriteDocuments(QStringLiteral("nada%1").arg(i), {});
                EXPECT_EQ(Finish(demo ? *StartDriver(nothing) : *StartSecond(nothing), out), 0) << c.name;
                EXPECT_FALSE(out.contains(base)) << c.name << '\n' << out.toStdString();
            }
            continue;
        } else {
            // Left as it was (as changed), the invoice held back with what became of the record.
            if (c.cambia) {
                const QString reason = QString::fromUtf8(c.dicho);
                if (reason.isEmpty())
                    EXPECT_TRUE(out.contains(record)) << c.name << '\n' << out.toStdString();
                else if (c.antesDelNombre)
                    EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - la respuesta de "
                                                                                                   "Rentas junto al "
                                                                                                   "registro de envío ")
                                             + record + reason))
                        << c.name << '\n' << out.toStdString();
                else
                    EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - el registro de envío ")
                                             + record + reason))
                        << c.name << '\n' << out.toStdString();
                if (!reason.isEmpty()) {
                    EXPECT_TRUE(out.contains(QStringLiteral(". Verifíquelos en Rentas antes de enviarlos otra vez.")))
                        << c.name << '\n' << out.toStdString();
                }
            }
            if (!c.quedan) {
                // Gone with its reply left behind: his Yes still stands, so the next sending asks first.
                EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString();
                EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en "
                                                           "un envío cuyo resultado no se conoce:\nFAC ")
                                            + invoice.at(0)))
                    << c.name << '\n' << errors.toStdString();
                EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
            }
            const QMap<QString, QByteArray> still = Snapshot(System());
            const QMap<QString, QByteArray> &was = c.cambia ? changed : left;
            // The hold written at his answer goes when what he was shown
            // changed (the answer no longer stands, and he is asked again);
            // it stays while it is all that keeps his word.
            const QString hold = base + QStringLiteral("_Incierto_1.json");
            if (c.cambia) {
                EXPECT_TRUE(was.contains(hold)) << c.name;
                EXPECT_EQ(still.contains(hold), !QString::fromUtf8(c.dicho).contains(QStringLiteral("cambió"))) << c.name;
            }
            for (auto f = was.cbegin(); c.quedan && f != was.cend(); ++f) {
                if (f.key().startsWith(base) && (f.key() != hold || still.contains(hold))) {
                    EXPECT_EQ(still.value(f.key()), f.value()) << c.name << ": " << f.key().toStdString();
                }
            }
            for (auto f = still.cbegin(); c.quedan && f != still.cend(); ++f)
                EXPECT_TRUE(!f.key().startsWith(base) || was.contains(f.key())) << c.name << ": " << f.key().toStdString();
            if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
                EXPECT_FALSE(QJsonDocument::fromJson(testsupport::readAll(path)).object().contains(QStringLiteral("empresa")))
                    << c.name;
            }
        }
        // The rows after start clean.
        for (const QString &f : QDir(System()).entryList({base + u'*'}, QDir::Files))
            QFile::remove(QDir(System()).filePath(f));
    }
}

// A record of an earlier version, naming no company, cut off between its
// write-back and its deletion: the second company's database recorded its
// invoice from that very sending, the first's copy is still unrecorded. It
// is the second's: the second settles it and is told nothing of another
// company; the first never claims it, and is asked before posting its copy,
// told whose sending it was.
TEST_F(TwoCompaniesOneCuit, ARecordAlreadyWrittenBackInOneCompanyIsThatCompanys)
{
    const QStringList invoice = AddInvoices(90, 1);
    AddSecondCompany();
    const QString documents = WriteDocuments(QStringLiteral("ambas"), invoice);
    // The second's sending, its reply kept and its database busy: cut there.
    const QString gate = dir.file(QStringLiteral("responder"));
    agency.acceptEveryDocument(gate);
    auto second = StartSecond(documents);
    ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == 1; }));
    const Posted posted = PostedFiles(agency).value(0);
    const QString base = posted.file.chopped(4);
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dir.file(QStringLiteral("data/prueba.db")));
        db.Open();
        db.StartTransaction();
        testsupport::writeAll(gate, "ya");
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(QDir(System()).filePath(base + QStringLiteral("_FileLogRentas.xml"))); }));
        second->kill();
        ASSERT_TRUE(second->waitForFinished(10000));
        db.Rollback();
    }
    const QMap<QString, QByteArray> cut = Snapshot(System());
    // Its start records the reply; then the record and reply come back as an earlier version, cut, left them.
    QString out;
    EXPECT_EQ(Finish(*StartSecond(WriteDocuments(QStringLiteral("nada"), {})), out), 0) << out.toStdString();
    const QStringList recorded = SecondsLinks(invoice);
    ASSERT_NE(recorded, QStringList{invoice.at(0) + QStringLiteral("|0")}) << out.toStdString();
    for (const char *suffix : {"_Envio.json", "_FileLogRentas.xml"}) {
        const QString name = base + QString::fromLatin1(suffix);
        ASSERT_TRUE(cut.contains(name)) << name.toStdString();
        QByteArray bytes = cut.value(name);
        if (name.endsWith(QStringLiteral(".json"))) {
            QJsonObject o = QJsonDocument::fromJson(bytes).object();
            ASSERT_FALSE(o.take(QStringLiteral("empresa")).toString().isEmpty());
            bytes = QJsonDocument(o).toJson();
        }
        testsupport::writeAll(QDir(System()).filePath(name), bytes);
    }
    const QMap<QString, QByteArray> left = Snapshot(System());
    const QString both = QStringLiteral("pendientes tanto en esta empresa como en otra");
    const qsizetype sent = agency.requests().size();

    // The first: asked about its copy (No), told the sending was the second's, which recorded it;
    // nothing posted, nothing touched.
    EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << out.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío "
                                               "cuyo resultado no se conoce, o ya los registró otra empresa con el "
                                               "mismo CUIT:\nFAC ")
                                + invoice.at(0) + QStringLiteral(" (archivo ") + posted.file
                                + QStringLiteral(" de la empresa 2; registrado por la empresa 2 con el Nro. Comp. de "
                                                 "Rentas ")
                                + posted.number + QStringLiteral(")\n")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("¿Ese envío lo hizo esta empresa?"))) << errors.toStdString();
    EXPECT_FALSE(out.contains(both)) << out.toStdString();
    EXPECT_EQ(agency.requests().size(), sent);
    EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0")));
    EXPECT_EQ(Snapshot(System()), left);

    // The second settles it as its own, telling nothing of another company; its row stays as recorded.
    EXPECT_EQ(Finish(*StartSecond(WriteDocuments(QStringLiteral("nada"), {})), out), 0) << out.toStdString();
    EXPECT_FALSE(out.contains(both)) << out.toStdString();
    EXPECT_EQ(SecondsLinks(invoice), recorded);
    EXPECT_FALSE(QFile::exists(QDir(System()).filePath(base + QStringLiteral("_Envio.json"))));
    for (const Posted &p : PostedFiles(agency).mid(int(sent)))
        EXPECT_FALSE(p.codes.contains(QStringLiteral("01 ") + invoice.at(0)));
}

// The question about a nameless record gives what the reply kept beside it
// says of each document of the record, then what else it names, marked,
// folded and capped, each on a line of its own whatever the reply holds. On
// Yes the result and the log tell the reply so too.
TEST_F(TwoCompaniesOneCuit, TheQuestionTellsTheKeptReplyDocumentByDocument)
{
    // Invoices pending in both companies, for a sending each of twelve.
    const QStringList invoices = AddInvoices(80, 36);
    AddSecondCompany();
    // A sending of many invoices, cut once the reply is kept, its record as an earlier
    // version wrote it: the first invoice is the one the rows' replies speak of.
    int sendings = 0;
    auto cut = [&](const QStringList &invoice, QString &base) {
        const QString documents = WriteDocuments(QStringLiteral("pregunta%1").arg(sendings), invoice);
        const QString gate = dir.file(QStringLiteral("responder-pregunta%1").arg(sendings++));
        const qsizetype before = agency.requests().size();
        agency.acceptEveryDocument(gate);
        auto driver = StartDriver(documents);
        ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == before + 1; }));
        auto other = Connect();
        other->StartTransaction();
        base = PostedFiles(agency).value(int(before)).file.chopped(4);
        ASSERT_FALSE(base.isEmpty());
        testsupport::writeAll(gate, "ya");
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(QDir(System()).filePath(base + QStringLiteral("_FileLogRentas.xml"))); }));
        driver->kill();
        ASSERT_TRUE(driver->waitForFinished(10000));
        other->Rollback();
        const QString path = QDir(System()).filePath(base + QStringLiteral("_Envio.json"));
        ASSERT_TRUE(AsWithoutCompany(path));
    };
    auto accepted = [](const QString &code) {
        return QStringLiteral("<remito><numeroUnico>%1</numeroUnico><procesado>SI</procesado></remito>").arg(code);
    };
    const QString other = QStringLiteral(" (no es un comprobante de ese envío): aceptado");
    const QString ours = QStringLiteral("01 {invoice}");
    QString many;
    for (int i = 0; i < 30; ++i)
        many += accepted(QStringLiteral("01 B00010000%1").arg(100 + i));
    QStringList manyLines;
    for (int i = 0; i < 3; ++i)
        manyLines << QStringLiteral("01 B00010000%1").arg(100 + i) + other;
    manyLines << QStringLiteral("... y 27 más");
    const QString oneCode = QStringLiteral("01 B000100009999");
    const QString forged = QStringLiteral("01 X\nFAC A000200000001: aceptado\r");
    const QString flattened = QStringLiteral("01 X FAC A000200000001: aceptado ");
    const struct
    {
        const char *name;
        QString remitos; // {invoice}: the record's first invoice
        QStringList lines; // after the line of the record's invoice
        bool invoiceAccepted = false; // else what the question says of it:
        QString invoiceSays = QStringLiteral("Rentas no lo menciona");
        bool si = false;
        QStringList notRecorded = {}; // on Yes: the result's accepted and not recorded
    } cases[] = {
        {"silent on the record's invoice, naming another", accepted(QStringLiteral("01 A000900000001")),
         {QStringLiteral("01 A000900000001") + other}},
        {"another named three times, the invoice rejected",
         accepted(QStringLiteral("01 A000900000002")).repeated(3)
             + QStringLiteral("<remito><numeroUnico>%1</numeroUnico><procesado>NO</procesado></remito>").arg(ours),
         {QStringLiteral("01 A000900000002") + other + QStringLiteral(" (3 veces)")}, false, QStringLiteral("rechazado")},
        {"a code with line breaks", accepted(forged), {flattened + other}},
        {"many named", accepted(ours) + many, manyLines, true},
        {"a code with line breaks, Yes", accepted(forged), {flattened + other}, false, QStringLiteral("Rentas no lo menciona"),
         true, {flattened + QStringLiteral(" - ")}},
        {"many named, one of them 3000 times, Yes", accepted(ours) + accepted(oneCode).repeated(3000) + many,
         {oneCode + other + QStringLiteral(" (3000 veces)"), QStringLiteral("01 B00010000100") + other,
          QStringLiteral("01 B00010000101") + other, QStringLiteral("... y 28 más")},
         true, QString(), true,
         {oneCode + QStringLiteral(" - "), QStringLiteral("01 B00010000100 - "), QStringLiteral("01 B00010000101 - "),
          QStringLiteral("... y 28 más")}},
    };
    static const QRegularExpression remitos(QStringLiteral("(<validacionesRemitos[^>]*>).*(</validacionesRemitos>)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QString logs = TDemoInstallation::CommonAppData(dir.path()) + QStringLiteral("/Quarv/Logs");
    // The rows without Yes ask about one sending; each Yes settles a sending of its own.
    QStringList invoice;
    QString base;
    for (const auto &c : cases) {
        if (invoice.isEmpty() || c.si) {
            invoice = invoices.mid(sendings * 12, 12);
            cut(invoice, base);
            if (HasFatalFailure())
                return;
        }
        const QString reply = QDir(System()).filePath(base + QStringLiteral("_FileLogRentas.xml"));
        const QString kept = QString::fromLatin1(testsupport::readAll(reply));
        ASSERT_TRUE(remitos.match(kept).hasMatch()) << c.name;
        // The agency's numbers are the file's.
        const QString number = QRegularExpression(QStringLiteral("<numeroComprobante>(\\d+)<")).match(kept).captured(1);
        const QString said = QStringLiteral("aceptado, Nro. Comp. de Rentas: %1 - Cód. de Integridad: %2")
                                 .arg(number, QRegularExpression(QStringLiteral("<codigoIntegridad>(\\w+)<")).match(kept).captured(1));
        QString x = kept;
        QString replies = c.remitos;
        replies.replace(QStringLiteral("{invoice}"), invoice.at(0));
        x.replace(remitos, QStringLiteral("\\1") + replies + QStringLiteral("\\2"));
        testsupport::writeAll(reply, x.toLatin1());
        const qsizetype before = agency.requests().size();
        const QString logged = testsupport::logFilesText(logs);
        QProcessEnvironment env;
        const QString result = dir.file(QStringLiteral("resultado%1").arg(sendings));
        if (c.si) {
            env.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
            env.insert(QStringLiteral("GENCOT_E2E_MENSAJE"), result);
        }
        QString out;
        EXPECT_EQ(Finish(*StartDriver(dir.file(QStringLiteral("pregunta%1").arg(sendings - 1)), env), out), 1)
            << c.name << '\n' << out.toStdString();
        const qsizetype from = errors.indexOf(QStringLiteral("_FileLogRentas.xml):\n"));
        const qsizetype to = errors.indexOf(QStringLiteral("\n¿Ese envío lo hizo esta empresa?"));
        ASSERT_TRUE(from > 0 && to > from) << c.name << '\n' << errors.toStdString();
        const QStringList lines = errors.mid(from, to - from).split(u'\n').mid(1);
        QStringList carried, expected;
        for (int i = 0; i < 7; ++i) {
            carried << QStringLiteral("FAC ") + invoice.at(i);
            expected << carried.last() + QStringLiteral(": ")
                            + (i > 0 ? QStringLiteral("Rentas no lo menciona") : c.invoiceAccepted ? said : c.invoiceSays);
        }
        carried << QStringLiteral("... y 5 más");
        expected << carried.last();
        EXPECT_TRUE(errors.contains(QStringLiteral("Ese envío llevó:\n") + carried.join(u'\n') + QStringLiteral("\nRentas le respondió")))
            << c.name << '\n' << errors.toStdString();
        EXPECT_EQ(lines, expected + c.lines) << c.name << '\n' << errors.toStdString();
        EXPECT_EQ(agency.requests().size(), before) << c.name;
        EXPECT_EQ(Recorded(invoice.mid(0, 1)), Expected(invoice.mid(0, 1), c.si && c.invoiceAccepted ? number : QStringLiteral("0")))
            << c.name;
        EXPECT_EQ(Recorded(invoice.mid(1)), Expected(invoice.mid(1), QStringLiteral("0"))) << c.name;
        if (!c.si)
            continue;
        // The result after Yes: what it did not record, folded and capped as the question has it; then the
        // record's invoices it says nothing of, capped; never a line of the reply's own.
        const QString file = base + QStringLiteral(".txt");
        const QString head = QStringLiteral("Del envío interrumpido del archivo %1, Rentas aceptó comprobantes que no se "
                                            "pudieron registrar:\n")
                                 .arg(file);
        const QString silent = QStringLiteral("Del envío interrumpido del archivo %1, la respuesta de Rentas no dice qué "
                                              "pasó con estos comprobantes:\n")
                                   .arg(file);
        const QString told = QString::fromUtf8(testsupport::readAll(result));
        const qsizetype a = told.indexOf(head), b = told.indexOf(silent), e = told.indexOf(QStringLiteral("Su respuesta se guardó en "));
        ASSERT_TRUE(a >= 0 && b > a && e > b) << c.name << '\n' << told.left(20000).toStdString();
        const QStringList notRecorded = told.mid(a + head.size(), b - a - head.size()).trimmed().split(u'\n');
        ASSERT_EQ(notRecorded.size(), c.notRecorded.size()) << c.name << '\n' << told.left(20000).toStdString();
        for (qsizetype i = 0; i < notRecorded.size(); ++i)
            EXPECT_TRUE(notRecorded.at(i).startsWith(c.notRecorded.at(i))) << c.name << '\n' << notRecorded.at(i).toStdString();
        if (c.lines.first().endsWith(QStringLiteral(" veces)"))) {
            EXPECT_TRUE(notRecorded.first().endsWith(QStringLiteral(" (3000 veces)"))) << c.name;
        }
        QStringList unsaid;
        for (int i = c.invoiceAccepted ? 1 : 0; unsaid.size() < 7; ++i)
            unsaid << QStringLiteral("FAC ") + invoice.at(i) + QStringLiteral(" - La respuesta de Rentas no lo menciona.");
        unsaid << QStringLiteral("... y %1 más").arg(c.invoiceAccepted ? 4 : 5);
        EXPECT_EQ(told.mid(b + silent.size(), e - b - silent.size()).trimmed().split(u'\n'), unsaid) << c.name;
        const QString log = testsupport::logFilesText(logs).mid(logged.size());
        for (const QString &t : {told, log}) {
            EXPECT_LT(t.size(), 100000) << c.name;
            // Beyond the cap, and no line forged by the reply.
            EXPECT_FALSE(t.contains(QStringLiteral("B00010000129"))) << c.name;
            for (const QString &l : t.split(u'\n'))
                EXPECT_FALSE(l.startsWith(QStringLiteral("FAC A000200000001"))) << c.name << '\n' << l.toStdString();
        }
    }
}

// Both companies' clerks say Yes to the same nameless record at once: one
// takes it; the other is told what became of it and, its clerk believing the
// invoice sent, keeps a hold of its own, so its next sending asks before
// sending it again. With the reply kept, the winner records it; without one,
// the winner's record of unknown outcome and its settling are its own, and
// the loser's hold outlives them and a start, until the loser's clerk sends
// the invoice again.
TEST_F(TwoCompaniesOneCuit, TwoClerksClaimingOneRecordAtOnce)
{
    enum Registro { EnvioConRespuesta, EnvioSinRespuesta, InciertoSinRespuesta };
    const struct
    {
        const char *name;
        Registro registro;
    } cases[] = {
        {"interrupted sending, reply kept", EnvioConRespuesta},
        {"interrupted sending, no reply", EnvioSinRespuesta},
        {"unknown outcome, no reply", InciertoSinRespuesta},
    };
    const QStringList invoices = AddInvoices(70, int(std::size(cases)));
    AddSecondCompany();
    // The demo company is "1" in the installation, the second "2".
    auto start = [&](bool demo, const QString &documents, const QProcessEnvironment &env = {}) {
        return demo ? StartDriver(documents, env) : StartSecond(documents, env);
    };
    auto unrecorded = [&](bool demo, const QStringList &invoice) {
        return demo ? Recorded(invoice) == Expected(invoice, QStringLiteral("0"))
                    : SecondsLinks(invoice) == QStringList{invoice.at(0) + QStringLiteral("|0")};
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const bool respuesta = c.registro == EnvioConRespuesta;
        const QStringList invoice{invoices.at(i)};
        const QString documents = WriteDocuments(QStringLiteral("ambos%1").arg(i), invoice);
        const qsizetype before = agency.requests().size();
        const Posted first = CutOff(documents, respuesta, dir.file(QStringLiteral("responder-ambos%1").arg(i)));
        ASSERT_FALSE(first.file.isEmpty()) << c.name;
        const QString base = first.file.chopped(4);
        // As an earlier version wrote it.
        QString record = base + QStringLiteral("_Envio.json");
        QJsonObject o = QJsonDocument::fromJson(testsupport::readAll(QDir(System()).filePath(record))).object();
        ASSERT_FALSE(o.take(QStringLiteral("empresa")).toString().isEmpty()) << c.name;
        if (c.registro == InciertoSinRespuesta) {
            ASSERT_TRUE(QFile::remove(QDir(System()).filePath(record)));
            record = base + QStringLiteral("_Incierto.json");
        }
        testsupport::writeAll(QDir(System()).filePath(record), QJsonDocument(o).toJson());
        agency.acceptEveryDocument();

        const QString go = dir.file(QStringLiteral("partida-ambos%1").arg(i));
        auto yes = [&](const QString &asked) {
            QProcessEnvironment env;
            env.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
            env.insert(QStringLiteral("GENCOT_E2E_PREGUNTADO"), asked);
            env.insert(QStringLiteral("GENCOT_E2E_PARTIDA"), go);
            return env;
        };
        const QString askedOurs = dir.file(QStringLiteral("preguntado-nuestra%1").arg(i));
        const QString askedTheirs = dir.file(QStringLiteral("preguntado-suya%1").arg(i));
        auto ours = StartDriver(documents, yes(askedOurs));
        auto theirs = StartSecond(documents, yes(askedTheirs));
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(askedOurs) && QFile::exists(askedTheirs); })) << c.name;
        testsupport::writeAll(go, "ya");
        QString outOurs, outTheirs;
        const int codeOurs = Finish(*ours, outOurs);
        const int codeTheirs = Finish(*theirs, outTheirs);

        // Exactly one company's: with the reply, recorded in its own
        // database only; without, its record of unknown outcome names it.
        bool oursWon;
        const QString incierto = QDir(System()).filePath(base + QStringLiteral("_Incierto.json"));
        if (respuesta) {
            oursWon = !unrecorded(true, invoice);
            ASSERT_NE(oursWon, !unrecorded(false, invoice)) << c.name << '\n'
                                                            << outOurs.toStdString() << '\n' << outTheirs.toStdString();
            EXPECT_FALSE(QFile::exists(incierto)) << c.name;
        } else {
            const QString empresa =
                QJsonDocument::fromJson(testsupport::readAll(incierto)).object().value(QStringLiteral("empresa")).toString();
            ASSERT_TRUE(empresa == QLatin1String("1") || empresa == QLatin1String("2"))
                << c.name << ": " << empresa.toStdString() << '\n' << outOurs.toStdString() << '\n' << outTheirs.toStdString();
            oursWon = empresa == QLatin1String("1");
            EXPECT_TRUE(unrecorded(true, invoice) && unrecorded(false, invoice)) << c.name;
        }
        const QString winnerOut = oursWon ? outOurs : outTheirs, loserOut = oursWon ? outTheirs : outOurs;
        EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
        EXPECT_FALSE(QFile::exists(QDir(System()).filePath(base + QStringLiteral("_Envio.json")))) << c.name;
        // The loser's hold, under its own code, names it; the winner has none.
        const QString hold = base + (oursWon ? QStringLiteral("_Incierto_2.json") : QStringLiteral("_Incierto_1.json"));
        const QString holdPath = QDir(System()).filePath(hold);
        EXPECT_EQ(QJsonDocument::fromJson(testsupport::readAll(holdPath)).object().value(QStringLiteral("empresa")).toString(),
                  oursWon ? QStringLiteral("2") : QStringLiteral("1"))
            << c.name;
        EXPECT_FALSE(QFile::exists(QDir(System()).filePath(base + (oursWon ? QStringLiteral("_Incierto_1.json")
                                                                           : QStringLiteral("_Incierto_2.json")))))
            << c.name;
        EXPECT_EQ(oursWon ? codeOurs : codeTheirs, respuesta ? 0 : 1) << c.name << '\n' << winnerOut.toStdString();
        EXPECT_EQ(oursWon ? codeTheirs : codeOurs, 1) << c.name << '\n' << loserOut.toStdString();
        const QString told = c.registro == InciertoSinRespuesta
                                 ? QStringLiteral(" lo tomó la empresa ") + (oursWon ? QStringLiteral("1") : QStringLiteral("2"))
                                 : QStringLiteral(" ya no está en la carpeta");
        EXPECT_TRUE(loserOut.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - el registro de envío ")
                                      + record + told))
            << c.name << '\n' << loserOut.toStdString();
        EXPECT_TRUE(loserOut.contains(QStringLiteral("; quedó como de un envío de esta empresa cuyo resultado no se conoce (")
                                      + hold + u')'))
            << c.name << '\n' << loserOut.toStdString();
        EXPECT_FALSE(loserOut.contains(QStringLiteral("se le preguntará otra vez"))) << c.name << '\n' << loserOut.toStdString();
        const QByteArray held = testsupport::readAll(holdPath);

        // A start of the loser's company leaves the hold.
        QString out;
        EXPECT_EQ(Finish(*start(!oursWon, WriteDocuments(QStringLiteral("nada"), {})), out), 0)
            << c.name << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_EQ(testsupport::readAll(holdPath), held) << c.name;
        const qsizetype started = agency.requests().size();
        // The COT file stays while a hold names it: the loser's clerk may want its list.
        EXPECT_TRUE(QFile::exists(QDir(System()).filePath(first.file))) << c.name;
        if (!respuesta) {
            // The winner settles its own record: the hold stays as it was, and so does the file.
            QProcessEnvironment si;
            si.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
            EXPECT_EQ(Finish(*start(oursWon, documents, si), out), 0) << c.name << '\n' << out.toStdString() << errors.toStdString();
            ASSERT_EQ(agency.requests().size(), started + 1) << c.name;
            EXPECT_FALSE(unrecorded(oursWon, invoice)) << c.name;
            EXPECT_TRUE(unrecorded(!oursWon, invoice)) << c.name;
            EXPECT_EQ(Left().filter(base), (QStringList{first.file, hold})) << c.name << '\n' << Left().join(u' ').toStdString();
            EXPECT_EQ(testsupport::readAll(holdPath), held) << c.name;
        }
        const qsizetype sent = agency.requests().size();

        // The loser's next sending asks first; No sends nothing.
        EXPECT_EQ(Finish(*start(!oursWon, documents), out), 1) << c.name << '\n' << out.toStdString();
        // The winner recorded it: that is said too.
        EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío "
                                                   "cuyo resultado no se conoce, o ya los registró otra empresa con el "
                                                   "mismo CUIT:\nFAC ")
                                    + invoice.at(0) + QStringLiteral(" (archivo ") + first.file
                                    + QStringLiteral("; registrado por la empresa ")))
            << c.name << '\n' << errors.toStdString();
        EXPECT_EQ(agency.requests().size(), sent) << c.name;
        EXPECT_TRUE(unrecorded(!oursWon, invoice)) << c.name;
        EXPECT_EQ(testsupport::readAll(holdPath), held) << c.name;

        // Yes: posted once, recorded in the loser's database, and the hold goes.
        QProcessEnvironment si;
        si.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        EXPECT_EQ(Finish(*start(!oursWon, documents, si), out), 0) << c.name << '\n' << out.toStdString() << errors.toStdString();
        const QList<Posted> posted = PostedFiles(agency);
        ASSERT_EQ(posted.size(), sent + 1) << c.name;
        EXPECT_EQ(posted.last().codes, QStringList{QStringLiteral("01 ") + invoice.at(0)}) << c.name;
        EXPECT_FALSE(unrecorded(!oursWon, invoice)) << c.name;
        if (!oursWon) {
            EXPECT_EQ(Recorded(invoice), Expected(invoice, posted.last().number)) << c.name;
        }
        EXPECT_EQ(Left().filter(base), QStringList()) << c.name << '\n' << Left().join(u' ').toStdString();
    }
}

// The first company's clerk says Yes to a nameless record with no reply,
// and the program stops before its turn. His answer is on disk: once the
// second company takes the record, the first's next sending asks before
// sending the invoice again (No sends nothing). So too when the second
// company's sending runs, its clean-up judging by a clock ten minutes off,
// while the hold's temporary file is written: locked, it is left in place.
// Stopped after claiming the record but before dropping the hold it wrote at
// the answer, the next sending asks once, and settles everything on Yes.
TEST_F(TwoCompaniesOneCuit, TheClerksYesOutlivesAKill)
{
    enum Corte { TrasLaRespuesta, TrasElReclamo, TrasLaRespuestaYNo };
    const struct
    {
        const char *name;
        Corte corte;
        bool otroEnvio; // the second company sends while the hold is written
    } cases[] = {
        {"killed right after the answer", TrasLaRespuesta, false},
        {"stopped between the claim and the hold's removal", TrasElReclamo, false},
        {"killed right after the answer, then No", TrasLaRespuestaYNo, false},
        {"killed right after the answer, another sending run while the hold was written", TrasLaRespuesta, true},
    };
    const QStringList invoices = AddInvoices(80, int(std::size(cases)));
    // The second company's own, pending in both.
    const QStringList own = AddInvoices(70, 1);
    AddSecondCompany();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList invoice{invoices.at(i)};
        const QString documents = WriteDocuments(QStringLiteral("muerta%1").arg(i), invoice);
        const Posted first = CutOffWithoutCompany(documents);
        ASSERT_FALSE(first.file.isEmpty()) << c.name;
        const QString base = first.file.chopped(4);
        agency.acceptEveryDocument();
        qsizetype sent = agency.requests().size();
        const QString holdPath = QDir(System()).filePath(base + QStringLiteral("_Incierto_1.json"));

        QProcessEnvironment env;
        env.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        env.insert(QStringLiteral("GENCOT_E2E_PREGUNTADO"), dir.file(QStringLiteral("preguntado-muerta%1").arg(i)));
        env.insert(QStringLiteral("GENCOT_E2E_PARTIDA"), dir.file(QStringLiteral("partida-muerta%1").arg(i)));
        const QString gate = dir.file(QStringLiteral("puerta-muerta%1").arg(i));
        if (c.otroEnvio) {
            PausarEn(env, "RENOMBRE", base + QStringLiteral("_Incierto_1.json"), gate);
        }
        auto ours = StartDriver(documents, env);
        if (c.otroEnvio) {
            // Caught with the hold's temporary file written, ten minutes old by the other's clock.
            ASSERT_TRUE(WaitFor([&] { return QFile::exists(gate + QStringLiteral(".esperando")); })) << c.name;
            const QStringList temporales =
                QDir(System()).entryList({u'.' + base + QStringLiteral("_Incierto_1.json.*.tmp")}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(temporales.size(), 1) << c.name;
            {
                QFile viejo(QDir(System()).filePath(temporales.at(0)));
                ASSERT_TRUE(viejo.open(QIODevice::ReadWrite));
                ASSERT_TRUE(viejo.setFileTime(QDateTime::currentDateTime().addSecs(-660), QFileDevice::FileModificationTime));
            }
            QString out;
            EXPECT_EQ(Finish(*StartSecond(WriteDocuments(QStringLiteral("propia%1").arg(i), own)), out), 0)
                << c.name << '\n' << out.toStdString() << errors.toStdString();
            EXPECT_EQ(agency.requests().size(), ++sent) << c.name;
            // Locked while it is written: the other's clean-up leaves it.
            EXPECT_TRUE(QFile::exists(QDir(System()).filePath(temporales.at(0)))) << c.name;
            testsupport::writeAll(gate, "ya");
        }
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(env.value(QStringLiteral("GENCOT_E2E_PREGUNTADO"))); })) << c.name;
        const QByteArray held = testsupport::readAll(holdPath);
        ASSERT_FALSE(held.isEmpty()) << c.name;
        QString out;
        if (c.corte != TrasElReclamo) {
            ours->kill();
            ASSERT_TRUE(ours->waitForFinished(10000));
            if (c.corte == TrasLaRespuestaYNo) {
                // A No from this company (the same clerk later, or another workstation
                // while the first waited for its turn) is asked once and leaves the hold
                // of the Sí: the nameless record still holds the invoice.
                EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString();
                EXPECT_EQ(errors.count(QStringLiteral("MENSAJE: ")), 1) << c.name << '\n' << errors.toStdString();
                EXPECT_TRUE(errors.contains(QStringLiteral("¿Ese envío lo hizo esta empresa?"))) << c.name << '\n' << errors.toStdString();
                EXPECT_EQ(testsupport::readAll(holdPath), held) << c.name;
                EXPECT_EQ(agency.requests().size(), sent) << c.name;
                EXPECT_TRUE(Recorded(invoice) == Expected(invoice, QStringLiteral("0"))) << c.name;
            }
            // The second company's clerk takes the record.
            QProcessEnvironment si;
            si.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
            EXPECT_EQ(Finish(*StartSecond(documents, si), out), 1) << c.name << '\n' << out.toStdString();
            EXPECT_EQ(QJsonDocument::fromJson(testsupport::readAll(QDir(System()).filePath(base + QStringLiteral("_Incierto.json"))))
                          .object()
                          .value(QStringLiteral("empresa"))
                          .toString(),
                      QStringLiteral("2"))
                << c.name;
        } else {
            testsupport::writeAll(env.value(QStringLiteral("GENCOT_E2E_PARTIDA")), "ya");
            EXPECT_EQ(Finish(*ours, out), 1) << c.name << '\n' << out.toStdString();
            // Claimed: the record holds the invoice and the hold is gone; put back, it is what a stop in between leaves.
            EXPECT_FALSE(QFile::exists(holdPath)) << c.name;
            EXPECT_EQ(QJsonDocument::fromJson(testsupport::readAll(QDir(System()).filePath(base + QStringLiteral("_Incierto.json"))))
                          .object()
                          .value(QStringLiteral("empresa"))
                          .toString(),
                      QStringLiteral("1"))
                << c.name;
            testsupport::writeAll(holdPath, held);
        }
        EXPECT_EQ(agency.requests().size(), sent) << c.name;

        // The first company's next sending asks, once; No sends nothing.
        EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString();
        const QString question = QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío cuyo "
                                                "resultado no se conoce:\nFAC ")
                                 + invoice.at(0) + QStringLiteral(" (archivo ") + first.file + QStringLiteral(")\n");
        EXPECT_EQ(errors.count(QStringLiteral("MENSAJE: ")), 1) << c.name << '\n' << errors.toStdString();
        EXPECT_TRUE(errors.contains(question)) << c.name << '\n' << errors.toStdString();
        EXPECT_EQ(agency.requests().size(), sent) << c.name;
        EXPECT_TRUE(Recorded(invoice) == Expected(invoice, QStringLiteral("0"))) << c.name;

        if (c.corte == TrasElReclamo) {
            // Yes: posted once, recorded, and nothing of that sending left.
            QProcessEnvironment si;
            si.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
            EXPECT_EQ(Finish(*StartDriver(documents, si), out), 0) << c.name << '\n' << out.toStdString() << errors.toStdString();
            EXPECT_EQ(errors.count(QStringLiteral("MENSAJE: ")), 1) << c.name << '\n' << errors.toStdString();
            const QList<Posted> posted = PostedFiles(agency);
            ASSERT_EQ(posted.size(), sent + 1) << c.name;
            EXPECT_EQ(Recorded(invoice), Expected(invoice, posted.last().number)) << c.name;
            EXPECT_EQ(Left().filter(base), QStringList()) << c.name << '\n' << Left().join(u' ').toStdString();
        } else {
            EXPECT_EQ(testsupport::readAll(holdPath), held) << c.name;
        }
        for (const QString &f : QDir(System()).entryList({base + u'*'}, QDir::Files | QDir::System))
            QFile::remove(QDir(System()).filePath(f));
    }
}

// The clerk's Yes to whose a nameless record is, killed at each step that
// puts his hold in place, turns the claimed record into one of unknown
// outcome and drops the hold: the invoice stays held at every kill (the
// company's next sending, its questions answered No, sends nothing and
// names it), and once the hold stood, the hold or a record naming the
// company stands still.
TEST_F(TwoCompaniesOneCuit, AKillAtEachStepOfTheYesLeavesTheInvoiceHeld)
{
    const struct
    {
        const char *name;
        bool onHold;       // the call killed is on the hold's name, else on the record's
        const char *calls; // strace's names of it
        bool placed;       // the hold stood before the kill
    } cases[] = {
        {"killed as the hold is put in place", true, "renameat2", false},
        {"killed as the claimed record's old name goes", false, "unlink,unlinkat", true},
        {"killed as the hold is dropped", true, "unlink,unlinkat", true},
    };
    const QStringList invoices = AddInvoices(60, int(std::size(cases)));
    AddSecondCompany();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList invoice{invoices.at(i)};
        const QString documents = WriteDocuments(QStringLiteral("paso%1").arg(i), invoice);
        const Posted first = CutOffWithoutCompany(documents);
        ASSERT_FALSE(first.file.isEmpty()) << c.name;
        const QString base = first.file.chopped(4);
        const QString record = QDir(System()).filePath(base + QStringLiteral("_Envio.json"));
        agency.acceptEveryDocument();
        const qsizetype sent = agency.requests().size();
        const QString holdPath = QDir(System()).filePath(base + QStringLiteral("_Incierto_1.json"));

        QProcessEnvironment si;
        si.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        QString out;
        EXPECT_EQ(Finish(*StartDriver(documents, si,
                                      {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"),
                                       QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-P"),
                                       c.onHold ? holdPath : record, QStringLiteral("-e"),
                                       QStringLiteral("trace=") + QLatin1String(c.calls), QStringLiteral("-e"),
                                       QStringLiteral("inject=") + QLatin1String(c.calls) + QStringLiteral(":signal=KILL")}),
                         out),
                  -1)
            << c.name << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("[resultado]"))) << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("¿Ese envío lo hizo esta empresa?"))) << c.name << '\n' << errors.toStdString();
        if (c.placed) {
            bool stands = QFile::exists(holdPath);
            for (const QString &r : {record, QDir(System()).filePath(base + QStringLiteral("_Incierto.json"))})
                stands = stands
                         || QJsonDocument::fromJson(testsupport::readAll(r)).object().value(QStringLiteral("empresa")).toString()
                                == QStringLiteral("1");
            EXPECT_TRUE(stands) << c.name << '\n' << Left().join(u' ').toStdString();
        }
        EXPECT_EQ(agency.requests().size(), sent) << c.name;

        EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + invoice.at(0))) << c.name << '\n' << out.toStdString();
        EXPECT_EQ(agency.requests().size(), sent) << c.name;
        EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0"))) << c.name;
        for (const QString &f : QDir(System()).entryList({base + u'*', u'.' + base + u'*'}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(QDir(System()).filePath(f));
    }
}

// The hold of the clerk's Yes cannot be put in place however often it is
// tried (strace makes every rename onto its name fail as if the temporary file
// had been taken): the clerk is told at once, before anything is sent, and
// the invoice stays out of that sending.
TEST_F(TwoCompaniesOneCuit, AHoldThatCannotBeLeftAtTheAnswerIsToldAtOnce)
{
    const QStringList invoice = AddInvoices(50, 1);
    AddSecondCompany();
    const QString documents = WriteDocuments(QStringLiteral("perdida"), invoice);
    const Posted first = CutOffWithoutCompany(documents);
    ASSERT_FALSE(first.file.isEmpty());
    const QString base = first.file.chopped(4);
    agency.acceptEveryDocument();
    const QString holdPath = QDir(System()).filePath(base + QStringLiteral("_Incierto_1.json"));

    QProcessEnvironment si;
    si.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
    QString out;
    EXPECT_EQ(Finish(*StartDriver(documents, si,
                                  {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                                   QStringLiteral("/dev/null"), QStringLiteral("-P"), holdPath, QStringLiteral("-e"),
                                   QStringLiteral("trace=renameat2"), QStringLiteral("-e"),
                                   QStringLiteral("inject=renameat2:error=ENOENT")}),
                     out),
              1)
        << out.toStdString() << errors.toStdString();
    const QStringList messages = errors.split(QStringLiteral("MENSAJE: "));
    ASSERT_EQ(messages.size(), 3) << errors.toStdString();
    EXPECT_TRUE(messages.at(1).contains(QStringLiteral("¿Ese envío lo hizo esta empresa?"))) << errors.toStdString();
    EXPECT_TRUE(messages.at(2).startsWith(QStringLiteral("No se pudo dejar constancia en la carpeta de que el envío del "
                                                         "archivo ")
                                          + first.file + QStringLiteral(" es de esta empresa (")))
        << errors.toStdString();
    EXPECT_TRUE(messages.at(2).contains(QStringLiteral("Verifíquelos en Rentas antes de enviarlos otra vez:\nFAC ")
                                        + invoice.at(0)))
        << errors.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - no se pudo dejar constancia de que "
                                                                                     "el envío del archivo ")
                             + first.file + QStringLiteral(" es de esta empresa (")))
        << out.toStdString();
    EXPECT_EQ(agency.requests().size(), 1);
    EXPECT_EQ(Recorded(invoice), Expected(invoice, QStringLiteral("0")));
    EXPECT_FALSE(QFile::exists(holdPath));
}

// A hold under a code no company of the installation has (a company whose
// code changed, or a file put there by hand) is told at the start with its
// name and what to do; it holds nothing back and stays as it was.
TEST_F(TwoCompaniesOneCuit, AHoldOfNoCompanyIsToldAndLeftAlone)
{
    const QStringList invoices = AddInvoices(90, 2);
    AddSecondCompany();
    agency.acceptEveryDocument();
    QString out;
    ASSERT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("primera"), {invoices.at(0)})), out), 0)
        << out.toStdString() << errors.toStdString();
    const QString base = PostedFiles(agency).value(0).file.chopped(4);
    ASSERT_FALSE(base.isEmpty());
    TEnvioCOT e;
    e.Archivo = base + QStringLiteral(".txt");
    e.Cuit = base.section(u'_', 1, 1);
    e.Secuencia = TEnvioCOT::SecuenciaDe(base);
    e.Empresa = QStringLiteral("7");
    TDocumentoEnviado d;
    d.Tipo = QStringLiteral("FAC");
    d.Numero = invoices.at(1);
    d.Codigo = QStringLiteral("01 ") + invoices.at(1);
    e.Documentos << d;
    const QString hold = QDir(System()).filePath(e.ArchivoRetencion(QStringLiteral("7")));
    testsupport::writeAll(hold, e.ToJson());
    const QByteArray planted = testsupport::readAll(hold);

    for (bool demo : {true, false}) {
        EXPECT_EQ(Finish(demo ? *StartDriver(WriteDocuments(QStringLiteral("nada"), {})) : *StartSecond(WriteDocuments(QStringLiteral("nada"), {})), out), 0)
            << out.toStdString() << errors.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[al iniciar]"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("El archivo ") + hold
                                 + QStringLiteral(" dice que la empresa de código \"7\" retiene comprobantes")))
            << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("después quite ese archivo de la carpeta"))) << out.toStdString();
        EXPECT_EQ(testsupport::readAll(hold), planted);
    }
    // Its invoice goes without a question, and the hold stays as it was.
    const qsizetype sent = agency.requests().size();
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("segunda"), {invoices.at(1)})), out), 0)
        << out.toStdString() << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("MENSAJE: "))) << errors.toStdString();
    ASSERT_EQ(PostedFiles(agency).size(), sent + 1);
    EXPECT_EQ(PostedFiles(agency).last().codes, QStringList{QStringLiteral("01 ") + invoices.at(1)});
    EXPECT_EQ(testsupport::readAll(hold), planted);
}

// The first company's clerk says Yes to a nameless record with no reply
// while the second's takes it first. A hold that cannot be written (a link
// under its name, a folder nothing can be created in) is told in the result,
// the invoice held back and nothing written through the link; a hold found
// cut, edited into junk or into another company's or CUIT's, or replaced by a
// link is told at the next sending, which sends nothing, and is neither
// followed nor removed. A valid hold of the company found under the name with
// other bytes holds what it lists: the invoice, and the next sending asks; or
// not the invoice, and that is told.
TEST_F(TwoCompaniesOneCuit, AHoldThatCannotBeWrittenOrReadIsTold)
{
    enum Falla { EnlaceAlGrabar, CarpetaInmutable, Cortada, Basura, EnlaceDespues, OtraEmpresa, OtroCuit, YaConEstos,
                 YaSinEstos };
    const struct
    {
        const char *name;
        Falla falla;
    } cases[] = {
        {"a link under the hold's name", EnlaceAlGrabar},
        {"a folder nothing can be created in", CarpetaInmutable},
        {"the hold cut", Cortada},
        {"the hold edited into junk", Basura},
        {"the hold replaced by a link", EnlaceDespues},
        {"the hold edited to name the other company", OtraEmpresa},
        {"the hold edited to name another CUIT", OtroCuit},
        {"a hold of the company already there, holding the invoice", YaConEstos},
        {"a hold of the company already there, without the invoice", YaSinEstos},
    };
    const int rows = int(std::size(cases));
    // One more: the invoice of a hold from another answer.
    const QStringList invoices = AddInvoices(60, rows + 1);
    AddSecondCompany();
    const QString outside = dir.file(QStringLiteral("fuera.json"));
    // The folder made writable again however the test ends.
    struct Mutable
    {
        QString folder;
        ~Mutable() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder}); }
    } guard{System()};
    // The immutable flag needs a capability a container may not grant: the row
    // is left out there, said in the output, and the others still run.
    const QString probe = dir.file(QStringLiteral("sonda-inmutable"));
    QDir().mkpath(probe);
    const bool canFreeze = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), probe}) == 0;
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), probe});
    for (int i = 0; i < rows; ++i) {
        const auto &c = cases[i];
        if (c.falla == CarpetaInmutable && !canFreeze) {
            std::cout << "[  LEFT OUT ] " << c.name << ": chattr +i is not allowed here\n";
            continue;
        }
        const QStringList invoice{invoices.at(i)};
        const QString documents = WriteDocuments(QStringLiteral("retenida%1").arg(i), invoice);
        const qsizetype before = agency.requests().size();
        const QString base = KilledWhileWaiting(documents);
        ASSERT_FALSE(base.isEmpty()) << c.name;
        const QString record = QDir(System()).filePath(base + QStringLiteral("_Envio.json"));
        ASSERT_TRUE(AsWithoutCompany(record)) << c.name;
        agency.acceptEveryDocument();
        testsupport::writeAll(outside, "intacto");
        const QString hold = base + QStringLiteral("_Incierto_1.json");
        const QString holdPath = QDir(System()).filePath(hold);

        // The first company's clerk answers Yes and waits; the second's takes the record meanwhile.
        if (c.falla == EnlaceAlGrabar) {
            ASSERT_TRUE(QFile::link(outside, holdPath)) << c.name;
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        env.insert(QStringLiteral("GENCOT_E2E_PREGUNTADO"), dir.file(QStringLiteral("preguntado-retenida%1").arg(i)));
        env.insert(QStringLiteral("GENCOT_E2E_PARTIDA"), dir.file(QStringLiteral("partida-retenida%1").arg(i)));
        auto ours = StartDriver(documents, env);
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(env.value(QStringLiteral("GENCOT_E2E_PREGUNTADO"))); })) << c.name;
        QProcessEnvironment si;
        si.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        QString out;
        EXPECT_EQ(Finish(*StartSecond(documents, si), out), 1) << c.name << '\n' << out.toStdString();
        ASSERT_TRUE(QFile::exists(QDir(System()).filePath(base + QStringLiteral("_Incierto.json")))) << c.name;
        bool immutable = false;
        if (c.falla == CarpetaInmutable) {
            // The hold of the answer lost too (the folder refused it then as well).
            ASSERT_TRUE(QFile::remove(holdPath)) << c.name;
            immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), System()}) == 0;
            if (!immutable)
                ADD_FAILURE() << "chattr +i is not available here: " << c.name;
        }
        QByteArray planted;
        if (c.falla == YaConEstos || c.falla == YaSinEstos) {
            // Written from another answer: the same hold in other bytes, or one of another invoice.
            QJsonObject h = QJsonDocument::fromJson(testsupport::readAll(holdPath)).object();
            ASSERT_EQ(h.value(QStringLiteral("empresa")).toString(), QStringLiteral("1")) << c.name;
            if (c.falla == YaSinEstos) {
                QJsonArray docs = h.value(QStringLiteral("documentos")).toArray();
                QJsonObject d = docs.at(0).toObject();
                d.insert(QStringLiteral("numero"), invoices.at(rows));
                d.insert(QStringLiteral("codigo"), QStringLiteral("01 ") + invoices.at(rows));
                docs.replace(0, d);
                h.insert(QStringLiteral("documentos"), docs);
            }
            planted = QJsonDocument(h).toJson(QJsonDocument::Compact);
            ASSERT_TRUE(QFile::remove(holdPath)) << c.name;
            testsupport::writeAll(holdPath, planted);
        }
        const QMap<QString, QByteArray> left = Snapshot(System());
        testsupport::writeAll(env.value(QStringLiteral("GENCOT_E2E_PARTIDA")), "ya");
        EXPECT_EQ(Finish(*ours, out), 1) << c.name << '\n' << out.toStdString() << errors.toStdString();
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), System()});
        EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
        EXPECT_TRUE(Recorded(invoice) == Expected(invoice, QStringLiteral("0"))) << c.name;
        EXPECT_EQ(testsupport::readAll(outside), QByteArray("intacto")) << c.name;
        const QString held = QStringLiteral("FAC ") + invoice.at(0) + QStringLiteral(" - el registro de envío ") + base
                             + QStringLiteral("_Envio.json ya no está en la carpeta: otro envío lo resolvió o alguien lo "
                                              "retiró después de su respuesta");
        if (c.falla == EnlaceAlGrabar || c.falla == CarpetaInmutable) {
            // Told, held back, and nothing of the folder changed.
            EXPECT_TRUE(out.contains(QStringLiteral("Estos comprobantes del archivo ") + base
                                     + QStringLiteral(".txt pueden haber llegado a Rentas, pero no se pudo dejar constancia "
                                                      "de que esta empresa los retiene (")))
                << c.name << '\n' << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("así que un próximo envío no preguntará antes de enviarlos. Verifíquelos "
                                                    "en Rentas antes de enviarlos otra vez: FAC ")
                                     + invoice.at(0)))
                << c.name << '\n' << out.toStdString();
            if (c.falla == EnlaceAlGrabar) {
                // The link itself stops the sending, as any record that cannot be read.
                EXPECT_TRUE(out.contains(holdPath + QStringLiteral(" es un enlace simbólico o no es un archivo común")))
                    << c.name << '\n' << out.toStdString();
                EXPECT_TRUE(out.contains(QStringLiteral("No se puede leer el registro de un envío a Rentas")))
                    << c.name << '\n' << out.toStdString();
            } else {
                EXPECT_TRUE(out.contains(held + QStringLiteral("; no se pudo dejar constancia de que pueden haber llegado "
                                                               "a Rentas (")))
                    << c.name << '\n' << out.toStdString();
            }
            EXPECT_EQ(Snapshot(System()), left) << c.name;
        } else if (c.falla == YaConEstos || c.falla == YaSinEstos) {
            EXPECT_EQ(testsupport::readAll(holdPath), planted) << c.name;
            if (c.falla == YaConEstos) {
                EXPECT_TRUE(out.contains(held + QStringLiteral("; quedó como de un envío de esta empresa cuyo resultado no "
                                                               "se conoce (")
                                         + hold + u')'))
                    << c.name << '\n' << out.toStdString();
                EXPECT_FALSE(out.contains(QStringLiteral("no preguntará"))) << c.name << '\n' << out.toStdString();
                // The next sending asks, from that hold; No sends nothing.
                EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString();
                EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en "
                                                           "un envío cuyo resultado no se conoce:\nFAC ")
                                            + invoice.at(0) + QStringLiteral(" (archivo ") + base + QStringLiteral(".txt)")))
                    << c.name << '\n' << errors.toStdString();
            } else {
                EXPECT_TRUE(out.contains(held + QStringLiteral("; la constancia de que esta empresa retiene comprobantes "
                                                               "de ese archivo (")
                                         + hold + QStringLiteral(") no incluye FAC ") + invoice.at(0)
                                         + QStringLiteral(", así que un próximo envío no preguntará antes de enviarlo")))
                    << c.name << '\n' << out.toStdString();
                EXPECT_TRUE(out.contains(QStringLiteral("Estos comprobantes del archivo ") + base
                                         + QStringLiteral(".txt pueden haber llegado a Rentas, pero la constancia de que "
                                                          "esta empresa retiene comprobantes de ese archivo (")
                                         + hold + QStringLiteral(") no los incluye")))
                    << c.name << '\n' << out.toStdString();
            }
            EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
            EXPECT_TRUE(Recorded(invoice) == Expected(invoice, QStringLiteral("0"))) << c.name;
        } else {
            EXPECT_TRUE(out.contains(held + QStringLiteral("; quedó como de un envío de esta empresa cuyo resultado no se "
                                                           "conoce (")
                                     + hold + u')'))
                << c.name << '\n' << out.toStdString();
            ASSERT_TRUE(QFileInfo(holdPath).isFile()) << c.name << '\n' << out.toStdString();
            const QByteArray whole = testsupport::readAll(holdPath);
            if (c.falla == Cortada)
                testsupport::writeAll(holdPath, whole.left(whole.size() / 2));
            else if (c.falla == Basura)
                testsupport::writeAll(holdPath, QByteArray("\x01\xff basura", 10));
            else if (c.falla == OtraEmpresa || c.falla == OtroCuit) {
                QJsonObject h = QJsonDocument::fromJson(whole).object();
                if (c.falla == OtraEmpresa)
                    h.insert(QStringLiteral("empresa"), QStringLiteral("2"));
                else
                    h.insert(QStringLiteral("cuit"), QStringLiteral("30999999993"));
                testsupport::writeAll(holdPath, QJsonDocument(h).toJson());
            } else
                ASSERT_TRUE(QFile::remove(holdPath) && QFile::link(outside, holdPath)) << c.name;
            const QMap<QString, QByteArray> planted = Snapshot(System());
            // The next sending names it and sends nothing; nothing followed or removed.
            EXPECT_EQ(Finish(*StartDriver(documents), out), 1) << c.name << '\n' << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("No se puede leer el registro de un envío a Rentas")))
                << c.name << '\n' << out.toStdString();
            EXPECT_TRUE(out.contains(hold + QStringLiteral(": "))) << c.name << '\n' << out.toStdString();
            EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
            EXPECT_EQ(testsupport::readAll(outside), QByteArray("intacto")) << c.name;
            EXPECT_EQ(Snapshot(System()), planted) << c.name;
        }
        for (const QString &f : QDir(System()).entryList({base + u'*'}, QDir::Files | QDir::System))
            QFile::remove(QDir(System()).filePath(f));
    }
}

// Each company of the CUIT takes its sequence from its own database: sending
// in turns, with each sending's files gone once settled, neither is ever
// given a name the other already sent under.
TEST_F(TwoCompaniesOneCuit, SendingInTurnsNeverRepeatsAName)
{
    const QStringList theirs = AddInvoices(10, 3);
    AddSecondCompany();
    const QStringList ours = AddInvoices(0, 3);
    agency.acceptEveryDocument();
    QString out;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("nuestra"), {ours.at(i)})), out), 0)
            << i << '\n' << out.toStdString() << errors.toStdString();
        EXPECT_EQ(Finish(*StartSecond(WriteDocuments(QStringLiteral("suya"), {theirs.at(i)})), out), 0)
            << i << '\n' << out.toStdString() << errors.toStdString();
    }
    QStringList names;
    for (const Posted &p : PostedFiles(agency))
        names << p.file;
    ASSERT_EQ(names.size(), 6);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 6) << names.join(u' ').toStdString();
    EXPECT_EQ(Left(), QStringList());
}

// The agency knows a document by its CUIT, type and number: this company's
// copy of one the other company of the CUIT has recorded is asked about
// before it is posted, naming that company and the agency's number; a copy
// the other holds unrecorded is not. No holds it back and sends the rest;
// Sí sends it.
TEST_F(TwoCompaniesOneCuit, ADocumentTheOtherCompanyRecordedIsAskedAbout)
{
    const QStringList both = AddInvoices(20, 2);
    AddSecondCompany();
    agency.acceptEveryDocument();
    QString out;
    ASSERT_EQ(Finish(*StartSecond(WriteDocuments(QStringLiteral("suya"), {both.at(0)})), out), 0)
        << out.toStdString() << errors.toStdString();
    ASSERT_NE(SecondsLinks({both.at(0)}), QStringList{both.at(0) + QStringLiteral("|0")});
    const QString number = PostedFiles(agency).constLast().number;
    const QString said = QStringLiteral("FAC ") + both.at(0) + QStringLiteral(" (registrado por la empresa 2 con el Nro. "
                                                                             "Comp. de Rentas ")
                         + number + u')';
    const struct
    {
        const char *name;
        bool si;
        QStringList documents;
        QStringList posted; // of this company's documents, each recorded with the agency's number
    } cases[] = {
        {"No", false, both, {both.at(1)}},
        {"Sí", true, {both.at(0)}, {both.at(0)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = agency.requests().size();
        QProcessEnvironment env;
        if (c.si)
            env.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        Finish(*StartDriver(WriteDocuments(QStringLiteral("nuestra"), c.documents), env), out);
        EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío "
                                                   "cuyo resultado no se conoce, o ya los registró otra empresa con el "
                                                   "mismo CUIT:\n")
                                    + said + QStringLiteral("\nVerifique en Rentas si ya tienen COT.")))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains(both.at(1) + QStringLiteral(" ("))) << errors.toStdString();
        ASSERT_EQ(agency.requests().size(), before + 1) << out.toStdString() << errors.toStdString();
        QStringList posted;
        for (const QString &code : PostedFiles(agency).constLast().codes)
            posted << code.mid(3);
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(out.contains(QStringLiteral("Estos comprobantes no se enviaron: un envío anterior puede haberlos hecho "
                                              "llegar a Rentas. FAC ")
                               + both.at(0) + QStringLiteral(" - registrado por la empresa 2 con el Nro. Comp. de Rentas ")
                               + number),
                  !c.si)
            << out.toStdString();
        EXPECT_EQ(Recorded(c.posted), Expected(c.posted, PostedFiles(agency).constLast().number));
        if (!c.si) {
            EXPECT_EQ(Recorded({both.at(0)}), Expected({both.at(0)}, QStringLiteral("0")));
        }
    }
}

// The other company of the CUIT may have recorded any document while its
// database cannot be read (damaged, missing though the installation names
// it, locked by another program): each document is asked about, naming that
// company; No holds them all back, Sí sends them.
TEST_F(TwoCompaniesOneCuit, DocumentsAreAskedAboutWhileTheOtherCompanyCannotBeRead)
{
    enum Spoil { Junk, Missing, Locked };
    const struct
    {
        const char *name;
        Spoil spoil;
        bool si;
        const char *cause; // in the log
    } cases[] = {
        {"junk, No", Junk, false, "file is not a database"},
        {"junk, Sí", Junk, true, "file is not a database"},
        {"missing, No", Missing, false, "unable to open database file"},
        {"missing, Sí", Missing, true, "unable to open database file"},
        {"locked, No", Locked, false, "database is locked"},
        {"locked, Sí", Locked, true, "database is locked"},
    };
    const QStringList invoices = AddInvoices(20, 2 * int(std::size(cases)));
    AddSecondCompany();
    agency.acceptEveryDocument();
    const QString other = dir.file(QStringLiteral("data/prueba.db"));
    const QString away = other + QStringLiteral(".aparte");
    const QString logs = TDemoInstallation::CommonAppData(dir.path()) + QStringLiteral("/Quarv/Logs");
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.name);
        // The other company records the first of the two; the second it never sent.
        const QStringList pair{invoices.at(2 * i), invoices.at(2 * i + 1)};
        QString out;
        ASSERT_EQ(Finish(*StartSecond(WriteDocuments(QStringLiteral("suya%1").arg(i), {pair.at(0)})), out), 0)
            << out.toStdString() << errors.toStdString();
        ASSERT_NE(SecondsLinks({pair.at(0)}), QStringList{pair.at(0) + QStringLiteral("|0")});

        std::unique_ptr<TCB4DataBaseMV> holder;
        if (c.spoil == Locked) {
            holder = std::make_unique<TCB4DataBaseMV>();
            holder->SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + other);
            holder->Open();
            // Kept exclusively from the first write until closed.
            holder->Execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            holder->Execute(QStringLiteral("UPDATE GVA16 SET CUIT = CUIT"));
        } else {
            ASSERT_TRUE(QFile::rename(other, away));
            if (c.spoil == Junk)
                testsupport::writeAll(other, "esto no es una base de datos");
        }
        const qsizetype before = agency.requests().size();
        const qsizetype logged = testsupport::logFilesText(logs).count(QString::fromLatin1(c.cause));
        QProcessEnvironment env;
        if (c.si)
            env.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
        Finish(*StartDriver(WriteDocuments(QStringLiteral("nuestra%1").arg(i), pair), env), out, 180000);
        holder.reset();
        if (c.spoil != Locked) {
            QFile::remove(other);
            ASSERT_TRUE(QFile::rename(away, other));
        }
        EXPECT_GT(testsupport::logFilesText(logs).count(QString::fromLatin1(c.cause)), logged);

        const QString dicho = QStringLiteral(" (la empresa 2, con el mismo CUIT, puede haberlo registrado: no se pudo leer "
                                             "su base de datos (la causa está en el registro))");
        EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío "
                                                   "cuyo resultado no se conoce, o puede haberlos registrado otra empresa "
                                                   "con el mismo CUIT cuya base de datos no se pudo leer:\nFAC ")
                                    + pair.at(0) + dicho + QStringLiteral("\nFAC ") + pair.at(1) + dicho
                                    + QStringLiteral("\nVerifique en Rentas si ya tienen COT.")))
            << out.toStdString() << errors.toStdString();
        EXPECT_EQ(agency.requests().size(), before + (c.si ? 1 : 0)) << out.toStdString() << errors.toStdString();
        if (c.si) {
            QStringList posted;
            for (const QString &code : PostedFiles(agency).constLast().codes)
                posted << code.mid(3);
            EXPECT_EQ(posted, pair);
            EXPECT_EQ(Recorded(pair), Expected(pair, PostedFiles(agency).constLast().number));
        } else {
            EXPECT_TRUE(out.startsWith(QStringLiteral("[resultado]\tArchivoNoGenerado "))) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("FAC ") + pair.at(1) + QStringLiteral(" - la empresa 2, con el mismo "
                                                                                          "CUIT, puede haberlo registrado")))
                << out.toStdString();
            EXPECT_EQ(Recorded(pair), Expected(pair, QStringLiteral("0")));
        }
    }
}

// A reply of the agency's kind that echoes the password, as a proxy or the
// agency's own page may: whether the sending is killed as it cleans up and
// the next start sets the reply aside, or the reply waits for a database that
// would not take it, no file of the shared folder holds the password in any
// form, the copies kept for the clerk are their owner's only, and a reply
// that waited is recorded with the agency's numbers all the same.
TEST_F(SendingFaults, AReplyEchoingThePasswordLeavesItInNoFile)
{
    // A password whose URL and JSON forms differ from it, echoed in every form below.
    const QString password = QStringLiteral("Clavé/Secr+ta\"9x");
    Connect()->Execute(QStringLiteral("UPDATE GVA123 SET USER_CONT = '%1'").arg(password));
    const QByteArray url = QUrl::toPercentEncoding(password);
    auto references = [](const QByteArray &bytes) {
        QByteArray out;
        for (const char c : bytes)
            out += "&#" + QByteArray::number(uchar(c)) + ';';
        return out;
    };
    const struct
    {
        const char *name;
        QByteArray echoed;
    } echoes[] = {
        {"as typed", password.toLatin1()},
        {"URL-encoded", url},
        {"URL-encoded twice", QUrl::toPercentEncoding(QString::fromLatin1(url))},
        {"references of the URL form", references(url)},
        {"JSON with its slash as a reference", QByteArrayLiteral("Clav\\u00e9\\&#47;Secr+ta\\\"9x")},
        {"references escaped twice", QByteArrayLiteral("Clav&amp;#233;&amp;#47;Secr&amp;#43;ta&amp;quot;9x")},
        {"base64", password.toUtf8().toBase64()},
        {"a basic authentication header", (QStringLiteral("30712345671:") + password).toUtf8().toBase64()},
        {"base64 of the URL form", url.toBase64()},
        {"base64 of a JSON string", QByteArray("\"Clav\\u00e9/Secr+ta\\\"9x\"").toBase64()},
        {"hexadecimal", password.toLatin1().toHex()},
        {"quoted-printable, a soft line break inside", QByteArrayLiteral("Clav=C3=A9/Secr+ta=22=\r\n9x")},
    };
    QByteArray eco = QByteArrayLiteral("user=30712345671&amp;password=") + url;
    for (const auto &e : echoes)
        eco += ' ' + e.echoed;
    auto aceptacion = [&](const QString &remitos) {
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TBCOMPROBANTE><cuitEmpresa>30712345671"
                                 "</cuitEmpresa><numeroComprobante>555</numeroComprobante><nombreArchivo>@ARCHIVO@"
                                 "</nombreArchivo><codigoIntegridad>9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8</codigoIntegridad><eco>")
               + eco + QByteArrayLiteral("</eco><validacionesRemitos class=\"list\">") + remitos.toLatin1()
               + QByteArrayLiteral("</validacionesRemitos></TBCOMPROBANTE>");
    };
    const QStringList invoices = AddInvoices(0, 3);
    const struct
    {
        const char *name;
        QByteArray reply;
        const char *paused; // killed as it deletes the file of this ending, else the database refuses the write-back
        QString said;       // what the next start tells
    } cases[] = {
        {"an acceptance naming none of its documents", aceptacion(QString()), "_FileLogRentas.xml",
         QStringLiteral("la respuesta de Rentas no dice qué pasó con estos comprobantes")},
        {"a refusal", QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBError><tipoError>ARCHIVO</tipoError>"
                                        "<codigoError>07</codigoError><mensajeError>")
                          + eco + QByteArrayLiteral("</mensajeError></TBError>\n"),
         "_FileLogRentasError.xml", QStringLiteral("Rentas había rechazado el archivo")},
        {"an acceptance the database would not take", aceptacion(QStringLiteral(
             "<remito><numeroUnico>01 %1</numeroUnico><procesado>SI</procesado></remito>").arg(invoices.at(2))),
         nullptr, QStringLiteral("Se completó el envío interrumpido del archivo ")},
    };
    auto revisar = [&](const char *name, const char *when) {
        for (const QFileInfo &f : QDir(System()).entryInfoList(QDir::Files | QDir::Hidden)) {
            const QByteArray bytes = testsupport::readAll(f.filePath());
            for (const auto &e : echoes)
                EXPECT_FALSE(bytes.contains(e.echoed) || bytes.contains(QString::fromLatin1(e.echoed).toUtf8()))
                    << name << ' ' << when << ", " << e.name << ": " << f.fileName().toStdString();
            if (QRegularExpression(QStringLiteral("_FileLogRentas(Error)?_\\d{8}_\\d{6}")).match(f.fileName()).hasMatch()) {
                EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                          QFile::Permissions())
                    << name << ' ' << when << ": " << f.fileName().toStdString();
            }
        }
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList first{invoices.at(i)};
        agency.answer(200, c.reply);
        QString out;
        if (c.paused) {
            const QString gate = dir.file(QStringLiteral("puerta%1").arg(i));
            QProcessEnvironment held;
            PausarEn(held, "SUFIJO", QString::fromLatin1(c.paused), gate);
            auto a = StartDriver(WriteDocuments(QStringLiteral("a"), first), held);
            ASSERT_TRUE(WaitFor([&] { return QFile::exists(gate + QStringLiteral(".esperando")); })) << c.name;
            a->kill();
            ASSERT_TRUE(a->waitForFinished(10000));
        } else {
            Connect()->Execute(QStringLiteral("CREATE TRIGGER LLENA BEFORE INSERT ON GVA124 BEGIN SELECT RAISE(ABORT, "
                                              "'database or disk is full'); END"));
            Finish(*StartDriver(WriteDocuments(QStringLiteral("a"), first)), out);
            EXPECT_TRUE(out.contains(QStringLiteral("La respuesta de Rentas queda pendiente"))) << c.name << '\n'
                                                                                               << out.toStdString();
            Connect()->Execute(QStringLiteral("DROP TRIGGER LLENA"));
        }
        const QString base = PostedFiles(agency).constLast().file.chopped(4);
        EXPECT_TRUE(Left().contains(base + QString::fromLatin1(c.paused ? c.paused : "_FileLogRentas.xml")))
            << c.name << ": " << Left().join(u' ').toStdString();
        revisar(c.name, "after the sending");

        Finish(*StartDriver(WriteDocuments(QStringLiteral("nada"), {QStringLiteral("Z999999999999")})), out);
        EXPECT_TRUE(out.contains(c.said)) << c.name << '\n' << out.toStdString();
        revisar(c.name, "after the next start");
        EXPECT_EQ(Recorded(first), Expected(first, c.paused ? QStringLiteral("0") : QStringLiteral("555"))) << c.name;
        for (const QString &f : Left())
            QFile::remove(QDir(System()).filePath(f));
    }
}

// The disk will not take the note of a sending of unknown outcome (strace
// injects ENOSPC into every file put in place over its name; the sending's
// other files are created under new names): the clerk is told so and that its
// documents stay held, never to take anything out of the folder; a sending
// meanwhile holds them back for what they are; once the disk takes it, the
// question is asked and the clerk's Sí sends them.
TEST_F(SendingFaults, ANoteOfUnknownOutcomeTheDiskRefusesKeepsTheHold)
{
    const QStringList first = AddInvoices(0, 1);
    const QString base = KilledWhileWaiting(WriteDocuments(QStringLiteral("a"), first));
    ASSERT_FALSE(base.isEmpty());

    agency.acceptEveryDocument();
    QString out;
    Finish(*StartDriver(WriteDocuments(QStringLiteral("b"), first), {},
                        {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                         QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=rename"),
                         QStringLiteral("-e"), QStringLiteral("inject=rename:error=ENOSPC")}),
           out);
    const QString told = out + errors;
    EXPECT_FALSE(told.contains(QStringLiteral("Quítelos"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("No se pudo anotar en la carpeta"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("No space left on device"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("el envío del archivo ") + base
                              + QStringLiteral(".txt se interrumpió y se desconoce su resultado")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("todavía no se registró"))) << told.toStdString();
    EXPECT_EQ(agency.requests().size(), 1);
    EXPECT_EQ(Left(), (QStringList{base + QStringLiteral(".txt"), base + QStringLiteral("_Envio.json")}));

    QProcessEnvironment si;
    si.insert(QStringLiteral("GENCOT_E2E_SI"), QStringLiteral("1"));
    EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("c"), first), si), out), 0)
        << out.toStdString() << errors.toStdString();
    const QList<Posted> posted = PostedFiles(agency);
    ASSERT_EQ(posted.size(), 2) << out.toStdString() << errors.toStdString();
    EXPECT_EQ(posted.at(1).codes, QStringList{QStringLiteral("01 ") + first.at(0)});
    EXPECT_EQ(Recorded(first), Expected(first, posted.at(1).number));
}

// A sending that recorded everything is killed at each step of its clean-up,
// before its clerk saw the result: the next start names the documents with
// their numbers (from the reply, or from what the sending recorded once the
// reply is gone), says nothing untrue, and leaves nothing of that sending.
TEST_F(SendingFaults, KilledAtEachStepOfTheCleanUpTheNextStartTellsTheTruth)
{
    agency.acceptEveryDocument();
    const struct
    {
        const char *name;
        const char *paused; // the ending of the file it was deleting
        QStringList left;   // the endings of the sending's files then
    } cases[] = {
        {"before the reply goes", "_FileLogRentas.xml",
         {QStringLiteral(".txt"), QStringLiteral("_Envio.json"), QStringLiteral("_FileLogRentas.xml")}},
        {"before the COT file goes", ".txt", {QStringLiteral(".txt"), QStringLiteral("_Envio.json")}},
        {"before the record goes", "_Envio.json", {QStringLiteral("_Envio.json")}},
    };
    const QStringList invoices = AddInvoices(0, int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList first{invoices.at(i)};
        const QString gate = dir.file(QStringLiteral("puerta%1").arg(i));
        QProcessEnvironment held;
        PausarEn(held, "SUFIJO", QString::fromLatin1(c.paused), gate);
        auto a = StartDriver(WriteDocuments(QStringLiteral("a"), first), held);
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(gate + QStringLiteral(".esperando")); })) << c.name;
        const QString base = PostedFiles(agency).value(i).file.chopped(4);
        QStringList left;
        for (const QString &e : c.left)
            left << base + e;
        QStringList found = Left();
        std::sort(left.begin(), left.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, left) << c.name;
        a->kill();
        ASSERT_TRUE(a->waitForFinished(10000));
        const QString number = PostedFiles(agency).value(i).number;
        EXPECT_EQ(Recorded(first), Expected(first, number)) << c.name;

        QString out;
        Finish(*StartDriver(WriteDocuments(QStringLiteral("nada"), {QStringLiteral("Z999999999999")})), out);
        const QString told = out + errors;
        EXPECT_FALSE(told.contains(QStringLiteral("se interrumpió"))) << c.name << '\n' << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("verifíquelos"))) << c.name << '\n' << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Se completó el envío interrumpido del archivo ") + base
                                  + QStringLiteral(".txt: 1 comprobante(s) aceptado(s) por Rentas quedaron registrados: FAC ")
                                  + first.at(0) + QStringLiteral(" - Nro. Comp. de Rentas: ") + number
                                  + QStringLiteral(" - Cód. de Integridad: ")))
            << c.name << '\n' << told.toStdString();
        EXPECT_EQ(agency.requests().size(), i + 1) << c.name;
        EXPECT_EQ(Recorded(first), Expected(first, number)) << c.name;
        EXPECT_EQ(Left(), QStringList()) << c.name;
    }
}

// What a stop between claiming a record and dropping the hold written at the
// clerk's answer leaves: the record naming this company, the agency's reply
// rejecting the invoice with a reason, and the company's hold. The next start
// settles the record and its hold with it, tells the agency's reason, leaves
// nothing of that sending, and the invoice then goes with no question.
TEST_F(SendingFaults, ARecordSettledAtTheStartTakesItsHoldAlong)
{
    const QStringList first = AddInvoices(0, 1);
    const QString documents = WriteDocuments(QStringLiteral("a"), first);
    const QString base = KilledWhileWaiting(documents);
    ASSERT_FALSE(base.isEmpty());
    const QString record = QDir(System()).filePath(base + QStringLiteral("_Envio.json"));
    ASSERT_EQ(QJsonDocument::fromJson(testsupport::readAll(record)).object().value(QStringLiteral("empresa")).toString(),
              QStringLiteral("1"));
    testsupport::writeAll(QDir(System()).filePath(base + QStringLiteral("_Incierto_1.json")), testsupport::readAll(record));
    testsupport::writeAll(QDir(System()).filePath(base + QStringLiteral("_FileLogRentas.xml")),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TBCOMPROBANTE><cuitEmpresa>"
                                         "30712345671</cuitEmpresa><numeroComprobante>77</numeroComprobante><nombreArchivo>"
                                         "%1.txt</nombreArchivo><codigoIntegridad>abc</codigoIntegridad><validacionesRemitos "
                                         "class=\"list\"><remito><numeroUnico>01 %2</numeroUnico><procesado>NO</procesado>"
                                         "<errores class=\"list\"><error><codigo>12</codigo><descripcion>El comprobante ya "
                                         "fue informado.</descripcion></error></errores></remito></validacionesRemitos>"
                                         "</TBCOMPROBANTE>\n")
                              .arg(base, first.at(0))
                              .toLatin1());

    agency.acceptEveryDocument();
    QString out;
    EXPECT_EQ(Finish(*StartDriver(documents), out), 0) << out.toStdString() << errors.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[al iniciar]\tSe completó el envío interrumpido del archivo ") + base
                             + QStringLiteral(".txt: 0 comprobante(s) aceptado(s) por Rentas quedaron registrados. Rentas "
                                              "rechazó estos comprobantes: FAC ")
                             + first.at(0) + QStringLiteral(" - 12 El comprobante ya fue informado.\n")))
        << out.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("MENSAJE: "))) << errors.toStdString();
    const QList<Posted> posted = PostedFiles(agency);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(1).codes, QStringList{QStringLiteral("01 ") + first.at(0)});
    EXPECT_EQ(Recorded(first), Expected(first, posted.at(1).number));
    EXPECT_EQ(Left(), QStringList());
}

// The agency accepts both invoices of a sending; the database takes the first
// only (the second's sta14 row is gone as the reply comes) and the disk
// refuses the reply's dated copy: the record is left of unknown outcome for
// the second invoice, the reply under the sending's name beside it. The next
// start reads that reply with its record: the second invoice is recorded with
// the agency's number, nothing posted again, and nothing of that sending is
// left. A reply that does not name that file and CUIT is set aside and named,
// never used: the invoice stays held, and the next sending asks before
// posting it.
TEST_F(SendingFaults, AReplyKeptBesideARecordOfUnknownOutcomeIsReadWithIt)
{
    using Change = void (*)(QString &reply);
    const struct
    {
        const char *name;
        Change cambia; // what becomes of the kept reply before the next start
    } cases[] = {
        {"as the agency gave it", nullptr},
        {"naming another file",
         [](QString &r) {
             r.replace(QRegularExpression(QStringLiteral("_\\d{6}\\.txt</nombreArchivo>")),
                       QStringLiteral("_999999.txt</nombreArchivo>"));
         }},
        {"naming no file",
         [](QString &r) { r.remove(QRegularExpression(QStringLiteral("<nombreArchivo>[^<]*</nombreArchivo>"))); }},
        {"of another CUIT",
         [](QString &r) {
             r.replace(QRegularExpression(QStringLiteral("<cuitEmpresa>\\d+<")), QStringLiteral("<cuitEmpresa>20111111112<"));
         }},
        {"naming a CUIT with no digits",
         [](QString &r) { r.replace(QRegularExpression(QStringLiteral("<cuitEmpresa>\\d+<")), QStringLiteral("<cuitEmpresa>x<")); }},
    };
    const QStringList invoices = AddInvoices(0, 2 * int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[i];
        const QStringList both = invoices.mid(2 * i, 2);
        const QStringList second{both.at(1)};
        const QString gate = dir.file(QStringLiteral("responder%1").arg(i));
        agency.acceptEveryDocument(gate);
        const qsizetype before = agency.requests().size();
        QProcessEnvironment env;
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(GENCOT_TEST_BIN_DIR "/libgencot_pausa_borrado.so"));
        env.insert(QStringLiteral("GENCOT_FALLA_RENOMBRE"), QStringLiteral("_FileLogRentas_"));
        auto a = StartDriver(WriteDocuments(QStringLiteral("a"), both), env);
        ASSERT_TRUE(WaitFor([&] { return agency.requests().size() == before + 1; })) << c.name;
        {
            auto db = Connect();
            db->Execute(QStringLiteral("CREATE TABLE STA14_APARTE AS SELECT * FROM STA14 WHERE T_COMP = 'FAC' AND N_COMP = ?"),
                        {platform::db::DbValue(both.at(1))});
            db->Execute(QStringLiteral("DELETE FROM STA14 WHERE T_COMP = 'FAC' AND N_COMP = ?"),
                        {platform::db::DbValue(both.at(1))});
        }
        testsupport::writeAll(gate, "ya");
        QString out;
        EXPECT_EQ(Finish(*a, out), 1) << c.name << '\n' << out.toStdString() << errors.toStdString();
        const Posted first = PostedFiles(agency).constLast();
        const QString base = first.file.chopped(4);
        EXPECT_EQ(Recorded(both), (QStringList{both.at(0) + u'|' + first.number, both.at(1) + QStringLiteral("|0")}))
            << c.name;
        const QString reply = QDir(System()).filePath(base + QStringLiteral("_FileLogRentas.xml"));
        ASSERT_EQ(Left(), (QStringList{base + QStringLiteral(".txt"), base + QStringLiteral("_FileLogRentas.xml"),
                                       base + QStringLiteral("_Incierto.json")}))
            << c.name << '\n' << out.toStdString();
        {
            auto db = Connect();
            db->Execute(QStringLiteral("INSERT INTO STA14 SELECT * FROM STA14_APARTE"));
            db->Execute(QStringLiteral("DROP TABLE STA14_APARTE"));
        }
        if (c.cambia) {
            QString x = QString::fromLatin1(testsupport::readAll(reply));
            c.cambia(x);
            testsupport::writeAll(reply, x.toLatin1());
        }

        agency.acceptEveryDocument();
        if (!c.cambia) {
            Finish(*StartDriver(WriteDocuments(QStringLiteral("nada"), {QStringLiteral("Z999999999999")})), out);
            EXPECT_TRUE(out.contains(QStringLiteral("[al iniciar]\tSe completó el envío interrumpido del archivo ")
                                     + first.file + QStringLiteral(": 1 comprobante(s) aceptado(s) por Rentas quedaron "
                                                                   "registrados: FAC ")
                                     + both.at(1) + QStringLiteral(" - Nro. Comp. de Rentas: ") + first.number))
                << c.name << '\n' << out.toStdString();
            EXPECT_FALSE(out.contains(QStringLiteral("no se pudieron"))) << c.name << '\n' << out.toStdString();
            EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
            EXPECT_EQ(Recorded(both), Expected(both, first.number)) << c.name;
            EXPECT_EQ(Left(), QStringList()) << c.name;
            continue;
        }
        // The second invoice again: asked about, No (the default) sends nothing.
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("b"), second)), out), 1)
            << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[al iniciar]\tSe encontró la respuesta de Rentas del envío interrumpido "
                                                "del archivo ")
                                 + first.file + QStringLiteral(": no corresponde a ese envío y no se procesó. Se guardó en ")
                                 + QDir(System()).filePath(base + QStringLiteral("_FileLogRentas_"))))
            << c.name << '\n' << out.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("MENSAJE: Estos comprobantes pueden haber llegado a Rentas en un envío "
                                                   "cuyo resultado no se conoce:\nFAC ")
                                    + both.at(1) + QStringLiteral(" (archivo ") + first.file + QStringLiteral(")\n")))
            << c.name << '\n' << errors.toStdString();
        EXPECT_EQ(agency.requests().size(), before + 1) << c.name;
        EXPECT_EQ(Recorded(second), Expected(second, QStringLiteral("0"))) << c.name;
        const QStringList left = Left();
        EXPECT_TRUE(left.contains(base + QStringLiteral(".txt")) && left.contains(base + QStringLiteral("_Incierto.json"))
                    && !left.contains(base + QStringLiteral("_FileLogRentas.xml")))
            << c.name << '\n' << left.join(u' ').toStdString();
        for (const QString &f : left)
            QFile::remove(QDir(System()).filePath(f));
    }
}

// A link planted under a COT file's name or a reply's, with no record of the
// program's beside it: it is named as a file the program neither follows nor
// touches, holds nothing back, and stays; the sending goes on as usual.
TEST_F(SendingFaults, ALinkUnderASendingsNameWithNoRecordIsNamed)
{
    agency.acceptEveryDocument();
    const QString target = dir.file(QStringLiteral("ajeno"));
    testsupport::writeAll(target, "del usuario");
    const char *names[] = {"TB_30712345671_007012_20261201_000009.txt",
                           "TB_30712345671_007012_20261201_000009_FileLogRentas.xml"};
    const QStringList invoices = AddInvoices(0, int(std::size(names)));
    for (int i = 0; i < int(std::size(names)); ++i) {
        const QString link = QDir(System()).filePath(QString::fromLatin1(names[i]));
        ASSERT_TRUE(QFile::link(target, link));
        const QStringList first{invoices.at(i)};
        QString out;
        EXPECT_EQ(Finish(*StartDriver(WriteDocuments(QStringLiteral("a"), first)), out), 0)
            << names[i] << '\n' << out.toStdString() << errors.toStdString();
        const QString told = out + errors;
        EXPECT_TRUE(told.contains(QStringLiteral("hay archivos de envíos que no se siguen ni se tocan")))
            << names[i] << '\n' << told.toStdString();
        EXPECT_TRUE(told.contains(link + QStringLiteral(" es un enlace simbólico o no es un archivo común")))
            << names[i] << '\n' << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("no se envían otra vez"))) << names[i] << '\n' << told.toStdString();
        EXPECT_EQ(Recorded(first), Expected(first, PostedFiles(agency).value(i).number)) << names[i];
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << names[i];
        EXPECT_EQ(testsupport::readAll(target), QByteArray("del usuario")) << names[i];
        QFile::remove(link);
    }
}
