/*
 * Sends messages between endpoints on real local sockets and checks that they arrive, in what
 * order, and who may own the folder that holds them. Each listener lives on its own thread and
 * gathers messages in a list guarded by a mutex, while the test thread sends and then polls that
 * list until a deadline. The folder comes from environment variables, which are shared by the
 * whole process, so tests set them before any endpoint is made and undo that at the end.
 */
#include "platform/remoting/WindowMessages.h"

#include "support/AsOtherUser.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace platform::remoting;

namespace {

struct Received
{
    quint32 msg;
    qint64 wParam;
    qint64 lParam;
    // Compares all three fields, which lets whole lists of messages be compared in one check.
    bool operator==(const Received &) const = default;
};

// A listener on its own thread, as another program would be.
class ListenerThread
{
public:
    // Returns only after the listen function has run on the new thread, so listening() is final by
    // then and a test can send at once.
    explicit ListenerThread(const std::function<bool(MessageEndpoint &)> &listen)
    {
        m_thread.start();
        // The blocking call makes the by-reference captures valid for as long as the lambda runs.
        // The endpoint is created inside it so that it belongs to the listener thread, whose event
        // loop serves it.
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                m_endpoint = std::make_unique<MessageEndpoint>();
                // Connected without a context object, so the lambda runs on the thread that emits
                // the signal. The list therefore needs the lock that received() also takes.
                QObject::connect(m_endpoint.get(), &MessageEndpoint::messageReceived,
                                 [this](quint32 m, qint64 w, qint64 l) {
                                     QMutexLocker lock(&m_mutex);
                                     m_received.append({m, w, l});
                                 });
                m_listening = listen(*m_endpoint);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ListenerThread()
    {
        // The endpoint has to go on its own thread while the event loop still runs; after quit()
        // this blocking call would have nobody to answer it. The wait() then keeps the QThread
        // from being destroyed while running.
        QMetaObject::invokeMethod(&m_anchor, [&] { m_endpoint.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool listening() const { return m_listening; }
    QList<Received> received()
    {
        // Hands out a copy made under the lock, so the caller can compare it while more messages
        // arrive.
        QMutexLocker lock(&m_mutex);
        return m_received;
    }

private:
    struct Anchor : QObject
    {
        // An object living on the listener thread, needed only as the target that makes
        // invokeMethod run its lambdas there.
        explicit Anchor(QThread *t) { moveToThread(t); }
    };
    QThread m_thread;
    // Takes the address of m_thread, so it is declared after it.
    Anchor m_anchor{&m_thread};
    std::unique_ptr<MessageEndpoint> m_endpoint;
    bool m_listening = false;
    QMutex m_mutex;
    QList<Received> m_received;
};

class WindowMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("GENCOT_MESSAGE_DIR", dir.path().toLocal8Bit()); }
    void TearDown() override { qunsetenv("GENCOT_MESSAGE_DIR"); }
    testsupport::TempDir dir;
};

} // namespace

TEST(RegisteredMessages, SameNameSameNumberInTheRegisteredRange)
{
    // Names differing only in case give one number, and it lies from 0xC000 to 0xFFFF, the range
    // Windows keeps for registered messages.
    const quint32 a = RegisterWindowMessage(QStringLiteral("WM_QVKEYBOARDPOS"));
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("wm_qvkeyboardpos")), a);
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(RegisterWindowMessage(QStringLiteral("WM_QVKEYBOARDGETPOS")), a);
}

TEST_F(WindowMessagesTest, PostedMessagesArriveInOrder)
{
    ListenerThread window([](MessageEndpoint &e) { return e.listen(applicationEndpoint(4242)); });
    ASSERT_TRUE(window.listening());
    EXPECT_TRUE(EndpointAnswers(applicationEndpoint(4242), 1000));
    // Each message carries its index in all three fields, for example WM_CLOSE + 3, 3 and -3, so a
    // lost, swapped or reordered one shows in the comparison.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(PostMessage(applicationEndpoint(4242), WM_CLOSE + i, i, -i));
    QList<Received> expected;
    for (int i = 0; i < 5; ++i)
        expected.append({WM_CLOSE + quint32(i), i, -i});
    // Arrival is not tied to the return of PostMessage, hence the polling. If time runs out, the
    // comparison below fails and shows what did arrive.
    const QDeadlineTimer deadline(5000);
    while (window.received().size() < 5 && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(window.received(), expected);

    EXPECT_FALSE(PostMessage(applicationEndpoint(4243), WM_CLOSE, 0, 0));
    EXPECT_FALSE(PostMessage(QString(), WM_CLOSE, 0, 0));
    EXPECT_FALSE(EndpointAnswers(applicationEndpoint(4243), 10));
}

TEST_F(WindowMessagesTest, BroadcastReachesEveryListenerAndDropsDeadSockets)
{
    ListenerThread first([](MessageEndpoint &e) { return e.listenBroadcast(QStringLiteral("WM_TEST")); });
    // Listens under a file name of its own choice: a broadcast goes to the sockets found in the
    // folder, whatever they are called.
    ListenerThread second([&](MessageEndpoint &e) {
        return e.listen(broadcastFolder(QStringLiteral("WM_TEST")) + QStringLiteral("/other"));
    });
    ASSERT_TRUE(first.listening());
    ASSERT_TRUE(second.listening());

    // A socket file whose program ended without closing it.
    const QString dead = broadcastFolder(QStringLiteral("WM_TEST")) + QStringLiteral("/dead");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(dead);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind() creates the socket file and closing the descriptor does not remove it, which leaves a
    // file nobody answers on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(dead));

    // The result counts the listeners reached, so the dead socket is not in it. The lower-case
    // name leads to the same folder.
    EXPECT_EQ(BroadcastMessage(QStringLiteral("wm_test"), 0, 77), 2);
    EXPECT_FALSE(QFile::exists(dead));
    const Received expected{RegisterWindowMessage(QStringLiteral("WM_TEST")), 0, 77};
    const QDeadlineTimer deadline(5000);
    while ((first.received().isEmpty() || second.received().isEmpty()) && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(first.received(), QList<Received>{expected});
    EXPECT_EQ(second.received(), QList<Received>{expected});

    EXPECT_EQ(BroadcastMessage(QStringLiteral("WM_NOBODY"), 0, 0), 0);
}

TEST(MessageFolder, PrivateToTheUserUnderTheRuntimeFolder)
{
    testsupport::TempDir dir;
    const QByteArray oldDir = qgetenv("GENCOT_MESSAGE_DIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Cleared so that the root is taken from XDG_RUNTIME_DIR.
    qunsetenv("GENCOT_MESSAGE_DIR");
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    const QString root = dir.file(QStringLiteral("gencot-messages"));
    EXPECT_EQ(messageRoot(), root);

    // Uses lstat so that a link would be judged itself and not its target; -1 stands for a path
    // that cannot be examined.
    auto mode = [](const QString &path) {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    {
        // The block closes both endpoints before the cases below start to change and remove the
        // root.
        MessageEndpoint endpoint;
        ASSERT_TRUE(endpoint.listenApplication());
        EXPECT_EQ(mode(root), 0700);
        EXPECT_EQ(mode(root + QStringLiteral("/apps")), 0700);
        MessageEndpoint listener;
        ASSERT_TRUE(listener.listenBroadcast(QStringLiteral("WM_PRIVATE")));
        EXPECT_EQ(mode(broadcastFolder(QStringLiteral("WM_PRIVATE"))), 0700);
    }

    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        bool listens;
        int modeAfter; // -1: not checked
    };
    const QString elsewhere = dir.file(QStringLiteral("elsewhere"));
    // The rows share one root and depend on their order: the first changes the folder made above,
    // the second puts a link in its place, and the third removes that link to make a folder again.
    const Case cases[] = {
        {"left open to others: closed again", [&] { ::chmod(QFile::encodeName(root).constData(), 0777); }, true, 0700},
        {"a link to another folder",
         [&] {
             QDir(root).removeRecursively();
             QDir().mkpath(elsewhere);
             QFile::link(elsewhere, root);
         },
         false, -1},
        {"another user's folder",
         [&] {
             QFile::remove(root);
             // The mode is set to the accepted 0700, so that the owner is the one thing wrong.
             QDir().mkpath(root);
             ::chmod(QFile::encodeName(root).constData(), 0700);
             EXPECT_EQ(::chown(QFile::encodeName(root).constData(), 65534, 65534), 0);
         },
         false, -1},
    };
    // Where no file can be handed to another user, that row cannot be set up.
    const std::string noOtherUser = testsupport::AsOtherUser::CannotHandOver();
    for (const Case &c : cases) {
        // The row is found by its text, which must stay equal to the one in the table.
        if (!noOtherUser.empty() && std::strcmp(c.name, "another user's folder") == 0)
            continue;
        c.prepare();
        MessageEndpoint endpoint;
        EXPECT_EQ(endpoint.listenApplication(), c.listens) << c.name;
        if (c.modeAfter >= 0) {
            EXPECT_EQ(mode(root), c.modeAfter) << c.name;
        }
    }
    // The link was refused before anything was created through it.
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/apps")));

    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    if (!oldDir.isEmpty())
        qputenv("GENCOT_MESSAGE_DIR", oldDir);
    // Comes last because it leaves the test: the other rows have been checked and the environment
    // put back.
    if (!noOtherUser.empty())
        GTEST_SKIP() << "the row \"another user's folder\" was not run: " << noOtherUser;
}
