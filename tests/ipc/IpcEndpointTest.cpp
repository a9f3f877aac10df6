#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/UnixSocket.h"
#include "platform/ipc/WindowMessageEvent.h"

#include "tests/support/TestChild.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr UINT kAdd = WM_USER + 1;   // answers wParam + lParam
constexpr UINT kSleep = WM_USER + 2; // answers after wParam ms
constexpr UINT kRefused = WM_USER + 3;
constexpr UINT kModal = WM_USER + 4;    // runs a nested event loop until kEndModal
constexpr UINT kEndModal = WM_USER + 5;
constexpr UINT kWhoSent = WM_USER + 6; // answers the sender's process id

const QString kClass = QStringLiteral("VOPA_TEST_WINDOW");

// The receiver of the child's endpoint.
class Receiver : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() != WindowMessageEvent::eventType())
            return QObject::event(e);
        auto *m = static_cast<WindowMessageEvent *>(e);
        switch (m->message()) {
        case kAdd:
            m->setResult(LRESULT(m->wParam()) + m->lParam());
            break;
        case kSleep:
            QThread::msleep(m->wParam());
            m->setResult(1);
            break;
        case kRefused:
            m->setResult(99);
            break;
        case kModal: {
            // As a question asked while the message is handled: the sender
            // may go away meanwhile.
            QEventLoop loop;
            m_modal = &loop;
            loop.exec();
            m_modal = nullptr;
            m->setResult(1);
            break;
        }
        case kEndModal:
            if (m_modal)
                m_modal->quit();
            break;
        case kWhoSent:
            m->setResult(m->senderPid());
            break;
        case WM_COPYDATA:
            m->setResult(m->data().size() * 1000 + m->lParam());
            break;
        case WM_CLOSE:
            QCoreApplication::exit(int(m->wParam()));
            break;
        }
        return true;
    }

private:
    QEventLoop *m_modal = nullptr;
};

// The child's window once it has shown itself: its record is written first
// hidden, as the endpoint starts listening, and again when it shows.
WindowId waitForShownWindow(const QString &title)
{
    WindowId id = 0;
    const bool shown = WaitUntil([&] {
        id = FindWindow(kClass, title);
        return id && IsWindowVisible(id);
    }, 10000);
    return shown ? id : 0;
}

struct ChildWindow
{
    explicit ChildWindow(const QString &title) : process(TestChild::start(QStringLiteral("window"), {title}))
    {
        id = waitForShownWindow(title);
    }
    ~ChildWindow()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    std::unique_ptr<QProcess> process;
    WindowId id = 0;
};

IpcMessage sent(UINT message, WPARAM wParam, LPARAM lParam)
{
    IpcMessage m;
    m.kind = IpcMessage::Send;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// The replies on socket, until count came or the time ran out.
QList<IpcMessage> readReplies(const UnixSocket &socket, int count)
{
    QList<IpcMessage> replies;
    QByteArray buffer;
    QDeadlineTimer deadline(10000);
    while (replies.size() < count && !deadline.hasExpired()) {
        if (!socket.waitFor(POLLIN, int(deadline.remainingTime())))
            break;
        const UnixSocket::Status status = socket.receive(buffer);
        IpcMessage reply;
        while (IpcMessage::take(buffer, reply) == IpcMessage::Parse::Complete)
            replies.append(reply);
        if (status == UnixSocket::Status::Gone)
            break;
    }
    return replies;
}

// Whether the peer closed socket, within the time.
bool closedByPeer(const UnixSocket &socket)
{
    QByteArray ignored;
    QDeadlineTimer deadline(5000);
    while (socket.waitFor(POLLIN, int(deadline.remainingTime()))) {
        if (socket.receive(ignored) == UnixSocket::Status::Gone)
            return true;
    }
    return false;
}

void processEventsFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

VOPA_TEST_CHILD(window)
{
    Receiver receiver;
    IpcEndpoint endpoint(kClass, args.value(0), &receiver);
    endpoint.setAcceptedMessages({kAdd, kSleep, kModal, kEndModal, kWhoSent, WM_COPYDATA, WM_CLOSE});
    if (!endpoint.isListening())
        return 2;
    endpoint.setVisible(true);
    return QCoreApplication::exec();
}

TEST(RuntimeFolderTest, IsPrivateToTheUser)
{
    const QString folder = RuntimeFolder::path();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(folder, qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vopa");
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_TRUE(RuntimeFolder::filePath("../escape").isEmpty());
    EXPECT_TRUE(RuntimeFolder::filePath("..").isEmpty());
}

TEST(RuntimeFolderTest, OpenFoldersAreClosedAndLinksRefused)
{
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString open = base + "/open";
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0777), 0);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_TRUE(RuntimeFolder::ensurePrivateDirectory(open));
    struct stat st {};
    ::lstat(QFile::encodeName(open).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString link = base + "/link";
    ASSERT_TRUE(QFile::link(open, link));
    EXPECT_FALSE(RuntimeFolder::ensurePrivateDirectory(link));

    const QString file = base + "/plain";
    ASSERT_TRUE(RuntimeFolder::writePrivateFile(file, "x"));
    EXPECT_FALSE(RuntimeFolder::ensurePrivateDirectory(file));
    ::lstat(QFile::encodeName(file).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(RuntimeFolder::createPrivateFile(file, "y")); // never replaces
}

VOPA_TEST_CHILD(askWindow)
{
    const WindowId id = WaitForWindow(kClass, args.value(0), 10000);
    if (!id)
        return TestChild::fail(QStringLiteral("no window %1 in %2").arg(args.value(0), RuntimeFolder::path()));
    return SendMessage(id, kAdd, 2, 3) == 5 ? 0 : TestChild::fail(QStringLiteral("no answer"));
}

TEST(RuntimeFolderTest, AFolderAnotherUserMadeFirstGivesWayToAPrivateOneUnderTheHome)
{
    // Another user made the runtime folder first, open to all: it stays as
    // it is, and two programs meet in a folder under the user's own home.
    const QString shared = TestEnvironment::home() + "/shared-runtime";
    const QByteArray taken = QFile::encodeName(shared + "/vopa");
    ASSERT_TRUE(QDir().mkpath(shared + "/vopa"));
    ASSERT_EQ(::chmod(taken.constData(), 0777), 0);
    if (::chown(taken.constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "Only root can give a folder to another user here.";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", shared);

    std::unique_ptr<QProcess> window(TestChild::start("window", {"at home"}, environment));
    std::unique_ptr<QProcess> asker(TestChild::start("askWindow", {"at home"}, environment));
    ASSERT_TRUE(asker->waitForFinished(20000));
    EXPECT_EQ(asker->exitCode(), 0) << asker->readAll().toStdString() << window->readAll().toStdString();
    window->kill();
    window->waitForFinished(5000);

    const QString own = qEnvironmentVariable("XDG_CACHE_HOME") + "/Qel/Vopa/runtime";
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    ASSERT_EQ(::lstat(taken.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0777u);
    EXPECT_TRUE(QDir(shared + "/vopa").isEmpty());
}

TEST(IpcEndpointTest, MessagesTravelBetweenTwoProcesses)
{
    ChildWindow child(QStringLiteral("first"));
    ASSERT_NE(child.id, 0u);
    EXPECT_TRUE(IsWindow(child.id));
    EXPECT_TRUE(IsWindowVisible(child.id));
    EXPECT_EQ(GetWindowTitle(child.id), "first");
    EXPECT_EQ(FindWindow(kClass, "other"), 0u);
    EXPECT_EQ(FindWindow(QString(), "first"), child.id);

    EXPECT_EQ(SendMessage(child.id, kAdd, 40, 2), 42);
    // Each side knows the other's process: the receiver from the socket's
    // credentials, the sender from the window's record.
    EXPECT_EQ(SendMessage(child.id, kWhoSent), QCoreApplication::applicationPid());
    EXPECT_EQ(GetWindowProcessId(child.id), child.process->processId());
    EXPECT_EQ(SendMessageTimeout(child.id, kAdd, 1, -5, 2000), -4);
    // Numbers outside the receiver's list are dropped and answer 0.
    EXPECT_EQ(SendMessage(child.id, kRefused), 0);

    const QByteArray payload(1500, 'p');
    EXPECT_EQ(SendCopyData(child.id, 0, 7, payload), 1500 * 1000 + 7);
    // A payload over the limit never leaves the sender.
    EXPECT_FALSE(SendCopyData(child.id, 0, 7, QByteArray(IpcMessage::kMaxPayload + 1, 'x')).has_value());

    // A sent message that is not answered in time fails instead of hanging.
    EXPECT_FALSE(SendMessageTimeout(child.id, kSleep, 1500, 0, 200).has_value());

    ASSERT_TRUE(PostMessage(child.id, WM_CLOSE, 5));
    ASSERT_TRUE(child.process->waitForFinished(10000));
    EXPECT_EQ(child.process->exitCode(), 5);
    EXPECT_FALSE(IsWindow(child.id));
    EXPECT_EQ(FindWindow(kClass, "first"), 0u);
    EXPECT_FALSE(PostMessage(child.id, WM_CLOSE));
}

// A sender that gave up while its message was still being handled, in a
// nested event loop: the connection goes meanwhile, and the receiver goes on.
TEST(IpcEndpointTest, ASenderThatGoesAwayDuringAQuestionLeavesTheReceiverRunning)
{
    // Freed memory is overwritten at once, so that a use after free shows.
    qputenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.perturb=165");
    ChildWindow child(QStringLiteral("asking"));
    qunsetenv("GLIBC_TUNABLES");
    ASSERT_NE(child.id, 0u);
    for (int question = 0; question < 3; ++question) {
        EXPECT_FALSE(SendMessageTimeout(child.id, kModal, 0, 0, 100).has_value());
        // The receiver sees the connection close while its question is open.
        QThread::msleep(200);
        ASSERT_TRUE(PostMessage(child.id, kEndModal));
    }
    EXPECT_EQ(SendMessage(child.id, kAdd, 1, 2), 3);
    ASSERT_TRUE(PostMessage(child.id, WM_CLOSE, 7));
    ASSERT_TRUE(child.process->waitForFinished(10000));
    EXPECT_EQ(child.process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.process->exitCode(), 7);
}

TEST(IpcEndpointTest, RecordsOfDeadProgramsAreIgnoredAndRemoved)
{
    ChildWindow child(QStringLiteral("crashing"));
    ASSERT_NE(child.id, 0u);
    child.process->kill(); // leaves its record and socket behind
    child.process->waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(IpcEndpoint::recordPath(child.id)));
    EXPECT_EQ(FindWindow(kClass, "crashing"), 0u);
    EXPECT_FALSE(QFile::exists(IpcEndpoint::recordPath(child.id)));
    EXPECT_FALSE(QFile::exists(IpcEndpoint::socketPath(child.id)));
}

TEST(IpcEndpointTest, WindowsOfThisProcessAreReachedDirectly)
{
    Receiver receiver;
    IpcEndpoint endpoint(kClass, "local", &receiver);
    ASSERT_TRUE(endpoint.isListening());
    EXPECT_EQ(FindWindow(kClass, "local"), endpoint.id());
    EXPECT_EQ(SendMessage(endpoint.id(), kAdd, 2, 3), 5);
    endpoint.setTitle("renamed");
    EXPECT_EQ(FindWindow(kClass, "local"), 0u);
    EXPECT_EQ(FindWindow(kClass, "renamed"), endpoint.id());
    EXPECT_FALSE(IsWindowVisible(endpoint.id()));
}

TEST(IpcEndpointTest, BrokenStreamsCloseTheConnection)
{
    QByteArray buffer("XXXX");
    IpcMessage out;
    EXPECT_EQ(IpcMessage::take(buffer, out), IpcMessage::Parse::Invalid);

    IpcMessage big;
    big.message = WM_COPYDATA;
    QByteArray header = big.encode();
    header[IpcMessage::kHeaderSize - 1] = char(0x7f); // announces almost 2 GiB
    EXPECT_EQ(IpcMessage::take(header, out), IpcMessage::Parse::Invalid);

    IpcMessage one;
    one.kind = IpcMessage::Send;
    one.message = kAdd;
    one.wParam = 3;
    one.lParam = -2;
    one.data = "abc";
    QByteArray stream = one.encode() + one.encode();
    QByteArray part = stream.left(10);
    EXPECT_EQ(IpcMessage::take(part, out), IpcMessage::Parse::NeedMore);
    ASSERT_EQ(IpcMessage::take(stream, out), IpcMessage::Parse::Complete);
    EXPECT_EQ(out.message, kAdd);
    EXPECT_EQ(out.wParam, 3u);
    EXPECT_EQ(out.lParam, -2);
    EXPECT_EQ(out.data, "abc");
    EXPECT_EQ(IpcMessage::take(stream, out), IpcMessage::Parse::Complete);
    EXPECT_TRUE(stream.isEmpty());
}

// Another user who reaches the socket still gets nothing through.
TEST(IpcEndpointTest, PeersOfAnotherUserAreRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    Receiver receiver;
    IpcEndpoint endpoint(kClass, "guarded", &receiver);
    ASSERT_TRUE(endpoint.isListening());
    const QByteArray socketPath = QFile::encodeName(IpcEndpoint::socketPath(endpoint.id()));
    const QByteArray folder = QFile::encodeName(RuntimeFolder::path());
    const QByteArray base = QFile::encodeName(qEnvironmentVariable("VOPA_TEST_HOME"));
    // Open the way for the test only.
    ::chmod(base.constData(), 0711);
    ::chmod((base + "/runtime").constData(), 0711);
    ::chmod(folder.constData(), 0711);
    ::chmod(socketPath.constData(), 0777);

    IpcMessage message;
    message.kind = IpcMessage::Send;
    message.message = kAdd;
    message.wParam = 1;
    const QByteArray bytes = message.encode();

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(4);
        // The endpoint may have closed the connection already: no SIGPIPE.
        if (::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
            ::_exit(0);
        char reply[64];
        ::_exit(::read(fd, reply, sizeof reply) > 0 ? 1 : 0);
    }
    int status = 0;
    QDeadlineTimer deadline(10000);
    while (::waitpid(pid, &status, WNOHANG) == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ::chmod(folder.constData(), 0700);
    ::chmod((base + "/runtime").constData(), 0700);
    ::chmod(base.constData(), 0700);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 3: no setuid, 4: no connection";
}

// The socket is this user's alone, nothing of its making stays beside it,
// and no descriptor of the endpoint or its connections blocks or goes to a
// started program.
TEST(IpcEndpointTest, TheSocketIsPrivateAndItsDescriptorsNeitherBlockNorLeak)
{
    const QStringList before = QDir(RuntimeFolder::path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    Receiver receiver;
    auto endpoint = std::make_unique<IpcEndpoint>(kClass, "private", &receiver);
    ASSERT_TRUE(endpoint->isListening());
    const QByteArray path = QFile::encodeName(IpcEndpoint::socketPath(endpoint->id()));
    struct stat st {};
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());

    const UnixSocket client = UnixSocket::connect(IpcEndpoint::socketPath(endpoint->id()), 1000);
    ASSERT_TRUE(client.isOpen());
    processEventsFor(100); // the endpoint takes the connection
    int sockets = 0;
    for (const QFileInfo &entry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System)) {
        if (!entry.symLinkTarget().contains(QLatin1String("socket:")))
            continue;
        const int fd = entry.fileName().toInt();
        ++sockets;
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
        EXPECT_TRUE(::fcntl(fd, F_GETFL) & O_NONBLOCK) << fd;
    }
    EXPECT_GE(sockets, 3); // the listener, the client and the endpoint's side

    endpoint.reset();
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path)));
    EXPECT_EQ(QDir(RuntimeFolder::path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// Several senders at once, each with many messages and the largest payload:
// every one gets its own answers.
TEST(IpcEndpointTest, ManySendersAndTheLargestPayloadAreAllAnswered)
{
    ChildWindow child(QStringLiteral("busy"));
    ASSERT_NE(child.id, 0u);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> senders;
    for (int t = 1; t <= 4; ++t) {
        senders.emplace_back([&wrong, t, id = child.id] {
            for (int i = 0; i < 25; ++i)
                wrong += SendMessage(id, kAdd, WPARAM(i), t * 1000) != i + t * 1000;
            const QByteArray payload(IpcMessage::kMaxPayload, char('a' + t));
            wrong += SendCopyData(id, 0, quint64(t), payload) != LRESULT(payload.size()) * 1000 + t;
        });
    }
    for (std::thread &sender : senders)
        sender.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(SendMessage(child.id, kAdd, 1, 1), 2);
}

// The answers to a long run of messages from a sender that reads nothing
// until it has written them all are more than the socket holds: the rest
// waits at the endpoint and all arrive, in order.
TEST(IpcEndpointTest, AnswersWaitForASlowReader)
{
    ChildWindow child(QStringLiteral("slow reader"));
    ASSERT_NE(child.id, 0u);
    const UnixSocket socket = UnixSocket::connect(IpcEndpoint::socketPath(child.id), 1000);
    ASSERT_TRUE(socket.isOpen());
    constexpr int kCount = 20000;
    QByteArray stream;
    for (int i = 0; i < kCount; ++i)
        stream += sent(kAdd, WPARAM(i), 1).encode();
    ASSERT_TRUE(socket.sendAll(stream, 5000));
    const QList<IpcMessage> replies = readReplies(socket, kCount);
    ASSERT_EQ(replies.size(), kCount);
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(replies.at(i).lParam, i + 1) << i;
}

// A sender that goes away in the middle of a message, or sends what is no
// message at all, loses only its own connection.
TEST(IpcEndpointTest, ACutOrBrokenStreamEndsOnlyItsConnection)
{
    ChildWindow child(QStringLiteral("cut"));
    ASSERT_NE(child.id, 0u);
    const QString path = IpcEndpoint::socketPath(child.id);
    IpcMessage large = sent(WM_COPYDATA, 0, 9);
    large.data = QByteArray(1024 * 1024, 'c');
    {
        const UnixSocket cut = UnixSocket::connect(path, 1000);
        ASSERT_TRUE(cut.isOpen());
        ASSERT_TRUE(cut.sendAll(large.encode().left(300 * 1024), 5000));
    }
    const UnixSocket broken = UnixSocket::connect(path, 1000);
    ASSERT_TRUE(broken.isOpen());
    ASSERT_TRUE(broken.sendAll(QByteArray(IpcMessage::kHeaderSize, 'x'), 1000));
    EXPECT_TRUE(closedByPeer(broken));

    EXPECT_EQ(SendMessage(child.id, kAdd, 20, 22), 42);
    EXPECT_EQ(SendCopyData(child.id, 0, 9, large.data), LRESULT(large.data.size()) * 1000 + 9);
}
