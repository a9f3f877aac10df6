/*
 * Maps the code names that the programs and a detector use to the iconv code that serves each,
 * with flags for EUC-JP, ISO-2022-JP, UTF-16 byte order and detection. code() lower-cases ASCII
 * letters and looks the name up in a fixed alias table. A name missing from the table is used as
 * is if iconv knows it. The other functions convert between numbered defaults, display labels,
 * detector names, web names and Windows code page numbers.
 */
#include "store/codec/CodeNames.h"

#include "store/codec/Iconv.h"

#include <QHash>

namespace {

using Code = CodeNames::Code;

// Sets only the iconv name; the Japanese, UTF-16 and detection entries below add their flags to a
// copy.
Code plain(const char *iconv) { return Code{iconv}; }

// The names the programs use, with the code that serves each. "ANSI" is
// always CP932, whatever the process locale.
const QHash<QString, Code> &table()
{
    // Built once on first use; the lambda fills a local map, so the static only ever holds the
    // finished table.
    static const QHash<QString, Code> names = [] {
        QHash<QString, Code> t;
        for (const char *n : {"shift-jis", "shift_jis", "x-sjis", "sjis", "cp932", "windows-31j"})
            t.insert(QLatin1String(n), plain("CP932"));
        Code euc = plain("EUC-JP-MS");
        euc.eucJp = true;
        for (const char *n : {"euc-jp", "euc_jp", "euc", "x-euc-jp", "eucjp"})
            t.insert(QLatin1String(n), euc);
        // ISO-2022-JP travels over EUC-JP, so that it holds what EUC-JP holds.
        Code jis = euc;
        // Copying euc keeps EUC-JP-MS as the iconv code and only swaps the flags, so no entry here
        // sets both eucJp and isoJis.
        jis.eucJp = false;
        jis.isoJis = true;
        for (const char *n : {"iso-2022-jp", "jis", "csiso2022jp"})
            t.insert(QLatin1String(n), jis);
        for (const char *n : {"utf-8", "utf_8", "utf8"})
            t.insert(QLatin1String(n), plain("UTF-8"));
        for (const char *n : {"iso-8859-1", "latin1", "windows-1252"})
            t.insert(QLatin1String(n), plain("CP1252"));
        for (const char *n : {"us-ascii", "ascii"})
            t.insert(QLatin1String(n), plain("US-ASCII"));
        for (const char *n : {"gb2312", "gbk", "x-gbk", "cp936"})
            t.insert(QLatin1String(n), plain("GBK"));
        for (const char *n : {"big5", "big-5", "cn-big5", "x-x-big5"})
            t.insert(QLatin1String(n), plain("CP950"));
        for (const char *n : {"euc-kr", "euc_kr", "ks_c_5601-1987", "cp949", "uhc"})
            t.insert(QLatin1String(n), plain("CP949"));
        for (const char *n : {"johab", "x-johab"})
            t.insert(QLatin1String(n), plain("JOHAB"));
        for (const char *n : {"dos-874", "windows-874", "tis-620"})
            t.insert(QLatin1String(n), plain("CP874"));
        t.insert(QStringLiteral("x-euc-tw"), plain("EUC-TW"));
        t.insert(QStringLiteral("x-mac-cyrillic"), plain("MAC-CYRILLIC"));
        Code le = plain("UTF-16LE");
        // Bare "unicode" and "utf-16" mean little-endian here; only the two names below select
        // big-endian.
        le.utf16 = true;
        for (const char *n : {"unicode", "utf-16", "utf-16le"})
            t.insert(QLatin1String(n), le);
        Code be = plain("UTF-16BE");
        be.utf16 = true;
        be.bigEndian = true;
        for (const char *n : {"unicodefffe", "utf-16be"})
            t.insert(QLatin1String(n), be);
        // Text in this code is read by detection and written as UTF-8.
        Code autodetect = plain("UTF-8");
        autodetect.autodetect = true;
        t.insert(QStringLiteral("_autodetect_all"), autodetect);
        return t;
    }();
    return names;
}

// Lower-cases only A to Z, so the result does not depend on the locale and every other character
// passes unchanged.
QString asciiLower(QStringView name)
{
    QString lower = name.toString();
    for (QChar &c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return lower;
}

} // namespace

CodeNames::Code CodeNames::code(QStringView name)
{
    const QString lower = asciiLower(name);
    // Table names come first: "Shift_JIS" becomes "shift_jis" and yields CP932 without asking
    // iconv.
    const auto it = table().constFind(lower);
    if (it != table().constEnd())
        return *it;
    // Otherwise iconv gets the name in upper case, for example "koi8-r" becomes "KOI8-R".
    const QByteArray upper = lower.toLatin1().toUpper();
    // An empty name, one longer than 40 characters or one iconv does not know gives a
    // value-initialized Code.
    if (upper.isEmpty() || lower.size() > 40 || !Iconv::knows(upper))
        return {};
    return plain(upper.constData());
}

QString CodeNames::defaultName(int index, DefaultTable table)
{
    static const char *const main[] = {"shift-jis", "euc-jp", "utf-8", "iso-8859-1", "gb2312",
                                       "big5", "euc-kr", "johab", "dos-874", "_autodetect_all"};
    // The older table falls back to "shift-jis" outside 1 to 9, so 0 also gives it. It spells 1
    // and 5 as "euc" and "big-5", both of which code() maps like "euc-jp" and "big5".
    if (table == DefaultTable::Older) {
        if (index < 1 || index > 9)
            return QStringLiteral("shift-jis");
        if (index == 1)
            return QStringLiteral("euc");
        if (index == 5)
            return QStringLiteral("big-5");
        return QLatin1String(main[index]);
    }
    // Other tables fall back to "utf-8" outside 0 to 9, and only the capture table spells 5 as
    // "big-5".
    if (index < 0 || index > 9)
        return QStringLiteral("utf-8");
    if (index == 5 && table == DefaultTable::Capture)
        return QStringLiteral("big-5");
    return QLatin1String(main[index]);
}

QString CodeNames::displayName(const QString &name)
{
    static const QHash<QString, QString> shown = {
        {QStringLiteral("shift-jis"), QStringLiteral("Shift-JIS")},
        {QStringLiteral("euc-jp"), QStringLiteral("EUC-JP")},
        {QStringLiteral("utf-8"), QStringLiteral("UTF-8")},
        {QStringLiteral("iso-8859-1"), QStringLiteral("欧文(iso-8859-1)")},
        {QStringLiteral("gb2312"), QStringLiteral("簡体中国語(GB2312)")},
        {QStringLiteral("big5"), QStringLiteral("繁体中国語(big-5)")},
        {QStringLiteral("euc-kr"), QStringLiteral("韓国語(euc-kr)")},
        {QStringLiteral("johab"), QStringLiteral("韓国語(johab)")},
        {QStringLiteral("dos-874"), QStringLiteral("OEM/DOS(dos-874)")},
        {QStringLiteral("_autodetect_all"), QStringLiteral("その他(_autodetect_all)")},
    };
    // Only the exact lower-case names of the default row get a label; any other name, including a
    // differently cased one such as "Shift-JIS", comes back unchanged.
    return shown.value(name, name);
}

QString CodeNames::fromDetector(const char *detectorName)
{
    static const QHash<QByteArray, QString> web = {
        {"ASCII", QStringLiteral("us-ascii")},
        {"SHIFT_JIS", QStringLiteral("shift_jis")},
        {"WINDOWS-1252", QStringLiteral("Windows-1252")},
        {"GB18030", QStringLiteral("gb2312")},
        {"UHC", QStringLiteral("euc-kr")},
        {"EUC-TW", QStringLiteral("x-euc-tw")},
        {"TIS-620", QStringLiteral("dos-874")},
        {"ISO-8859-11", QStringLiteral("dos-874")},
        {"WINDOWS-874", QStringLiteral("dos-874")},
        {"UTF-16LE", QStringLiteral("unicode")},
        {"UTF-16BE", QStringLiteral("unicodefffe")},
        {"IBM866", QStringLiteral("cp866")},
        {"MAC-CYRILLIC", QStringLiteral("x-mac-cyrillic")},
    };
    const QByteArray upper = QByteArray(detectorName).toUpper();
    // A null or empty detector name gives an empty result.
    if (upper.isEmpty())
        return {};
    // A detector name missing from the map is tried lower-cased, so "EUC-JP" becomes "euc-jp". The
    // result is returned only when isKnown accepts it; otherwise the result is empty.
    const QString name = web.value(upper, QString::fromLatin1(upper).toLower());
    return isKnown(name) ? name : QString();
}

int CodeNames::codePage(QStringView webName)
{
    static const QHash<QString, int> pages = {
        {QStringLiteral("shift_jis"), 932},  {QStringLiteral("euc-jp"), 51932},
        {QStringLiteral("iso-2022-jp"), 50220}, {QStringLiteral("utf-8"), 65001},
        {QStringLiteral("us-ascii"), 20127}, {QStringLiteral("windows-1252"), 1252},
        {QStringLiteral("iso-8859-1"), 28591}, {QStringLiteral("gb2312"), 936},
        {QStringLiteral("big5"), 950},       {QStringLiteral("euc-kr"), 51949},
        {QStringLiteral("johab"), 1361},     {QStringLiteral("dos-874"), 874},
        {QStringLiteral("x-euc-tw"), 51950}, {QStringLiteral("koi8-r"), 20866},
        {QStringLiteral("unicode"), 1200},   {QStringLiteral("unicodefffe"), 1201},
        {QStringLiteral("cp866"), 866},      {QStringLiteral("ibm855"), 855},
        {QStringLiteral("ibm852"), 852},     {QStringLiteral("x-mac-cyrillic"), 10007},
    };
    const QString lower = asciiLower(webName);
    // The number comes from the text after "windows-", so "windows-1251" gives 1251; text that is
    // not a number gives 0.
    if (lower.startsWith(QLatin1String("windows-125")))
        return lower.mid(8).toInt();
    // ISO-8859 parts count up from 28590, so "iso-8859-5" gives 28595.
    if (lower.startsWith(QLatin1String("iso-8859-")))
        return 28590 + lower.mid(9).toInt();
    // Any other name missing from the table gives 0.
    return pages.value(lower, 0);
}

bool CodeNames::isUtf8(QStringView name)
{
    const Code c = code(name);
    // Only "utf-8", "utf_8" and "utf8", in any ASCII case, pass. The auto-detect entry also names
    // UTF-8 but is excluded. No name reaching the iconv fallback can upper-case to "UTF-8",
    // because "utf-8" hits the table first.
    return c.iconv == "UTF-8" && !c.autodetect;
}

bool CodeNames::isShiftJis(QStringView name)
{
    // Checks spelling only, so "sjis" or "cp932" give false although code() serves them with CP932
    // too.
    return name.compare(QLatin1String("shift-jis"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("shift_jis"), Qt::CaseInsensitive) == 0;
}
