/*
 * Turns a capture title into a file name and creates the file under the first free number.
 * MakeSafeFileName and MakeCaptureTitle clean the title's characters. FitTitle and FitName cut it
 * by path characters and by name bytes. CreateNumbered fits the stem and extension through
 * WindowsName::fitIn, then tries "stem", "stem (2)" and so on up to kMaxNumber through a creation
 * callback that fails when the name exists. Write and WritePage pass AtomicFile::create as that
 * callback, and WritePage also needs the ".files" name of each number to be free.
 */
#include "dadided/CaptureFile.h"

#include "common/StringTable.h"
#include "dadided/CMultiLangageControl.h"
#include "platform/AtomicFile.h"
#include "platform/WindowsName.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <utility>

namespace {

// Room for " (9999)" behind a cut name.
constexpr int kNumberBytes = 7;

// C0 control characters and DEL; tabs have already become blanks by the time these are removed.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// The longest start of text within bytes UTF-8 bytes, never halving a
// surrogate pair.
QString withinBytes(const QString &text, int bytes)
{
    // Counts each character's UTF-8 length from its code point. "aé" with bytes 2 gives "a",
    // because é needs 2 bytes and only 1 is left. A lone surrogate counts as 3 bytes.
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const int size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (used + size > bytes)
            break;
        used += size;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

// Any entry of that name, a dangling link included.
bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

void CaptureFile::MakeSafeFileName(QString &text, const QString &charset)
{
    text.replace(QLatin1Char('\\'), QChar(0xffe5));
    text.replace(QLatin1Char('\t'), QLatin1String("    "));
    text.removeIf(isControl);
    // The characters Windows refuses in names, and three more that names
    // of the program's making never hold.
    static const std::pair<char, char16_t> kOwnForms[] = {{',', u'，'}, {';', u'；'}, {'%', u'％'}};
    // wideForm gives a character's full-width replacement, or the character itself when it needs
    // none, and the three own forms override that result. A changed character becomes its full
    // form only in a wide charset, else "_".
    const bool wide = CMultiLangageControl::IsWideCharset(charset);
    for (QChar &c : text) {
        QChar full = WindowsName::wideForm(c);
        for (const auto &[ascii, form] : kOwnForms)
            full = c == QLatin1Char(ascii) ? QChar(form) : full;
        if (full != c)
            c = wide ? full : QLatin1Char('_');
    }

    // Trailing blanks are trimmed only before the last dot, and at least one character is kept: "a
    // b .txt" becomes "a b.txt", while a lone " " stays.
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    QString name = dot < 0 ? text : text.left(dot);
    const QString extension = dot < 0 ? QString() : text.mid(dot);
    while (name.size() > 1 && name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    text = name + extension;
    if (text.startsWith(QLatin1Char('.')))
        text[0] = QChar(0xff0e); // ．
}

QString CaptureFile::MakeCaptureTitle(const QString &text, int n)
{
    // A negative n gives an empty title. For "ab!cdef" with n 5 the title "ab!cd" is full, so the
    // first replacement also drops its last character, giving "ab！c". A "!" or "#" within the last
    // two places of n ends the title there, so "abc!e" gives "abc".
    QString title = text.left(qMax(0, n));
    const bool full = title.size() == n;
    bool replaced = false;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title[i];
        if (c != QLatin1Char('!') && c != QLatin1Char('#'))
            continue;
        if (i >= n - 2) {
            title.truncate(i);
            break;
        }
        title[i] = c == QLatin1Char('!') ? QChar(0xff01) : QChar(0xff03);
        if (full && !replaced)
            title.chop(1);
        replaced = true;
    }
    return title;
}

QString CaptureFile::UntitledName(const QDateTime &now)
{
    const QDate date = now.date();
    QString day = LoadString(61328);
    day.replace(QLatin1String("%y"), QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0')));
    day.replace(QLatin1String("%m"), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')));
    day.replace(QLatin1String("%d"), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
    QString name = LoadString(61327);
    name.replace(name.indexOf(QLatin1String("%s")), 2, day);
    name.replace(name.indexOf(QLatin1String("%s")), 2, now.time().toString(QStringLiteral("HHmmss")));
    return name;
}

bool CaptureFile::FitTitle(QString &title, const QString &folder, const QString &extension)
{
    // The 6 reserved characters come off with the folder and the extension: a folder of 200
    // characters and ".html" leave 49 for the title.
    const qsizetype room = kMaxPath - 6 - folder.size() - extension.size();
    if (room < 1)
        return false;
    title = title.left(room);
    return FitName(title, extension);
}

bool CaptureFile::FitName(QString &stem, const QString &extension)
{
    // The stem's UTF-8 bytes are 255 less the extension's bytes and " (9999)", so ".txt" leaves
    // 244.
    const int bytes = kMaxNameBytes - int(extension.toUtf8().size()) - kNumberBytes;
    if (bytes < 1)
        return false;
    stem = withinBytes(stem, bytes);
    return true;
}

QString CaptureFile::NumberedName(const QString &stem, const QString &extension, int number)
{
    return number <= 1 ? stem + extension : QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(extension);
}

int CaptureFile::CreateNumbered(const QString &folder, const QString &stem, const QString &extension,
                                const std::function<bool(const QString &path)> &create, QString &path,
                                const QString &companion)
{
    // On a disk whose names Windows reads, the name Windows opens there
    // ("aux" as "aux_").
    QString stemThere = stem;
    QString extensionThere = extension;
    WindowsName::fitIn(folder, stemThere, extensionThere);
    const QDir dir(folder);
    for (int number = 1; number <= kMaxNumber; ++number) {
        path = dir.filePath(NumberedName(stemThere, extensionThere, number));
        if (taken(path)
            || (!companion.isEmpty() && taken(dir.filePath(NumberedName(stemThere, companion, number)))))
            continue;
        // errno is cleared so that a failure of create can be told apart. EEXIST, or a name that
        // exists by now, means another program took it, and the next number is tried. Any other
        // failure ends with 0.
        errno = 0;
        if (create(path))
            return number;
        // Taken meanwhile by another program: the next number.
        if (errno != EEXIST && !taken(path))
            return 0;
    }
    return 0;
}

int CaptureFile::Write(const QString &folder, const QString &stem, const QString &extension, const QByteArray &data,
                       QString &path, QString *error)
{
    return CreateNumbered(
        folder, stem, extension, [&](const QString &candidate) { return AtomicFile::create(candidate, data, error); },
        path);
}

int CaptureFile::WritePage(const QString &folder, const QString &stem, const QString &extension,
                           const QByteArray &data, QString &path)
{
    return CreateNumbered(
        folder, stem, extension, [&](const QString &candidate) { return AtomicFile::create(candidate, data); }, path,
        QStringLiteral(".files"));
}
