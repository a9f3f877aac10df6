#include "platform/gui/ProgramStart.h"

#include "common/StringTable.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/MoveKeyGuard.h"
#include "platform/gui/Prompt.h"
#include "platform/gui/SessionEnd.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcessEnvironment>
#include <QThreadPool>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A D-Bus address value: bytes outside the optionally-escaped set as %XX.
QByteArray addressValue(const QString &path)
{
    QByteArray value;
    for (const char c : path.toUtf8()) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        value += plain ? QByteArray(1, c) : '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    }
    return value;
}

// Whether an executable file of that name lies in a folder of the search
// path. Asked of the system directly: this runs first thing at every start,
// before anything else of Qt's file machinery is needed.
bool onPath(const char *name, const QString &path)
{
    for (const QString &folder : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QByteArray file = QFile::encodeName(folder) + '/' + name;
        struct stat info;
        if (::stat(file.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.constData(), X_OK) == 0)
            return true;
    }
    return false;
}

// "--" and what follows it, kept from Qt.
QStringList &operands()
{
    static QStringList list;
    return list;
}

void keepOperandsFromQt(int &argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") != 0)
            continue;
        for (int j = i; j < argc; ++j)
            operands().append(QString::fromLocal8Bit(argv[j]));
        argc = i;
        return;
    }
}

// Qt's X11 platform connects to the display its "-display" option names
// (also written "--display") in place of DISPLAY's: the program, and those
// it starts, belong to that display.
void takeDisplayOption(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            qputenv("DISPLAY", argv[i + 1]);
    }
}

// The platforms Qt will try: its "-platform" option's (also written
// "--platform"; the last one counts), else QT_QPA_PLATFORM's.
QByteArray chosenPlatforms(int argc, char **argv)
{
    QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platforms = argv[i + 1];
    }
    return platforms;
}

// Whether every platform of the list ("name:options;name...") is a desktop's
// that connects to a display server; none named is Qt's default, X11.
bool desktopPlatformsOnly(const QByteArray &platforms)
{
    for (const QByteArray &entry : platforms.split(';')) {
        const QByteArray name = entry.split(':').constFirst().trimmed();
        if (!name.isEmpty() && name != "xcb" && !name.startsWith("wayland"))
            return false;
    }
    return true;
}

void sayNoDisplay(const char *program)
{
    const char *slash = std::strrchr(program, '/');
    const QByteArray name = slash ? slash + 1 : program;
    const QByteArray text = name + ": 表示するディスプレイが見つからないため、起動できません"
                                   "（DISPLAY も WAYLAND_DISPLAY も設定されていません）。\n"
                                   "デスクトップにログインしてその端末から起動するか、ssh では「ssh -X」で接続して"
                                   "起動してください。詳しくは README の「A display」をご覧ください。\n"
        + name + ": cannot start: no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "Start it from a terminal in a desktop session, or connect with \"ssh -X\" to start it over ssh. "
                 "See \"A display\" in the README.\n";
    std::fputs(text.constData(), stderr);
    std::fflush(stderr);
}

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

bool &startFailed()
{
    static bool failed = false;
    return failed;
}

} // namespace

QString SessionBusInsteadOfAutolaunch(const QProcessEnvironment &env)
{
    if (env.value(QStringLiteral("DISPLAY")).isEmpty() || !env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty())
        return {};
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty())
        return {};
    if (onPath("dbus-launch", env.value(QStringLiteral("PATH"))))
        return {};
    return QStringLiteral("unix:path=") + QString::fromLatin1(addressValue(runtime + QStringLiteral("/bus")));
}

void PrepareDesktopSession(int &argc, char **argv)
{
    keepOperandsFromQt(argc, argv);
    takeDisplayOption(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // The four names asked for, not a copy of the whole environment.
    QProcessEnvironment env;
    for (const char *name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"}) {
        if (qEnvironmentVariableIsSet(name))
            env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
    const QString bus = SessionBusInsteadOfAutolaunch(env);
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toLatin1());
}

bool DisplayFoundOrSaysWhy(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !desktopPlatformsOnly(chosenPlatforms(argc, argv)))
        return true;
    sayNoDisplay(argc > 0 ? argv[0] : "vopa");
    return false;
}

void SayCannotStart(const QString &text, const QString &title)
{
    startFailed() = true;
    std::fputs(qPrintable(programName() + QStringLiteral(": ") + text + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
    Prompt::Warning(nullptr, text, title);
}

QString CannotStartText(const QString &why)
{
    return programName() + QStringLiteral(" を起動できません。\n") + why;
}

int StartExitCode()
{
    return startFailed() ? EXIT_FAILURE : 0;
}

QStringList ProgramArguments()
{
    return QCoreApplication::arguments().mid(1) + operands();
}

void SetUpDesktopProgram(const QString &program)
{
    QCoreApplication::setApplicationName(QStringLiteral("Vopa"));
    QCoreApplication::setOrganizationName(QStringLiteral("Qel"));
    StringTable::setProgram(program);
    SessionEnd::Catch();
    SpeakJapaneseInQtsOwnTexts();
    InstallFontSubstitutions();
    UseUiFaceWhereTheDesktopNamesNone();
    MoveKeyGuard::Install();
    // Qt's raster engine splits every fill of more than about a hundred
    // rows over the global thread pool, which grows to a thread per core.
    // For a desktop window's fills, starting those threads (each with a
    // malloc arena of its own) costs more than the split saves: the first
    // frame of the main window waited on eight new threads. Two keep the
    // split for the largest fills.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
}

bool SpeakJapaneseInQtsOwnTexts()
{
    const QLocale japan(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japan);
    // The base catalogue holds the print support's texts too.
    auto *texts = new QTranslator(QCoreApplication::instance());
    if (!texts->load(japan, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    return QCoreApplication::installTranslator(texts);
}
