// The README's "Your first sending", walked as a newcomer walks it: the demo
// started by scripts/run-demo (what `make run` runs) on a fresh demo folder,
// then every numbered step with exactly the keys the README names, read from
// the README itself (<kbd>key</kbd> pressed, `text` typed, in order). Each
// step here quotes the README's sentences it checks, and the README's steps
// must be the ones this test knows: a README edit, or a window whose keys
// changed, fails here until the two agree again (docs/DEVELOPING.md, "The
// README's walk-through and its test").
#include "desktop/support/DesktopSession.h"
#include "desktop/support/ProgramWindows.h"
#include "desktop/support/RealInput.h"

#include "cot/uDemoInstallation.h"
#include "data/uControlesMirva.h"
#include "support/LogFiles.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <unistd.h>

namespace {

const QString kSourceDir = QStringLiteral(GENCOT_TEST_SOURCE_DIR);
const QString kBuildDir = QStringLiteral(GENCOT_TEST_BUILD_DIR);

// ---- the README's steps ----

struct Token
{
    bool typed = false;  // `text` typed, else <kbd>key</kbd> pressed
    QString spelled;     // as the README writes it
    desktop::Key key{Qt::Key_unknown};
};

struct ReadmeStep
{
    int number = 0;
    QString text; // its lines joined, blanks collapsed
    QList<Token> tokens;
};

// "Ctrl+Shift+Tab", "F10", "Enter", "E": the key and its modifiers; false for
// a name this driver does not know (the README then names a key no test presses).
bool parseKey(const QString &spelled, desktop::Key &key)
{
    QStringList parts = spelled.split(u'+');
    const QString name = parts.takeLast();
    Qt::KeyboardModifiers modifiers;
    for (const QString &m : parts) {
        if (m == QLatin1String("Ctrl"))
            modifiers |= Qt::ControlModifier;
        else if (m == QLatin1String("Alt"))
            modifiers |= Qt::AltModifier;
        else if (m == QLatin1String("Shift"))
            modifiers |= Qt::ShiftModifier;
        else
            return false;
    }
    static const QMap<QString, Qt::Key> named = {
        {QStringLiteral("Tab"), Qt::Key_Tab},       {QStringLiteral("Enter"), Qt::Key_Return},
        {QStringLiteral("Esc"), Qt::Key_Escape},    {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("End"), Qt::Key_End},       {QStringLiteral("Space"), Qt::Key_Space},
        {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Delete"), Qt::Key_Delete}, {QStringLiteral("Left"), Qt::Key_Left}, {QStringLiteral("Right"), Qt::Key_Right},
    };
    Qt::Key k = named.value(name, Qt::Key_unknown);
    static const QRegularExpression function(QStringLiteral("^F([1-9]|1[0-2])$"));
    if (const auto m = function.match(name); m.hasMatch())
        k = Qt::Key(Qt::Key_F1 + m.captured(1).toInt() - 1);
    else if (name.size() == 1 && name.at(0).isUpper() && name.at(0).unicode() < 128)
        k = Qt::Key(Qt::Key_A + (name.at(0).unicode() - u'A'));
    if (k == Qt::Key_unknown)
        return false;
    key = desktop::Key(k, modifiers);
    return true;
}

// The numbered steps of "## Your first sending", up to its tables.
QList<ReadmeStep> readmeSteps(const QString &markdown, QString &error)
{
    const qsizetype from = markdown.indexOf(QStringLiteral("\n## Your first sending\n"));
    const qsizetype to = markdown.indexOf(QStringLiteral("\n### The demo's documents\n"));
    if (from < 0 || to < from) {
        error = QStringLiteral("the README has no \"## Your first sending\" followed by \"### The demo's documents\"");
        return {};
    }
    QList<ReadmeStep> steps;
    static const QRegularExpression start(QStringLiteral("^(\\d+)\\. (.*)$"));
    bool inStep = false;
    for (const QString &line : markdown.mid(from, to - from).split(u'\n')) {
        if (const auto m = start.match(line); m.hasMatch()) {
            steps.append(ReadmeStep{m.captured(1).toInt(), m.captured(2), {}});
            inStep = true;
        } else if (inStep && line.startsWith(u' ') && !line.trimmed().isEmpty()) {
            steps.last().text += u' ' + line.trimmed();
        } else {
            inStep = false;
        }
    }
    static const QRegularExpression token(
        QStringLiteral("<kbd>([^<]+)</kbd>(?:\\s+(twice|(\\d+) times))?|`([^`]+)`"));
    for (ReadmeStep &s : steps) {
        s.text = s.text.simplified();
        for (auto it = token.globalMatch(s.text); it.hasNext();) {
            const auto m = it.next();
            if (m.capturedLength(4) > 0) {
                s.tokens.append(Token{true, m.captured(4), desktop::Key(Qt::Key_unknown)});
                continue;
            }
            Token t{false, m.captured(1), desktop::Key(Qt::Key_unknown)};
            if (!parseKey(t.spelled, t.key)) {
                error = QStringLiteral("step %1 names the key <kbd>%2</kbd>, which this test cannot press")
                            .arg(s.number)
                            .arg(t.spelled);
                return {};
            }
            const int times = m.captured(2) == QLatin1String("twice") ? 2
                              : m.capturedLength(3) > 0             ? m.captured(3).toInt()
                                                                    : 1;
            for (int i = 0; i < times; ++i)
                s.tokens.append(t);
        }
    }
    return steps;
}

// ---- what the program shows, from outside ----

// A pop-up (a menu, a drop-down list) is shown (at the end: Xlib's macros).
bool aPopUpIsShown();

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The sheets of an .xlsx, by name, and every text of its first sheet.
QString unzipped(const QString &file, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList xlsxSheets(const QString &file)
{
    QStringList names;
    QXmlStreamReader x(unzipped(file, QStringLiteral("xl/workbook.xml")));
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
            names << x.attributes().value(QStringLiteral("name")).toString();
    return names;
}

QStringList xlsxTexts(const QString &file)
{
    QStringList texts;
    QXmlStreamReader x(unzipped(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
            texts << x.readElementText();
    return texts;
}

QStringList documentNumbers(const QStringList &texts)
{
    static const QRegularExpression number(QStringLiteral("^[A-Za-z]\\d{12}$"));
    QStringList found;
    for (const QString &t : texts)
        if (number.match(t).hasMatch())
            found << t;
    found.sort();
    return found;
}

// ---- the walk ----

const QString kMainTitle = QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As.");
// What a step's key leads to, besides a window's title.
const QString kPopUp = QStringLiteral("<a pop-up menu>");
const QString kMessage = QStringLiteral("<a message box>");
// A key whose work is over when the program logs this line.
const QString kLogged = QStringLiteral("log:");

class ReadmeWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(documents()));
        env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                              "GENCOT_COMMON_APPDATA", "GENCOT_USER_APPDATA", "GENCOT_INSTALLATION",
                              "GENCOT_DOCUMENTS", "GENCOT_DEMO_SYSINFO_PORT", "XDG_DOCUMENTS_DIR"})
            env.remove(QString::fromLatin1(v));
        // A newcomer's own home, whose documents folder is where the README's files land.
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("GENCOT_DEMO_DIR"), demo());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    void TearDown() override
    {
        if (::testing::Test::HasFailure()) {
            const QString shot = QDir::current().absoluteFilePath(QStringLiteral("readme-failure.png"));
            if (desktop::saveScreenshot(shot))
                std::printf("screen at the failure: %s\n", qPrintable(shot));
            const QStringList lines = log().split(QLatin1Char('\n'));
            std::printf("program's log:\n%s\n", qPrintable(lines.mid(qMax(0, lines.size() - 60)).join(u'\n')));
            std::printf("run-demo said:\n%s\n", qPrintable(terminal()));
        }
        stopRun();
    }

    QString home() const { return dir.file(QStringLiteral("home")); }
    QString documents() const { return home() + QStringLiteral("/Documents"); }
    QString demo() const { return dir.file(QStringLiteral("demo")); }

    // `make run`: scripts/run-demo on the build, in a process group of its own
    // so a failed walk can end everything it started. The program always asks
    // 127.0.0.1:9097 for the system information; a demo someone else runs on
    // this machine may hold it a while, so a refusal for that is retried.
    bool startRun()
    {
        QElapsedTimer clock;
        clock.start();
        do {
            const qsizetype said = terminal().size();
            run.setProcessEnvironment(env);
            run.setStandardOutputFile(terminalFile(), QIODevice::Append);
            run.setStandardErrorFile(terminalFile(), QIODevice::Append);
            run.setWorkingDirectory(home());
            run.setChildProcessModifier([] { ::setpgid(0, 0); });
            run.start(kSourceDir + QStringLiteral("/scripts/run-demo"), {kBuildDir});
            if (!run.waitForStarted(10000))
                return false;
            const bool shown = waitFor(
                [this] {
                    if (run.state() == QProcess::NotRunning)
                        return true;
                    const QList<desktop::TopWindow> windows = desktop::managedWindows();
                    return std::any_of(windows.begin(), windows.end(),
                                       [](const desktop::TopWindow &w) { return w.title == kMainTitle; });
                },
                90000);
            if (shown && run.state() != QProcess::NotRunning)
                return true;
            if (!terminal().mid(said).contains(QStringLiteral("only one demo runs at a time on a machine")))
                return false;
            QThread::msleep(1000);
            ::alarm(120);
        } while (clock.elapsed() < 120000);
        return false;
    }

    void stopRun()
    {
        if (run.state() == QProcess::NotRunning)
            return;
        const pid_t group = pid_t(run.processId());
        ::kill(-group, SIGTERM);
        if (!run.waitForFinished(20000)) {
            ::kill(-group, SIGKILL);
            run.waitForFinished(5000);
        }
    }

    // What the runs wrote in the terminal, since the last clearTerminal().
    QString terminal() const
    {
        return QString::fromUtf8(testsupport::readAll(terminalFile()).mid(m_terminalFrom));
    }
    void clearTerminal() { m_terminalFrom = testsupport::readAll(terminalFile()).size(); }
    QString terminalFile() const { return dir.file(QStringLiteral("terminal.txt")); }

    QString value(const QString &sql)
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + TDemoInstallation::CompanyDatabase(demo()));
        db.Open();
        const auto rs = db.OpenQuery(sql);
        return rs->isEmpty() ? QString() : rs->value(0).toString();
    }

    // The agency's number for a document, "0" while it has none.
    QString recorded(const QString &number)
    {
        return value(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = '") + number + u'\'');
    }

    QString agencyLog() const
    {
        return QString::fromUtf8(testsupport::readAll(TDemoInstallation::AgencyFolder(demo()) + QStringLiteral("/agencia.log")));
    }

    QString log() const
    {
        return testsupport::logFilesText(TDemoInstallation::CommonAppData(demo()) + QStringLiteral("/Quarv/Logs"));
    }

    // The files the stand-in agency answered so far.
    int answered() const
    {
        static const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d archivo "),
                                             QRegularExpression::MultilineOption);
        int n = 0;
        for (auto it = line.globalMatch(agencyLog()); it.hasNext(); it.next())
            ++n;
        return n;
    }

    // A sending is over once the agency answered the n-th file and the
    // program shows its main window alone again ("Procesando..." gone), as a
    // clerk waits for the results before the next key.
    bool sendingsEnded(int n)
    {
        return waitFor([&] { return answered() >= n; }, 90000)
               && waitFor(
                   [] {
                       const QList<desktop::TopWindow> windows = desktop::managedWindows();
                       return windows.size() == 1 && windows.first().title == kMainTitle && !aPopUpIsShown();
                   },
                   90000);
    }

    bool waitTitle(const QString &title)
    {
        if (title == kPopUp)
            return waitFor(aPopUpIsShown, desktop::kPatienceMs);
        if (title == kMessage)
            return desktop::waitForActive([](const desktop::TopWindow &w) { return w.title != kMainTitle; }).valid();
        return desktop::waitForActive([&](const desktop::TopWindow &w) { return w.title == title; }).valid();
    }

    testsupport::TempDir dir;
    QProcessEnvironment env;
    QProcess run;
    qsizetype m_terminalFrom = 0;
};

// What the test knows of one step: the README's sentences it checks, the
// window each of some keys brings up (its title as the README quotes it),
// and the check of what the step shows.
struct KnownStep
{
    int number;
    QStringList says;
    QList<std::pair<QString, QString>> windows; // key as the README spells it, then the window
    std::function<void()> check;
};

} // namespace

TEST_F(ReadmeWalk, YourFirstSendingKeyByKey)
{
    QString error;
    const QList<ReadmeStep> steps = readmeSteps(
        QString::fromUtf8(testsupport::readAll(kSourceDir + QStringLiteral("/README.md"))), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    const QStringList accepted = {QStringLiteral("A000100000101"), QStringLiteral("E000100000007"),
                                  QStringLiteral("z000100000008")};
    const QString rejected = QStringLiteral("B000100000047");
    const QString refused = QStringLiteral("B000100000045");

    const QList<KnownStep> known = {
        {1,
         {QStringLiteral("The main window, \"Generación Archivo de Transporte de Bienes - Rentas Bs.As.\", opens on the "
                         "page \" Datos \"")},
         {},
         [&] { EXPECT_TRUE(waitTitle(kMainTitle)) << "active: " << desktop::activeWindow().title.toStdString(); }},
        {2, {QStringLiteral("to reach \"Patente Transporte\", and type `AB123CD`.")}, {}, {}},
        {3, {QStringLiteral("\"Transportes del Sur S.A.\" is chosen and the caret moves on to \"Fecha Salida\".")}, {}, {}},
        {4, {QStringLiteral("the page \"Selección de comprobantes\" opens with the caret in \"Tipo Comprobante\".")}, {}, {}},
        {5, {QStringLiteral("The invoice appears in the grid, and the caret is back in \"Tipo Comprobante\" for the next one.")},
         {}, {}},
        // How to empty the minimums is said in passing (the walk keeps them);
        // test_desktop's CotSelectionDesktop.TheReadmesKeysEmptyBothMinimums
        // presses those keys.
        {6,
         {QStringLiteral("The dialog \"Selección de Comprobantes\" opens with two minimums already filled in"),
          QStringLiteral("the next steps keep them.")},
         {{QStringLiteral("Alt+S"), QStringLiteral("Selección de Comprobantes")}}, {}},
        {7, {QStringLiteral("three invoices of regular customers are listed (E000100000007, z000100000008 and B000100000047)")},
         {{QStringLiteral("Alt+O"), kLogged + QStringLiteral("SALIDA | TfrmSeleccionComprobante.cxButton1Click")}}, {}},
        {8, {QStringLiteral("The ticked documents join the grid of the main window, each once.")},
         {{QStringLiteral("F10"), kMainTitle}}, {}},
        {9,
         {QStringLiteral("The dialog \"Guardar como\" opens in your documents folder"),
          QStringLiteral("The file holds the grid as it is: the four invoices, on a sheet named \"Selección de comprobantes\".")},
         {{QStringLiteral("Ctrl+E"), QStringLiteral("Guardar como")}, {QStringLiteral("Enter"), kMainTitle}},
         [&] {
             // Steps 5 to 8 loaded these, each once.
             const QString file = documents() + QStringLiteral("/seleccion.xlsx");
             ASSERT_TRUE(waitFor([&] { return QFile::exists(file); }, desktop::kPatienceMs)) << file.toStdString();
             EXPECT_EQ(documentNumbers(xlsxTexts(file)),
                       (QStringList{QStringLiteral("A000100000101"), QStringLiteral("B000100000047"),
                                    QStringLiteral("E000100000007"), QStringLiteral("z000100000008")}));
             EXPECT_EQ(xlsxSheets(file), QStringList{QStringLiteral("Selección de comprobantes")});
         }},
        {10,
         {QStringLiteral("\"Comprobantes Aceptados\": A000100000101, E000100000007 and z000100000008"),
          QStringLiteral("Each is now recorded in the company database"),
          QStringLiteral("B000100000047 with code 17, \"El destinatario no es consumidor final y no tiene CUIT.\"")},
         {},
         [&] {
             ASSERT_TRUE(sendingsEnded(1)) << log().toStdString();
             // Accepted with the plate and the carrier of steps 2 and 3 (the
             // stand-in rejects a document without them, codes 31 and 21).
             const auto allRecorded = [&] {
                 return std::all_of(accepted.begin(), accepted.end(),
                                    [&](const QString &n) { return recorded(n) != QLatin1String("0"); });
             };
             EXPECT_TRUE(waitFor(allRecorded, desktop::kPatienceMs)) << value(QStringLiteral(
                 "SELECT GROUP_CONCAT(N_COMP || '=' || ID_A_RENTA) FROM GVA12")).toStdString();
             EXPECT_EQ(recorded(rejected), QStringLiteral("0"));
             EXPECT_TRUE(agencyLog().contains(QStringLiteral(": 3 aceptados, 1 rechazados"))) << agencyLog().toStdString();
         }},
        {11,
         {QStringLiteral("The dialog \"¿Dónde quiere enviar la información?\" offers a text file, Excel and XML"),
          QStringLiteral("The file holds the three accepted invoices with the agency's number, on a sheet named "
                         "after the list, \"Comprobantes Aceptados\".")},
         {{QStringLiteral("Alt+L"), kPopUp},
          {QStringLiteral("A"), QStringLiteral("¿Dónde quiere enviar la información?")},
          {QStringLiteral("E"), QStringLiteral("Guardar como")},
          {QStringLiteral("Enter"), kMainTitle}},
         [&] {
             const QString file = documents() + QStringLiteral("/aceptados.xlsx");
             ASSERT_TRUE(waitFor([&] { return QFile::exists(file); }, desktop::kPatienceMs)) << file.toStdString();
             EXPECT_EQ(documentNumbers(xlsxTexts(file)), accepted);
             EXPECT_EQ(xlsxSheets(file), QStringList{QStringLiteral("Comprobantes Aceptados")});
         }},
        {12,
         {QStringLiteral("the agency settings, with the caret in \"Usuario\". Press <kbd>Tab</kbd> to reach \"Contraseña\"")},
         {{QStringLiteral("F6"), QStringLiteral("Configuración")}, {QStringLiteral("F10"), kMainTitle}},
         [&] {
             EXPECT_EQ(value(QStringLiteral("SELECT USER_CONT FROM GVA123")), QStringLiteral("otra"));
             // Saved with F10, the address is still the one the demo gave it,
             // so the next make run points it at its stand-in again.
             const QString url = value(QStringLiteral("SELECT URL FROM GVA123"));
             EXPECT_TRUE(url.startsWith(QStringLiteral("https://127.0.0.1:"))) << url.toStdString();
             EXPECT_EQ(QString::fromUtf8(testsupport::readAll(TDemoInstallation::AgencyFolder(demo())
                                                              + QStringLiteral("/direccion"))),
                       url + u'\n');
             EXPECT_EQ(value(QStringLiteral("SELECT FILLER FROM GVA123")), TDemoInstallation::AgencyUser);
         }},
        {13,
         {QStringLiteral("The page \"Errores de envío\" shows \"SEGURIDAD 02 Usuario o contraseña incorrectos.\": the "
                         "whole file was refused, nothing was recorded")},
         {},
         [&] {
             ASSERT_TRUE(sendingsEnded(2)) << log().toStdString();
             static const QRegularExpression refusedFile(QStringLiteral("archivo TB_[0-9_]+\\.txt rechazado: 02 "));
             EXPECT_TRUE(agencyLog().contains(refusedFile)) << agencyLog().toStdString();
             EXPECT_EQ(recorded(refused), QStringLiteral("0"));
         }},
        {14,
         {QStringLiteral("then <kbd>F10</kbd> sends the invoice again, and it is accepted.")},
         {{QStringLiteral("F6"), QStringLiteral("Configuración")}, {QStringLiteral("F10"), kMainTitle}},
         [&] {
             // The grid kept the refused invoice: the last F10 sent it.
             ASSERT_TRUE(sendingsEnded(3)) << log().toStdString();
             EXPECT_EQ(value(QStringLiteral("SELECT USER_CONT FROM GVA123")), QStringLiteral("clave123"));
             EXPECT_TRUE(waitFor([&] { return recorded(refused) != QLatin1String("0"); }, desktop::kPatienceMs));
             EXPECT_TRUE(agencyLog().contains(QStringLiteral(": 1 aceptados, 0 rechazados"))) << agencyLog().toStdString();
         }},
        {15,
         {QStringLiteral("the question \"Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?\" "
                         "comes; <kbd>Enter</kbd> answers \"Sí\" and the program ends"),
          QStringLiteral("the stand-in agency and the other services that make run started stop with it.")},
         {{QStringLiteral("Esc"), kMessage}},
         [&] {
             ASSERT_TRUE(run.waitForFinished(60000)) << "make run did not end";
             EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
             EXPECT_EQ(run.exitCode(), 0) << terminal().toStdString();
             EXPECT_TRUE(log().contains(QStringLiteral(
                 "Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?")));
             EXPECT_FALSE(QFile::exists(TDemoInstallation::AgencyFolder(demo()) + QStringLiteral("/agencia.pid")));
             EXPECT_FALSE(QFile::exists(TDemoInstallation::SysInfoStore(demo()) + QStringLiteral("/service.pid")));
         }},
    };

    // The README's steps are the ones this test walks, in order, each saying
    // what the test checks.
    QList<int> numbers, knownNumbers;
    for (const ReadmeStep &s : steps)
        numbers << s.number;
    for (const KnownStep &k : known)
        knownNumbers << k.number;
    ASSERT_EQ(numbers, knownNumbers) << "the README's steps are not the ones this test walks";
    for (int i = 0; i < steps.size(); ++i) {
        for (const QString &said : known[i].says)
            EXPECT_TRUE(steps[i].text.contains(said)) << "step " << steps[i].number << " no longer says: "
                                                      << said.toStdString() << "\nit says: " << steps[i].text.toStdString();
        for (const auto &[key, window] : known[i].windows) {
            if (window != kPopUp && window != kMessage && window != kMainTitle && !window.startsWith(kLogged)) {
                EXPECT_TRUE(steps[i].text.contains(u'"' + window + u'"'))
                    << "step " << steps[i].number << " does not name the window \"" << window.toStdString() << '"';
            }
        }
    }
    ASSERT_FALSE(::testing::Test::HasFailure());

    // Step 1's command is what `make run` runs.
    ASSERT_FALSE(steps[0].tokens.isEmpty());
    ASSERT_TRUE(steps[0].tokens[0].typed && steps[0].tokens[0].spelled == QLatin1String("make run"));
    const QString makefile = QString::fromUtf8(testsupport::readAll(kSourceDir + QStringLiteral("/Makefile")));
    ASSERT_TRUE(makefile.contains(QStringLiteral("\nrun: run-build\n\t@scripts/run-demo $(BUILD_DIR)\n")))
        << "the Makefile's run is no longer scripts/run-demo";

    for (int i = 0; i < steps.size(); ++i) {
        const ReadmeStep &step = steps[i];
        SCOPED_TRACE("README step " + std::to_string(step.number) + ": " + step.text.toStdString());
        QList<std::pair<QString, QString>> windows = known[i].windows;
        for (int t = 0; t < step.tokens.size(); ++t) {
            const Token &token = step.tokens[t];
            if (i == 0 && t == 0) {
                ASSERT_TRUE(startRun()) << "make run did not show the main window:\n" << terminal().toStdString();
                continue;
            }
            // Each key is progress: the desktop's watchdog (no progress for
            // 120 s ends a test) starts again.
            ::alarm(120);
            const bool waits = !token.typed && !windows.isEmpty() && windows.first().first == token.spelled;
            const QString window = waits ? windows.takeFirst().second : QString();
            const int logged = window.startsWith(kLogged) ? int(log().count(window.mid(kLogged.size()))) : 0;
            if (token.typed)
                desktop::type(token.spelled);
            else
                desktop::press(token.key);
            if (window.startsWith(kLogged)) {
                // What the key started is over when the program logs its end.
                ASSERT_TRUE(waitFor([&] { return log().count(window.mid(kLogged.size())) > logged; }, 90000))
                    << "after <kbd>" << token.spelled.toStdString() << "</kbd> the program never logged \""
                    << window.mid(kLogged.size()).toStdString() << '"';
            } else if (waits) {
                ASSERT_TRUE(waitTitle(window)) << "after <kbd>" << token.spelled.toStdString() << "</kbd> the window \""
                                               << window.toStdString() << "\" did not come; active: \""
                                               << desktop::activeWindow().title.toStdString() << '"';
            }
        }
        ASSERT_TRUE(windows.isEmpty()) << "the step no longer presses <kbd>" << windows.first().first.toStdString()
                                       << "</kbd>";
        if (known[i].check)
            known[i].check();
        ASSERT_FALSE(::testing::Test::HasFailure());
    }
}

#include <X11/Xlib.h>

namespace {

// A pop-up (a menu, a drop-down list) is a window the window manager does not
// manage: mapped, override-redirect.
bool aPopUpIsShown()
{
    Display *dpy = XOpenDisplay(desktop::displayName().toLocal8Bit().constData());
    if (!dpy)
        return false;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !shown; ++i) {
            XWindowAttributes a{};
            shown = XGetWindowAttributes(dpy, children[i], &a) && a.override_redirect && a.map_state == IsViewable
                    && a.width > 10 && a.height > 10;
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(dpy);
    return shown;
}

} // namespace

// A demo whose agency address was changed with F6 keeps it, and says so when
// it starts: in the terminal and in a message over the window, in Spanish.
// The one command the README names points it back at its stand-in, with the
// demo's data kept.
TEST_F(ReadmeWalk, ADemoPointedElsewhereSaysSoAtStartUntilPointedBack)
{
    QProcess built;
    built.setProcessEnvironment(env);
    built.start(kBuildDir + QStringLiteral("/bin/gencot-demo"), {demo()});
    ASSERT_TRUE(built.waitForFinished(60000));
    ASSERT_EQ(built.exitCode(), 0) << built.readAllStandardError().constData();
    const QString theirs = QStringLiteral("https://cot.example.com/TransporteBienes/presentarRemitos.do");
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + TDemoInstallation::CompanyDatabase(demo()));
        db.Open();
        db.Execute(QStringLiteral("UPDATE GVA123 SET URL = ?"), {platform::db::DbValue(theirs)});
    }
    const QString notice = QStringLiteral("La dirección de Rentas de esta demostración fue cambiada en Configuración (F6): "
                                          "los envíos van a \"")
                           + theirs + u'"';
    const QString sent = value(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0"));

    ASSERT_TRUE(startRun()) << terminal().toStdString();
    ASSERT_TRUE(waitTitle(kMessage)) << "no message at the start";
    EXPECT_TRUE(waitFor([&] { return log().contains(notice); }, desktop::kPatienceMs)) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("gencot-demo --restore-agency")));
    EXPECT_TRUE(terminal().contains(QStringLiteral("la dirección de Rentas de la demostración fue cambiada en "
                                                   "Configuración (F6): los envíos van a \"")
                                    + theirs + u'"'))
        << terminal().toStdString();
    desktop::press(Qt::Key_Return);
    ASSERT_TRUE(waitTitle(kMainTitle));
    desktop::press(Qt::Key_Escape);
    ASSERT_TRUE(waitTitle(kMessage)) << "the exit question";
    desktop::press(Qt::Key_Return);
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(value(QStringLiteral("SELECT URL FROM GVA123")), theirs);

    // Back at the stand-in: nothing to say at the start, the data as it was.
    QProcess back;
    back.setProcessEnvironment(env);
    back.start(kBuildDir + QStringLiteral("/bin/gencot-demo"), {QStringLiteral("--restore-agency")});
    ASSERT_TRUE(back.waitForFinished(60000));
    ASSERT_EQ(back.exitCode(), 0) << back.readAllStandardError().constData();
    clearTerminal();
    ASSERT_TRUE(startRun()) << terminal().toStdString();
    ASSERT_TRUE(waitTitle(kMainTitle));
    EXPECT_TRUE(value(QStringLiteral("SELECT URL FROM GVA123")).startsWith(QStringLiteral("https://127.0.0.1:")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0")), sent);
    desktop::press(Qt::Key_Escape);
    ASSERT_TRUE(waitTitle(kMessage)) << "the exit question";
    desktop::press(Qt::Key_Return);
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(log().count(notice), 1) << "said again after the demo was pointed back";
    EXPECT_FALSE(terminal().contains(QStringLiteral("cambiada"))) << terminal().toStdString();
}
