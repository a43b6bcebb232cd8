/*
 * Runs TQvKeyboard against a fake keyboard program and reads back what that program recorded: its
 * start arguments, its messages and the broadcasts it saw. The fixture holds a machine-wide lock,
 * tells the service where the client programs lie and sets up the recording; the case then copies
 * the program in, starts it, steers it and closes it. The keyboard is another process, so the
 * checks mostly wait for an event instead of looking once. Plain tests cover the parameter texts,
 * message numbers and accessor.
 */
#include "SuiteProgramFixture.h"
#include "SysInfoServiceFixture.h"

#include "foundation/Exceptions.h"
#include "foundation/uQvKeyboard.h"
#include "platform/remoting/WindowMessages.h"
#include "platform/win/ExeInfo.h"
#include "platform/win/ProcessSnapshot.h"
#include "platform/win/SystemClock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QWidget>

#include <gmock/gmock.h>

#include <memory>

using platform::win::ProcessSnapshot;

namespace {

// The keyboard program is the fake suite program installed as "Kavoxin.exe"
// in the folder the service reports for the maker's client programs.
class KeyboardClientTest : public SysInfoServiceFixture
{
protected:
    void SetUp() override
    {
        // Whether a keyboard runs is asked of the whole machine: two suites
        // running at once take turns here.
        machineLock = std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("gencot-keyboard-test.lock")));
        // Age alone must not make the lock stale: with Qt's default of 30 seconds, a suite that
        // runs longer could lose it to another.
        machineLock->setStaleLockTime(0);
        ASSERT_TRUE(machineLock->lock());
        SysInfoServiceFixture::SetUp();
        programs = QDir(storeDir.path()).filePath(QStringLiteral("Cliente")) + QLatin1Char('/');
        QDir().mkpath(programs);
        writeRecord(QStringLiteral("platform/client.txt"),
                    "CommonFilesQuarvClient=" + programs.toUtf8() + "<S>\r\n");
        suite = std::make_unique<SuiteProgramEnvironment>();
        platform::win::SystemClock::setSource([this] { return now; }); // one clock for the service's caches
    }
    void TearDown() override
    {
        // The lock goes last, once the fake program's environment and the service are down. Left
        // to the destructor it would go first, being declared last.
        suite.reset();
        SysInfoServiceFixture::TearDown();
        machineLock.reset();
    }
    void installKeyboard()
    {
        ASSERT_TRUE(QFile::copy(SuiteProgramEnvironment::programPath(), programs + QStringLiteral("Kavoxin.exe")));
    }
    QStringList keyboardStarts() const { return suite->events().filter(QStringLiteral("started")); }

    QString programs;
    std::unique_ptr<SuiteProgramEnvironment> suite;
    std::unique_ptr<QLockFile> machineLock;
};

} // namespace

TEST(KeyboardParams, ControlAndPointTexts)
{
    QWidget control;
    control.setWindowFlags(Qt::FramelessWindowHint);
    control.setGeometry(100, 200, 80, 20);
    control.show();
    // The order is top, height, left, width: x 100, y 200, 80 wide and 20 high give 200 20 100 80.
    // A point has no size, so height and width are 0.
    EXPECT_EQ(TQvKeyboard::ControlParams(&control), QStringLiteral("200 20 100 80"));
    EXPECT_EQ(TQvKeyboard::ControlParams(nullptr), QString());
    EXPECT_EQ(TQvKeyboard::PointParams(QPoint(300, 400)), QStringLiteral("400 0 300 0"));
}

TEST(KeyboardMessages, RegisteredNumbersAreDistinctAndShared)
{
    const QList<quint32> numbers = {WM_QVKEYBOARDPOS, WM_QVKEYBOARDSETFIXED, WM_QVKEYBOARDGETPOS,
                                    WM_QVKEYBOARDSENDPOS, WM_QVKEYBOARDSETTYPE, WM_QVKEYBOARDFIXEDSTATE};
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // Windows hands out registered message numbers from 0xC000 up, clear of the fixed ranges.
        EXPECT_GE(numbers.at(i), 0xC000u);
        for (qsizetype j = i + 1; j < numbers.size(); ++j)
            EXPECT_NE(numbers.at(i), numbers.at(j));
    }
    // Registering a name again must give the same number, or two programs could not understand
    // each other.
    EXPECT_EQ(platform::remoting::RegisterWindowMessage(QStringLiteral("wm_qvkeyboardpos")), WM_QVKEYBOARDPOS);
}

// Every case that starts the keyboard runs here, one after the other: whether
// a keyboard runs is asked of the whole machine.
TEST_F(KeyboardClientTest, StartsOnceTalksAndCloses)
{
    auto keyboard = std::make_unique<TQvKeyboard>();
    ASSERT_FALSE(keyboard->ShowingKeyboard());
    try {
        keyboard->ShowAlfaNumKeyboard(QString());
        FAIL() << "a keyboard that is not installed cannot start";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("No se pudo crear el proceso"));
    }
    installKeyboard();

    QWidget control;
    control.setWindowFlags(Qt::FramelessWindowHint);
    control.setGeometry(100, 200, 80, 20);
    control.show();
    keyboard->ShowNumKeyboard(&control);
    ASSERT_EQ(keyboardStarts(), QStringList{QStringLiteral("started 200 20 100 80 N")});
    const qint64 pid = suite->startedPids().constFirst();
    EXPECT_TRUE(suite->waitForEvent(QStringLiteral("message 0 0 0"), pid));
    EXPECT_TRUE(keyboard->ShowingKeyboard());

    // A running keyboard is left as it is; the caller changes it by messages.
    keyboard->Show(QPoint(300, 400), kt_AlfaNum);
    // The second Show neither starts a program nor sends its new point and layout; the exact
    // broadcast list below would show it.
    EXPECT_EQ(keyboardStarts().size(), 1);
    keyboard->SetType(kt_Full);
    keyboard->SetPosition(QPoint(300, 400));
    keyboard->SetFixed(true);
    keyboard->SetFixed(false);
    // Waiting for the last broadcast lets the earlier ones arrive before the whole list is
    // compared.
    EXPECT_TRUE(suite->waitForEvent(QStringLiteral("broadcast WM_QVKEYBOARDSETFIXED 0 0"), pid));
    // The position packs x into the low word and y into the high word: 300 + 400 * 65536 =
    // 26214700.
    EXPECT_EQ(suite->events(pid).filter(QStringLiteral("broadcast")),
              (QStringList{QStringLiteral("broadcast WM_QVKEYBOARDSETTYPE 0 2"),
                           QStringLiteral("broadcast WM_QVKEYBOARDPOS 0 %1").arg(300 + (400 << 16)),
                           QStringLiteral("broadcast WM_QVKEYBOARDSETFIXED 0 1"),
                           QStringLiteral("broadcast WM_QVKEYBOARDSETFIXED 0 0")}));

    keyboard->CloseKeyboard();
    // 16 is WM_CLOSE: the keyboard is asked to end, so its disappearance has to be waited for.
    EXPECT_TRUE(suite->waitForEvent(QStringLiteral("message 16 0 0"), pid));
    EXPECT_TRUE(suite->waitFor([&] { return !keyboard->ShowingKeyboard(); }));

    const QList<std::pair<TKeyboardType, QString>> layouts = {
        {kt_AlfaNum, QStringLiteral("started 400 0 300 0")},
        {kt_Full, QStringLiteral("started 400 0 300 0 F")},
        {kt_AlfaNumSE, QStringLiteral("started 400 0 300 0 P")},
    };
    for (const auto &[layout, expected] : layouts) {
        keyboard->Show(QPoint(300, 400), layout);
        EXPECT_EQ(keyboardStarts().constLast(), expected);
        keyboard->CloseKeyboard();
        // The old process must be gone first, or the next Show would leave it running and start
        // nothing.
        EXPECT_TRUE(suite->waitFor([&] { return !keyboard->ShowingKeyboard(); }));
    }

    // The client closes the keyboard it started when it goes.
    keyboard->ShowFullKeyboard(QStringLiteral("1 2 3 4"));
    EXPECT_EQ(keyboardStarts().constLast(), QStringLiteral("started 1 2 3 4 F"));
    keyboard.reset();
    EXPECT_TRUE(suite->waitFor([] { return !TQvKeyboard().ShowingKeyboard(); }));

    // Without the service the keyboard's folder is unknown: its error reaches the caller.
    TQvKeyboard another;
    stopService();
    advanceClock(61);
    states = {1, 1, 1, 1};
    EXPECT_THROW(another.ShowNumKeyboard(QString()), Exception);
    EXPECT_THROW(another.CloseKeyboard(), Exception);
    // One numeric start, three layouts and one full keyboard make five; the failed attempts add
    // none.
    EXPECT_EQ(keyboardStarts().size(), 5);
}

TEST(KeyboardAccessor, NoClientInsideTheComPlusHost)
{
    platform::win::ExeInfo::setProgramPath(QStringLiteral("C:/Windows/System32/DllHost.exe"));
    EXPECT_EQ(QvKeyboard(), nullptr);
    EXPECT_EQ(QvKeyboard(), nullptr);
    platform::win::ExeInfo::setProgramPath(QString());
}
