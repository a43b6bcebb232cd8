// The demo's road as scripts/run-demo takes it: the demo installation built by
// gencot-demo, the stand-in agency started by scripts/demo-agency over HTTPS
// with the certificate the installation trusts, and whole sendings run by the
// end-to-end driver against it; and run-demo's system-information service,
// never another installation's.
#include "cot/uDemoInstallation.h"

#include "data/uControlesMirva.h"
#include "platform/win/FileLock.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The build sets both paths when it compiles the tests, so they hold whatever folder the tests are
// run from.
const QString kBin = QStringLiteral(GENCOT_TEST_BIN_DIR);
const QString kScripts = QStringLiteral(GENCOT_TEST_SOURCE_DIR "/scripts");

struct Ended
{
    // Stays apart from the exit codes the programs give: -1 is what Start reports for a process
    // that did not exit by itself.
    int code = -1;
    QString out, err;
};

// Runs a program to its end and gathers its code and both outputs. It blocks, so a program that
// must stay up beside the test needs a QProcess of its own.
Ended Start(const QString &program, const QStringList &args, const QProcessEnvironment &env, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ended r;
    if (!p.waitForFinished(timeoutMs)) {
        // The second wait lets the killed process be collected, so that its state and the output
        // it had written can be read below.
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not end in time; ");
    }
    // The exit code means something only after a normal exit; a process ended by a signal is
    // reported as -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    // Appended, so that the note about the time limit stays in front of what the program wrote.
    r.err += QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Tells only that something accepts connections on the port, not which program it is. A refused
// connection ends the wait early; the two seconds are the limit.
bool PortAnswers(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    return s.waitForConnected(2000);
}

// Whether a stand-in agency serves the folder: by the processes' command
// lines, since a port it left may already be another test's.
bool StandInServes(const QString &agencyFolder)
{
    // The list also holds folders of /proc that are no process, and a process may end before it is
    // read. Both fail to open and are passed over.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The kernel separates the arguments with zero bytes, so a path with spaces stays in one
        // piece.
        const QList<QByteArray> args = f.readAll().split('\0');
        if (args.isEmpty() || !args.first().endsWith("gencot-demo-agency"))
            continue;
        // Compared as canonical paths, so that a folder reached through a symbolic link still
        // counts as the same one.
        const QString wanted = QFileInfo(agencyFolder).canonicalFilePath();
        for (const QByteArray &arg : args)
            if (QFileInfo(QFile::decodeName(arg)).canonicalFilePath() == wanted)
                return true;
    }
    return false;
}

class DemoRoad : public ::testing::Test
{
protected:
    // Each test gets a fixture of its own, and so a temporary folder and a newly built demo; what
    // one test sends or changes never reaches another.
    void SetUp() override
    {
        env = QProcessEnvironment::systemEnvironment();
        // A proxy taken from the developer's environment could catch the requests to 127.0.0.1.
        // Programs differ in which spelling they read, so both are removed.
        for (const char *v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            env.remove(QString::fromLatin1(v));
        // These three point the programs at the demo's own data, away from an installation the
        // user of the machine may have.
        env.insert(QStringLiteral("GENCOT_COMMON_APPDATA"), TDemoInstallation::CommonAppData(demo()));
        env.insert(QStringLiteral("GENCOT_USER_APPDATA"), TDemoInstallation::UserAppData(demo()));
        env.insert(QStringLiteral("GENCOT_INSTALLATION"), TDemoInstallation::InstallationFile(demo()));
        const Ended built = Start(kBin + QStringLiteral("/gencot-demo"), {demo()}, env);
        ASSERT_EQ(built.code, 0) << built.err.toStdString();
        // The trip that Send gives the driver for each sending. The accented letters are written
        // as UTF-8 bytes, so the file does not depend on the encoding of the source.
        testsupport::writeAll(dir.file(QStringLiteral("viaje.txt")),
                              QByteArrayLiteral("Nro_Planta=1\nNro_Puerta=2\nDireccion=C\nHora_Salida=8:30\n"
                                                "Fecha_Salida=12/12/2026\nRazon_Social=Empresa de Demostraci\xc3\xb3n S.A.\n"
                                                "Domicilio=Av. San Mart\xc3\xadn\nNro=1500\nC_Postal=1824\n"
                                                "Localidad=Lan\xc3\xbas\nTipo_Recorrido=U\nPatente_T=AB123CD\n"
                                                "Transporte=T01\n"));
    }

    // A folder below the temporary one, so that the files a test writes for itself lie beside the
    // demo and not in it.
    QString demo() const { return dir.file(QStringLiteral("demo")); }

    // One sending of these documents by the driver, beside the stand-in agency.
    Ended Send(const QByteArray &documents)
    {
        // The same file is overwritten each time, so the sendings of a test have to follow one
        // another.
        testsupport::writeAll(dir.file(QStringLiteral("comprobantes.txt")), documents);
        return Start(kScripts + QStringLiteral("/demo-agency"),
                     {QFileInfo(kBin).absolutePath(), demo(), kBin + QStringLiteral("/gencot-e2e"), demo(),
                      TDemoInstallation::User, TDemoInstallation::Company, dir.file(QStringLiteral("viaje.txt")),
                      dir.file(QStringLiteral("comprobantes.txt"))},
                     env);
    }

    // Gives the first column of the first row as text, and an empty text if there is no row. It
    // opens the database anew for each question, so it reads what other programs have written
    // meanwhile.
    QString Value(const QString &sql)
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + TDemoInstallation::CompanyDatabase(demo()));
        db.Open();
        const auto rs = db.OpenQuery(sql);
        return rs->isEmpty() ? QString() : rs->value(0).toString();
    }

    // Changes the company database directly, as a setting or a state that the programs will find
    // the next time they read it.
    void Execute(const QString &sql)
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + TDemoInstallation::CompanyDatabase(demo()));
        db.Open();
        db.Execute(sql);
    }

    testsupport::TempDir dir;
    QProcessEnvironment env;
};

} // namespace

TEST_F(DemoRoad, SendingsAgainstTheStandInAgencyEndAsItsRulesSay)
{
    // A customer with a CUIT, over HTTPS to the stand-in the installation trusts.
    const Ended accepted = Send(QByteArrayLiteral("FAC A000100000101\n"));
    EXPECT_EQ(accepted.code, 0) << accepted.err.toStdString() << accepted.out.toStdString();
    EXPECT_TRUE(accepted.out.startsWith(QStringLiteral("[resultado]\tProcesado aceptados=1 grabados=1 rechazados=0")))
        << accepted.out.toStdString();
    // Each document has its line after the result line: type, number and date, separated by tabs.
    EXPECT_TRUE(accepted.out.contains(QStringLiteral("FAC\tA000100000101\t10/12/2026\t"))) << accepted.out.toStdString();
    // ID_A_RENTA ties the invoice to its sending. The number is 2 because the demo is built with
    // one sending already made, the one whose invoice is used further down.
    EXPECT_EQ(Value(QStringLiteral("SELECT G.NCOMP_RENT FROM GVA124 G JOIN GVA12 F ON F.ID_A_RENTA = G.ID_A_RENTA "
                                   "WHERE F.T_COMP = 'FAC' AND F.N_COMP = 'A000100000101'")),
              QStringLiteral("2"));
    EXPECT_TRUE(Value(QStringLiteral("SELECT URL FROM GVA123")).startsWith(QStringLiteral("https://127.0.0.1:")));

    // A customer who is no final consumer and has no CUIT; a document sent
    // before the demo was built.
    const Ended rejected = Send(QByteArrayLiteral("FAC B000100000047\nFAC A000100000100\n"));
    EXPECT_TRUE(rejected.out.startsWith(QStringLiteral("[resultado]\tProcesado aceptados=0 grabados=0 rechazados=2")))
        << rejected.out.toStdString() << rejected.err.toStdString();
    EXPECT_TRUE(rejected.out.contains(QStringLiteral(
        "FAC\tB000100000047\t11/12/2026\t17\tEl destinatario no es consumidor final y no tiene CUIT.\n")))
        << rejected.out.toStdString();
    EXPECT_TRUE(rejected.out.contains(QStringLiteral("FAC\tA000100000100\t09/12/2026\t12\tEl comprobante ya fue informado.\n")))
        << rejected.out.toStdString();
    // A rejected invoice keeps 0, the mark of one not sent. The one sent earlier keeps its id 1,
    // so the second refusal has not touched the record of the first sending.
    EXPECT_EQ(Value(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE N_COMP = 'B000100000047'")), QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE N_COMP = 'A000100000100'")), QStringLiteral("1"));

    // A wrong password refuses the whole file.
    Execute(QStringLiteral("UPDATE GVA123 SET USER_CONT = 'otra'"));
    // The settings now hold a password the agency does not accept. No document is judged, so all
    // three counts are zero and the driver ends with code 1.
    const Ended refused = Send(QByteArrayLiteral("FAC B000100000045\n"));
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.out.startsWith(QStringLiteral("[resultado]\tErrorDeArchivo aceptados=0 grabados=0 rechazados=0")))
        << refused.out.toStdString() << refused.err.toStdString();
    EXPECT_TRUE(refused.out.contains(QStringLiteral("SEGURIDAD\t02\tUsuario o contraseña incorrectos.")))
        << refused.out.toStdString();

    // Each run stopped its stand-in, and its log kept every run's files.
    EXPECT_FALSE(QFile::exists(TDemoInstallation::AgencyFolder(demo()) + QStringLiteral("/agencia.pid")));
    const QString log = QString::fromUtf8(testsupport::readAll(TDemoInstallation::AgencyFolder(demo()) +
                                                               QStringLiteral("/agencia.log")));
    // One line for each start and one for each file, and Send was called three times. The file
    // refused for its password is counted too.
    EXPECT_EQ(log.count(QStringLiteral("LISTENING ")), 3) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral(" archivo ")), 3) << log.toStdString();
    // The first line reads like "LISTENING 40123", and the part after the space is the port. A
    // text that is no number gives 0, which the next check stops at.
    const quint16 port = quint16(log.section(u'\n', 0, 0).section(u' ', 1).toUInt());
    ASSERT_NE(port, 0) << log.toStdString();
    EXPECT_FALSE(StandInServes(TDemoInstallation::AgencyFolder(demo())));
}

// The stand-in's log goes on across runs; past its cap it moves aside whole
// and a new one starts, so a run never reads an old run's port from it.
TEST_F(DemoRoad, TheStandInsLogGoesOnAcrossRunsUpToItsCap)
{
    const QString log = TDemoInstallation::AgencyFolder(demo()) + QStringLiteral("/agencia.log");
    const QStringList args = {QFileInfo(kBin).absolutePath(), demo(), QStringLiteral("true")};
    for (int run = 0; run < 2; ++run) {
        const Ended r = Start(kScripts + QStringLiteral("/demo-agency"), args, env);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
    }
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(log)).count(QStringLiteral("LISTENING ")), 2);

    // 12 bytes, 1048576 and one more make 1048589, just over one mebibyte. The port 1 in the first
    // line is bait: a run that read the old log would take it for its own.
    const QByteArray old = "LISTENING 1\n" + QByteArray(1024 * 1024, 'x') + '\n';
    testsupport::writeAll(log, old);
    const Ended r = Start(kScripts + QStringLiteral("/demo-agency"), args, env);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Compared byte for byte, since the old log has to be moved and not cut.
    EXPECT_EQ(testsupport::readAll(log + QStringLiteral(".1")), old);
    const QString now = QString::fromUtf8(testsupport::readAll(log));
    EXPECT_TRUE(now.startsWith(QStringLiteral("LISTENING "))) << now.left(200).toStdString();
    EXPECT_NE(now.section(u'\n', 0, 0), QStringLiteral("LISTENING 1"));
    // The old log was over a million bytes, so a size under 1000 shows that none of it was carried
    // over.
    EXPECT_LT(now.size(), 1000);
}

TEST_F(DemoRoad, AgencySettingsPointedElsewhereAreLeftAsTheUserSetThemUntilRestored)
{
    const QString path = QStringLiteral("/TransporteBienes/SeguridadCliente/presentarRemitos.do");
    // Taken before anything is changed, to show at the end that restoring the settings leaves
    // every document's sending as it was.
    const QString sentBefore = Value(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0"));
    // The command hears the address too, to say so when its window opens.
    const QString heard = dir.file(QStringLiteral("heard"));
    // The shell writes the variable to a file without a line break, so the file can be compared
    // with the address as it is. If the variable is empty, the redirection still creates an empty
    // file.
    const QStringList command = {QStringLiteral("sh"), QStringLiteral("-c"),
                                 QStringLiteral("printf %s \"$GENCOT_DEMO_AGENCIA_CAMBIADA\" >'") + heard + u'\''};
    const QString given = TDemoInstallation::AgencyFolder(demo()) + QStringLiteral("/direccion");
    // Kept in memory, because some cases delete the file and later ones need it back.
    const QByteArray givenByDemo = testsupport::readAll(given);
    struct Case
    {
        const char *name;
        QString url;
        // Such a folder is imitated by deleting the file "direccion", in which the demo keeps the
        // addresses it gave.
        bool builtBeforeTheDemoKeptItsAddresses;
        bool kept;
    };
    const Case cases[] = {
        {"another server", QStringLiteral("https://cot.example.com") + path, false, true},
        {"127.0.0.1 at another port", QStringLiteral("https://127.0.0.1:8443") + path, false, true},
        {"127.0.0.1 over http", QStringLiteral("http://127.0.0.1") + path, false, true},
        // An older demo folder knows no address of its own: the stand-in's
        // host and path are taken as its own, as before.
        {"older demo, the stand-in's host and path", QStringLiteral("https://127.0.0.1:1234") + path, true, false},
        {"older demo, another server", QStringLiteral("https://cot.example.com") + path, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The user's other settings are changed along with the address, so that the restoring
        // further down has a password, a login mode and a proxy to put back.
        Execute(QStringLiteral("UPDATE GVA123 SET URL = '") + c.url + QStringLiteral("', USER_CONT = 'otra', "
                                                                                     "AUT_BASICA = 1, PORT_PROXY = 3128, "
                                                                                     "SERVIDOR = 'proxy'"));
        if (c.builtBeforeTheDemoKeptItsAddresses)
            QFile::remove(given);
        else
            testsupport::writeAll(given, givenByDemo);
        // Removed so that an address heard in the case before cannot pass for this one's.
        QFile::remove(heard);
        const Ended r = Start(kScripts + QStringLiteral("/demo-agency"),
                              QStringList{QFileInfo(kBin).absolutePath(), demo()} + command, env);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QString told = QStringLiteral("la dirección de Rentas de la demostración fue cambiada en Configuración "
                                            "(F6): los envíos van a \"")
                             + c.url + u'"';
        // A changed address is told twice, on stderr and through the variable, and stays in the
        // settings. An address taken for the demo's own must cause neither message.
        if (c.kept) {
            EXPECT_TRUE(r.err.contains(told)) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("gencot-demo --restore-agency"))) << r.err.toStdString();
            EXPECT_EQ(QString::fromUtf8(testsupport::readAll(heard)), c.url);
            EXPECT_EQ(Value(QStringLiteral("SELECT URL FROM GVA123")), c.url);
        } else {
            EXPECT_FALSE(r.err.contains(QStringLiteral("cambiada"))) << r.err.toStdString();
            EXPECT_EQ(QString::fromUtf8(testsupport::readAll(heard)), QString());
            const QString url = Value(QStringLiteral("SELECT URL FROM GVA123"));
            EXPECT_TRUE(url.startsWith(QStringLiteral("https://127.0.0.1:")) && url.endsWith(path)) << url.toStdString();
            EXPECT_NE(url, c.url);
        }
    }

    // While a run holds the stand-in, the one command back refuses and
    // changes nothing.
    const QString theirs = cases[0].url;
    Execute(QStringLiteral("UPDATE GVA123 SET URL = '") + theirs + u'\'');
    // The last two cases ran without this file, so it is put back before the restoring is tried.
    testsupport::writeAll(given, givenByDemo);
    const Ended beside = Start(kScripts + QStringLiteral("/demo-agency"),
                               {QFileInfo(kBin).absolutePath(), demo(), kBin + QStringLiteral("/gencot-demo"),
                                QStringLiteral("--restore-agency"), demo()},
                               env);
    EXPECT_EQ(beside.code, 1) << beside.out.toStdString();
    EXPECT_TRUE(beside.err.contains(QStringLiteral("gencot-demo: nothing was changed, because the stand-in agency of ")))
        << beside.err.toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT URL FROM GVA123")), theirs);

    // The one command back: the stand-in's address, user and password, no
    // proxy; the documents and the sendings as they were.
    const Ended restored = Start(kBin + QStringLiteral("/gencot-demo"), {QStringLiteral("--restore-agency"), demo()}, env);
    EXPECT_EQ(restored.code, 0) << restored.err.toStdString();
    EXPECT_TRUE(restored.out.contains(QStringLiteral(" points at its stand-in agency again"))) << restored.out.toStdString();
    // The five columns are joined into one text, which ends in "|" because the proxy's name must
    // be empty. In SQLite a null column would make the whole text null, so that fails here too.
    EXPECT_EQ(Value(QStringLiteral("SELECT FILLER || '|' || USER_CONT || '|' || AUT_BASICA || '|' || PORT_PROXY || '|' || "
                                   "SERVIDOR FROM GVA123")),
              TDemoInstallation::AgencyUser + u'|' + TDemoInstallation::AgencyPassword + QStringLiteral("|0|0|"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0")), sentBefore);
    QFile::remove(heard);
    // After the restoring the same command must hear nothing: no warning on stderr and an empty
    // file.
    const Ended again = Start(kScripts + QStringLiteral("/demo-agency"), QStringList{QFileInfo(kBin).absolutePath(), demo()} + command, env);
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_FALSE(again.err.contains(QStringLiteral("cambiada"))) << again.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(heard)), QString());
    EXPECT_TRUE(Value(QStringLiteral("SELECT URL FROM GVA123")).startsWith(QStringLiteral("https://127.0.0.1:")));

    // Sending works again.
    const Ended sent = Send(QByteArrayLiteral("FAC A000100000101\n"));
    EXPECT_EQ(sent.code, 0) << sent.err.toStdString() << sent.out.toStdString();
}

// gencot-demo builds a demo only where there is none: over a demo, or one
// that runs, or on an argument it does not know, it refuses and changes
// nothing; its options go before or after the folder.
TEST_F(DemoRoad, GencotDemoNeverBuildsOverADemo)
{
    // Something must have been sent before the refusals, or a demo built over this one could look
    // the same as before.
    const Ended sent = Send(QByteArrayLiteral("FAC A000100000101\n"));
    ASSERT_EQ(sent.code, 0) << sent.err.toStdString() << sent.out.toStdString();
    const QString agency = TDemoInstallation::AgencyFolder(demo());
    const auto sendings = [&] {
        return Value(QStringLiteral("SELECT GROUP_CONCAT(F.N_COMP || '=' || G.NCOMP_RENT, ' ') FROM GVA12 F "
                                    "JOIN GVA124 G ON G.ID_A_RENTA = F.ID_A_RENTA ORDER BY F.N_COMP"))
               + u'|' + QString::fromUtf8(testsupport::readAll(agency + QStringLiteral("/informados")))
               + u'|' + QString::fromUtf8(testsupport::readAll(agency + QStringLiteral("/numero")));
    };
    const QString recorded = sendings();
    ASSERT_TRUE(recorded.contains(QStringLiteral("A000100000101=2"))) << recorded.toStdString();
    // The order matters: the company database is at position 1, and the test of the half-built
    // folder below uses that position.
    const QStringList files = {TDemoInstallation::InstallationFile(demo()), TDemoInstallation::CompanyDatabase(demo()),
                               demo() + QStringLiteral("/system/sistema.db")};
    const auto contents = [&] {
        QList<QByteArray> all;
        for (const QString &f : files)
            all << testsupport::readAll(f);
        return all;
    };
    // Read after the sending, so that each refused command can be held against the files as they
    // are from here on.
    const QList<QByteArray> before = contents();
    // A command without a folder now means this demo, so an option misread as a plain build would
    // strike it.
    env.insert(QStringLiteral("GENCOT_DEMO_DIR"), demo());

    struct Case
    {
        const char *name;
        QStringList args;
        // If set, the test takes the run lock itself and so stands in for a demo that is open.
        bool runLockHeld;
        int code;
        QString told; // on stderr
    };
    const QString built = QStringLiteral("gencot-demo: nothing was built, because ") + demo()
                          + QStringLiteral(" already holds a demo (its installation or its databases)");
    const QString usage = QStringLiteral("usage: gencot-demo [--restore-agency | --agency-port N] [folder]\n");
    // Code 1 is for a command that was understood but refused because of the state of the demo,
    // and code 2 for arguments that make no sense, which also bring the usage text.
    const Case cases[] = {
        {"the demo's folder", {demo()}, false, 1, built},
        {"no folder: GENCOT_DEMO_DIR's", {}, false, 1, built},
        {"the folder of a running demo", {demo()}, true, 1,
         QStringLiteral("gencot-demo: nothing was built, because the demo in ") + demo()
             + QStringLiteral(" is running (its make run is still open).")},
        {"--help", {QStringLiteral("--help")}, false, 2, QStringLiteral("gencot-demo: --help is not understood\n") + usage},
        {"a mistyped option", {QStringLiteral("--restore_agency")}, false, 2, usage},
        {"a mistyped option after the folder", {demo(), QStringLiteral("--restore_agency")}, false, 2, usage},
        {"two folders", {QStringLiteral("--restore-agency"), demo(), QStringLiteral("otra")}, false, 2, usage},
        {"a port that is none", {QStringLiteral("--agency-port"), QStringLiteral("x"), demo()}, false, 2, usage},
        {"both options", {QStringLiteral("--restore-agency"), QStringLiteral("--agency-port"), QStringLiteral("1")},
         false, 2, usage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The object belongs to one round of the loop, so that each case starts from a lock it has
        // not taken yet.
        platform::win::FileLock run(TDemoInstallation::RunLockFile(demo()));
        if (c.runLockHeld) {
            ASSERT_EQ(run.lock(0), platform::win::FileLock::Locked);
        }
        // Run where a folder taken from an argument would appear.
        testsupport::TempDir cwd;
        // Start has no way to set the working folder, so the process is run by hand here.
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(cwd.path());
        p.start(kBin + QStringLiteral("/gencot-demo"), c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.code) << err.toStdString();
        EXPECT_TRUE(err.contains(c.told)) << err.toStdString();
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
        // A misspelt option or the word "otra" taken for a folder is a relative path and would be
        // created here. Hidden entries are listed too, so none is missed.
        EXPECT_EQ(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // Compared inside EXPECT_TRUE so that a failure does not print whole databases.
        EXPECT_TRUE(contents() == before);
        EXPECT_EQ(sendings(), recorded);
    }

    // A folder holding only a database (a build cut short) is left as well.
    const QString cut = dir.file(QStringLiteral("cortada"));
    // The copy of a real company database is the only file in the folder; there is no installation
    // file to recognise a demo by.
    testsupport::writeAll(TDemoInstallation::CompanyDatabase(cut), testsupport::readAll(files.at(1)));
    const Ended overCut = Start(kBin + QStringLiteral("/gencot-demo"), {cut}, env);
    EXPECT_EQ(overCut.code, 1) << overCut.err.toStdString();
    EXPECT_EQ(testsupport::readAll(TDemoInstallation::CompanyDatabase(cut)), before.at(1));
    // The refusal must come before the first file is written, so the folder does not gain an
    // installation either.
    EXPECT_FALSE(QFile::exists(TDemoInstallation::InstallationFile(cut)));

    // The option after the folder is heard: the settings point back at the
    // stand-in, and the sendings stay.
    Execute(QStringLiteral("UPDATE GVA123 SET USER_CONT = 'otra'"));
    const Ended restored = Start(kBin + QStringLiteral("/gencot-demo"), {demo(), QStringLiteral("--restore-agency")}, env);
    EXPECT_EQ(restored.code, 0) << restored.err.toStdString();
    EXPECT_TRUE(restored.out.contains(QStringLiteral(" points at its stand-in agency again"))) << restored.out.toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT USER_CONT FROM GVA123")), TDemoInstallation::AgencyPassword);
    EXPECT_EQ(sendings(), recorded);
}

// run-demo beside a system-information service: a stand-in program in place
// of gencot waits until the test lets it end.
class RunDemo : public DemoRoad
{
protected:
    void SetUp() override
    {
        // The demo has to be built and the environment filled first, since the lines below add to
        // both.
        DemoRoad::SetUp();
        const QString bin = dir.file(QStringLiteral("build/bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        // The real programs are linked in, so that only gencot is replaced and the services behave
        // as they do in a normal run.
        for (const char *name : {"gencot-demo", "gencot-demo-agency", "qvsysinfo-service"})
            ASSERT_TRUE(QFile::link(kBin + u'/' + QLatin1String(name), bin + u'/' + QLatin1String(name)));
        // Each start leaves a file with the shell's process number in its name, so starts can be
        // counted. It then looks for "stop" 600 times, 0.05 seconds apart: about 30 seconds, after
        // which code 9 tells that the test never let it end.
        testsupport::writeAll(bin + QStringLiteral("/gencot"),
                              "#!/bin/sh\ntouch \"$GENCOT_DEMO_DIR/started.$$\"\n"
                              "for i in $(seq 600); do [ -e \"$GENCOT_DEMO_DIR/stop\" ] && exit 0; sleep 0.05; done\n"
                              "exit 9\n");
        // The script starts this file as a program, so it needs the right to be executed, which
        // plain written data does not have.
        QFile::setPermissions(bin + QStringLiteral("/gencot"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("GENCOT_DEMO_DIR"), demo());
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":none"));
        // The script is given only the demo's folder here, and not the data folders that the other
        // tests pass on.
        env.remove(QStringLiteral("GENCOT_COMMON_APPDATA"));
        env.remove(QStringLiteral("GENCOT_USER_APPDATA"));
    }

    void TearDown() override
    {
        // Also written when a test stopped halfway, so that a run still open can end by itself and
        // stop its services. Only one that has not ended after ten seconds is killed.
        testsupport::writeAll(demo() + QStringLiteral("/stop"), QByteArray());
        for (QProcess *p : {&first, &second})
            if (p->state() != QProcess::NotRunning && !p->waitForFinished(10000))
                p->kill();
    }

    // Returns without waiting for the program to be up, so the caller has to watch Started before
    // relying on the services.
    void StartRunDemo(QProcess &p)
    {
        p.setProcessEnvironment(env);
        p.start(kScripts + QStringLiteral("/run-demo"), {dir.file(QStringLiteral("build"))});
    }

    // The files stay after a program has ended, so this counts all the starts in the demo so far,
    // not the programs running now.
    int Started() const
    {
        return QDir(demo()).entryList({QStringLiteral("started.*")}, QDir::Files).size();
    }

    // Held by the fixture and not by the test, so that TearDown can reach them after a failed
    // check.
    QProcess first, second;
};

TEST_F(RunDemo, NeverUsesAnotherInstallationsSystemInformationService)
{
    // Another demo installation's service holds the port.
    QTcpServer probe;
    // Port 0 lets the system choose a free one. The probe is closed again so that the service can
    // take that port.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess other;
    other.start(kBin + QStringLiteral("/qvsysinfo-service"),
                {QStringLiteral("--store"), dir.file(QStringLiteral("otra/sysinfo")), QStringLiteral("--port"),
                 QString::number(port)});
    // The service's first line is the sign that it is up, and the number in it shows that it got
    // the port asked for.
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_EQ(quint16(QString::fromUtf8(other.readLine()).section(u' ', 1).trimmed().toUInt()), port);
    env.insert(QStringLiteral("GENCOT_DEMO_SYSINFO_PORT"), QString::number(port));

    // The limit of 20 seconds is below the 30 that the program would wait for its stop, so a run
    // that started in spite of the other shows as a failure.
    const Ended r = Start(kScripts + QStringLiteral("/run-demo"), {dir.file(QStringLiteral("build"))}, env, 20000);
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    // It names the demo to end.
    EXPECT_TRUE(r.err.contains(QStringLiteral("run-demo: only one demo runs at a time on a machine, and port ")
                               + QString::number(port)
                               + QStringLiteral(", where the program asks for its system information, is held by the "
                                                "demo in ")
                               + dir.file(QStringLiteral("otra")) + QStringLiteral(": end that one")))
        << r.err.toStdString();
    // No start at all, and the other demo's service still running: the refusal must come before
    // either is touched.
    EXPECT_EQ(Started(), 0);
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

// Two runs of one demo would share its services, and the first to end would
// stop them under the other: the second refuses to start, and the first's
// services go on until the first ends. Pointing the running demo's settings
// back at its stand-in would send its next file to an address without a
// port: that is refused too.
TEST_F(RunDemo, BesideARunningDemoASecondRunOrARestoreRefusesAndNeverStopsTheFirstsServices)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    env.insert(QStringLiteral("GENCOT_DEMO_SYSINFO_PORT"), QString::number(port));

    StartRunDemo(first);
    // Looks up to 400 times, 50 milliseconds apart, so about 20 seconds, and goes on as soon as
    // the count is reached.
    const auto waitFor = [this](int n) {
        for (int i = 0; i < 400 && Started() < n; ++i)
            QThread::msleep(50);
        return Started() >= n;
    };
    ASSERT_TRUE(waitFor(1)) << first.readAllStandardError().toStdString();
    EXPECT_TRUE(PortAnswers(port));
    const QString pidFile = TDemoInstallation::AgencyFolder(demo()) + QStringLiteral("/agencia.pid");
    // The file holds the process number and the port, as in "4711 40123", and the second word is
    // the one wanted.
    const quint16 agencyPort = quint16(QString::fromUtf8(testsupport::readAll(pidFile)).section(u' ', 1).trimmed().toUInt());
    ASSERT_NE(agencyPort, 0);

    StartRunDemo(second);
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second run started";
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError())
                    .contains(QStringLiteral("run-demo: the demo in ") + QFileInfo(demo()).canonicalFilePath()
                              + QStringLiteral(" is already running (another make run is still open), and only one "
                                               "demo runs at a time on a machine")));
    // Still only the first program: the second run gave up before it got that far.
    EXPECT_EQ(Started(), 1);
    // The first run's services still answer.
    EXPECT_TRUE(PortAnswers(port));
    EXPECT_TRUE(PortAnswers(agencyPort));

    // demo-agency beside the running demo refuses as well.
    const Ended beside = Start(kScripts + QStringLiteral("/demo-agency"),
                               {dir.file(QStringLiteral("build")), demo(), QStringLiteral("true")}, env, 30000);
    EXPECT_EQ(beside.code, 1);
    EXPECT_TRUE(beside.err.contains(QStringLiteral("is in use by another run"))) << beside.err.toStdString();
    EXPECT_TRUE(PortAnswers(agencyPort));

    const QString url = Value(QStringLiteral("SELECT URL FROM GVA123"));
    // The slash after the port makes the match cover the whole number, so 4012 would not pass for
    // 40123.
    ASSERT_TRUE(url.startsWith(QStringLiteral("https://127.0.0.1:%1/").arg(agencyPort))) << url.toStdString();
    const Ended restore = Start(kBin + QStringLiteral("/gencot-demo"), {QStringLiteral("--restore-agency"), demo()}, env);
    EXPECT_EQ(restore.code, 1) << restore.out.toStdString();
    EXPECT_TRUE(restore.err.contains(QStringLiteral("gencot-demo: nothing was changed, because the demo in ") + demo()
                                     + QStringLiteral(" is running (its make run is still open); close the program, "
                                                      "then run this again.")))
        << restore.err.toStdString();
    EXPECT_EQ(restore.out, QString());
    EXPECT_EQ(Value(QStringLiteral("SELECT URL FROM GVA123")), url);

    // Ends the program the way a user closing it would, so that the script goes through its own
    // closing steps.
    testsupport::writeAll(demo() + QStringLiteral("/stop"), QByteArray());
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    // The run that started the services stopped them.
    EXPECT_FALSE(PortAnswers(port));
    EXPECT_FALSE(PortAnswers(agencyPort));
    EXPECT_FALSE(QFile::exists(TDemoInstallation::SysInfoStore(demo()) + QStringLiteral("/service.pid")));

    // Once it ended, the demo starts again.
    QFile::remove(demo() + QStringLiteral("/stop"));
    StartRunDemo(second);
    // The first run's mark is still in the folder, so the second start is the one that makes two.
    ASSERT_TRUE(waitFor(2)) << second.readAllStandardError().toStdString();
    testsupport::writeAll(demo() + QStringLiteral("/stop"), QByteArray());
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
}

// A run on a folder without a demo builds it, but only once no other demo
// holds the machine: beside a running one it refuses before building.
TEST_F(RunDemo, BuildsAMissingDemoOnlyWhenNoOtherRuns)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    env.insert(QStringLiteral("GENCOT_DEMO_SYSINFO_PORT"), QString::number(port));
    StartRunDemo(first);
    // The first run must be holding the port before the other folder is tried, or there would be
    // nothing to refuse for.
    for (int i = 0; i < 400 && Started() < 1; ++i)
        QThread::msleep(50);
    ASSERT_EQ(Started(), 1) << first.readAllStandardError().toStdString();

    const QString other = dir.file(QStringLiteral("otra"));
    // Affects only the processes started from here on; the first run keeps the folder it was
    // given.
    env.insert(QStringLiteral("GENCOT_DEMO_DIR"), other);
    const Ended beside = Start(kScripts + QStringLiteral("/run-demo"), {dir.file(QStringLiteral("build"))}, env, 30000);
    EXPECT_EQ(beside.code, 1);
    EXPECT_TRUE(beside.err.contains(QStringLiteral("is held by the demo in ") + QFileInfo(demo()).canonicalFilePath()))
        << beside.err.toStdString();
    EXPECT_EQ(beside.out, QString());
    // Not even an empty folder: the check for another demo has to come before the building.
    EXPECT_FALSE(QFileInfo::exists(other));

    testsupport::writeAll(demo() + QStringLiteral("/stop"), QByteArray());
    ASSERT_TRUE(first.waitForFinished(20000));
    // Written beforehand, so that the program ends as soon as it starts and this run can be waited
    // for. The folder then exists but holds no demo, and must still be built.
    testsupport::writeAll(other + QStringLiteral("/stop"), QByteArray());
    const Ended alone = Start(kScripts + QStringLiteral("/run-demo"), {dir.file(QStringLiteral("build"))}, env, 60000);
    EXPECT_EQ(alone.code, 0) << alone.err.toStdString();
    EXPECT_EQ(QDir(other).entryList({QStringLiteral("started.*")}, QDir::Files).size(), 1) << alone.err.toStdString();
    EXPECT_TRUE(QFile::exists(TDemoInstallation::InstallationFile(other)));
}

// `make run` builds only its targets: every program the demo's scripts start
// must be among them, or a fresh clone's first make run fails.
TEST(MakeRun, BuildsEveryProgramTheDemosScriptsStart)
{
    const QString makefile = QString::fromUtf8(testsupport::readAll(QStringLiteral(GENCOT_TEST_SOURCE_DIR "/Makefile")));
    // Takes what follows ":=" on that one line. "RUN_TARGETS := a b" gives " a b", and the split
    // drops the empty piece before the first name.
    static const QRegularExpression targetsLine(QStringLiteral("^RUN_TARGETS\\s*:=(.*)$"),
                                                QRegularExpression::MultilineOption);
    const auto m = targetsLine.match(makefile);
    ASSERT_TRUE(m.hasMatch()) << "the Makefile has no RUN_TARGETS";
    const QStringList targets = m.captured(1).split(u' ', Qt::SkipEmptyParts);
    // The names help only if "run" depends on the build and the build passes them on, so both
    // lines are looked for as well.
    EXPECT_TRUE(makefile.contains(QStringLiteral("\nrun: run-build\n")));
    EXPECT_TRUE(makefile.contains(QStringLiteral("--target $(RUN_TARGETS)\n")));
    for (const QString &t : targets)
        EXPECT_TRUE(QFileInfo(kBin + u'/' + t).isExecutable()) << t.toStdString() << " is no program of the build";

    // Finds names the scripts write as $BIN_DIR/name or $BUILD_DIR/bin/name, and captures only the
    // name. A program started through a path written otherwise would not be seen here.
    static const QRegularExpression started(QStringLiteral("\\$(?:BIN_DIR|BUILD_DIR/bin)/([A-Za-z0-9_-]+)"));
    QStringList programs;
    for (const char *script : {"run-demo", "demo-agency"})
        for (auto it = started.globalMatch(QString::fromUtf8(testsupport::readAll(kScripts + u'/' + QLatin1String(script))));
             it.hasNext();)
            programs << it.next().captured(1);
    // Both scripts can name the same program, and one message for each is enough.
    programs.removeDuplicates();
    // Guards the loop below: if the expression no longer matched the scripts, the list would be
    // empty and the loop would pass without checking anything.
    EXPECT_TRUE(programs.contains(QStringLiteral("gencot"))) << programs.join(u' ').toStdString();
    for (const QString &p : programs)
        EXPECT_TRUE(targets.contains(p)) << "the demo's scripts start " << p.toStdString() << ", which make run does not build";
}
