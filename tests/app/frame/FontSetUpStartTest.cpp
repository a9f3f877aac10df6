// Fontconfig sets itself up once as the main program starts: the set-up
// begun on a thread at the top of main is waited for before the frame
// measures its first text, never done a second time beside it.

#include "platform/VopaSet.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The system's configuration behind many includes of files that do not
// exist: reading it takes fontconfig far longer than the program takes to
// reach its first text.
QByteArray slowConfiguration()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                     "<fontconfig>\n<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n";
    for (int i = 0; i < 100000; ++i)
        xml += "<include ignore_missing=\"yes\">/nonexistent/vopa-slow-" + QByteArray::number(i) + ".conf</include>\n";
    return xml + "</fontconfig>\n";
}

// The openings of the watched file so far. The file's reads are watched too:
// the kernel folds an event into the one before it when both are the same,
// and a read stands between two openings.
int openings(int inotify)
{
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = ::read(inotify, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_OPEN)
                ++count;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return count;
}

} // namespace

TEST(FontSetUpStart, FontconfigReadsItsConfigurationOnceAsTheProgramStarts)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    // A program folder holding the main program alone: none of the other
    // programs it starts reads the configuration too.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("vopa"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VOPA_BIN_DIR "/vopa"), program));
    const QString configuration = folder.filePath(QStringLiteral("fonts.conf"));
    TestFiles::writeFile(configuration, slowConfiguration());
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(::inotify_add_watch(inotify, QFile::encodeName(configuration).constData(), IN_OPEN | IN_ACCESS), 0);

    QProcess vopa;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), configuration);
    // The window's first frame ends the program.
    environment.insert(QStringLiteral("VOPA_FIRST_PAINT_EXIT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vopa.setProcessEnvironment(environment);
    vopa.start(program, {});
    ASSERT_TRUE(vopa.waitForFinished(120000));
    EXPECT_TRUE(vopa.readAllStandardOutput().contains("first-frame"));
    EXPECT_EQ(openings(inotify), 1);
    ::close(inotify);
}
