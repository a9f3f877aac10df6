#include "store/PaperLoader.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/FileStamp.h"
#include "platform/WholeFile.h"
#include "store/CFileSet.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/PaperCharset.h"

#include <QFile>

namespace {

constexpr qsizetype kLongTitle = 45;

} // namespace

PaperLoader::PaperLoader(CFileSet &files, CTextCodeConverter &converter) : m_files(files), m_converter(converter) {}

QString PaperLoader::TitleLine(const QString &path, const QString &title, bool isTxt) const
{
    return PaperText::TitleFromFileName(isTxt ? title : path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void PaperLoader::ForgetOpenFormat()
{
    const PaperFormat format;
    m_strLineEnd = format.lineEnd;
    m_bOpenBom = format.bom;
    m_bOwnBrackets = format.ownBrackets;
    m_bTitleInFile = format.titleInFile;
    m_heldForms = format.held;
}

LoadedPaper PaperLoader::LoadPaperText(const QString &path, const QString &title, const QString &ext)
{
    LoadedPaper paper;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return paper;
    // Taken before the bytes: a change while they are read shows later.
    const std::optional<FileStamp> stamp = FileStamp::of(file.handle());
    const WholeFile::Bytes read = WholeFile::read(file);
    if (read.tooLarge()) {
        paper.opened = true;
        paper.tooLarge = true;
        m_files.SetShownOnly(path, false);
        return paper;
    }
    if (!read.read())
        return paper;
    const QByteArray &bytes = read.bytes;
    // What the window shows from now on: a save tells another program's
    // change from it.
    m_files.RememberFileSeen(path, bytes, stamp);
    paper.opened = true;
    paper.isTxt = ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
    const QString titleLine = TitleLine(path, title, paper.isTxt);
    const bool makeTitle = !(paper.isTxt && title.contains(LoadString(IDS_UNTITLED)));

    std::optional<PaperCharset::Reading> reading =
        PaperCharset::Read(m_converter, path, bytes, DefaultCharset(), ForcedCharset(path, ext));
    m_files.SetShownOnly(path, reading && reading->zeros);
    // Data leaves the open paper's code, line ends and forms as they were.
    if (!reading)
        return paper;
    SettleCharset(path, ext, reading->code);
    QString body = std::move(reading->text);
    // The signature is no character of the paper; the save writes it again.
    m_bOpenBom = reading->signature;
    // Characters and escapes the code writes otherwise are written as the
    // file held them.
    m_heldForms = CTextCodeConverter::FindHeldForms(m_strOpenCharset, bytes, body);
    m_strLineEnd = PaperText::LineEndStyle(body);
    body = PaperText::WithCrLf(std::move(body));
    paper.isText = true;

    // A text paper whose first line is its own name shows that line once,
    // and keeps it in its file.
    const bool repeated = paper.isTxt && makeTitle && body.startsWith(titleLine)
        && (titleLine.size() > kLongTitle || body.size() == titleLine.size() || body[titleLine.size()] == u'\r');
    m_bTitleInFile = repeated;
    QString text;
    if (repeated) {
        text = std::move(body);
    } else {
        text.reserve((makeTitle ? titleLine.size() : 0) + 2 + body.size());
        if (makeTitle)
            text += titleLine;
        text += QLatin1String("\r\n");
        text += body;
    }
    // A file that holds the brackets itself shows them as they are, and
    // its "[[" "]]" too: read as marks, they would be written back as
    // brackets it never held.
    m_bOwnBrackets = paper.isTxt && PaperText::HoldsMarkers(text);
    if (paper.isTxt) {
        if (!m_bOwnBrackets)
            text = PaperText::BracketsToMarkers(std::move(text));
        paper.charCount = int(text.size());
    }
    paper.text = std::move(text);
    return paper;
}

QString PaperLoader::ForcedCharset(const QString &path, const QString &ext) const
{
    if (!m_strForcedCharset.isEmpty() && m_strForcedPath == path)
        return m_strForcedCharset;
    QString textCode;
    if (m_files.IsTextExt(ext))
        GetTextOpenCharset(textCode);
    return textCode;
}

void PaperLoader::SettleCharset(const QString &path, const QString &ext, QString code)
{
    if (m_files.IsTextExt(ext)) {
        QString textCode;
        GetTextOpenCharset(textCode);
        if (!textCode.isEmpty() && !(m_strForcedPath == path && !m_strForcedCharset.isEmpty())) {
            m_strForcedCharset = textCode;
            m_strForcedPath = path;
        }
    }
    if (m_strForcedPath != path) {
        m_strForcedCharset.clear();
        m_strForcedPath.clear();
    }
    if (code == QLatin1String("shift_jis"))
        code = QStringLiteral("shift-jis");
    m_strOpenCharset = code;
    if (!m_bForcedReload) {
        m_strForcedCharset.clear();
        m_strForcedPath.clear();
    }
    m_bForcedReload = 0;
    if (m_strForcedCharset.isEmpty())
        m_files.RememberCharset(path, code);
}

std::optional<PaperCharset::Reading> PaperLoader::ReadPaper(const QString &path, const QByteArray &bytes) const
{
    return PaperCharset::Read(m_converter, path, bytes, DefaultCharset(), ChosenCharset(path));
}

QString PaperLoader::ChosenCharset(const QString &path) const
{
    QString code;
    if (!m_files.GetRememberedCharset(path, code) && m_files.IsTextExt(path.mid(path.lastIndexOf(u'.'))))
        GetTextOpenCharset(code);
    return code;
}

QString PaperLoader::DefaultCharset() const
{
    QString code;
    m_files.GetDefaultCharset(code);
    return code;
}

void PaperLoader::GetFileCharset(const QString &path, QString &name, const QString &textIn)
{
    name.clear();
    if (textIn.isEmpty() && !QFile::exists(path))
        return;
    const QString ext = path.mid(path.lastIndexOf(QLatin1Char('.'))).toLower();
    QByteArray bytes;
    QString text = textIn;
    const bool readHere = text.isEmpty();
    if (readHere) {
        const WholeFile::Bytes read = WholeFile::read(path);
        if (!read.read())
            return;
        bytes = read.bytes;
        // The declaration is ASCII: the bytes read as Latin-1 hold it where
        // their ANSI reading would.
        text = QString::fromLatin1(bytes);
    }
    name = m_converter.ReadDeclaredCharset(text, ext == QLatin1String(".mht"));
    if (name.isEmpty() && !m_files.IsNewPaper())
        m_files.GetRememberedCharset(path, name);
    if (readHere && (name.isEmpty() || !IsSupportedCharset(name)))
        DetectCharset(bytes, name);
    if (name == QLatin1String("us-ascii"))
        m_converter.GetDefaultCharset(name);
    if (!name.isEmpty())
        m_files.RememberCharset(path, name);
}

BOOL PaperLoader::DetectCharset(const QByteArray &bytes, QString &name)
{
    name = PaperCharset::Decide(m_converter, QString(), bytes, DefaultCharset());
    return TRUE;
}

void PaperLoader::GetTextOpenCharset(QString &name) const
{
    name.clear();
    if (m_nTextOpenCharset == 0)
        m_files.GetDefaultCharset(name);
}

BOOL PaperLoader::IsSameCharsetFamily(const QString &a, const QString &b)
{
    const QString x = a.toLower(), y = b.toLower();
    if (x.contains(QLatin1String("shift")))
        return y.contains(QLatin1String("shift"));
    if (x.contains(QLatin1String("euc")))
        return y.contains(QLatin1String("euc"));
    return x == y;
}

BOOL PaperLoader::IsSupportedCharset(const QString &name)
{
    if (name.isEmpty())
        return FALSE;
    // ISO-2022-JP holds none of the family words but is a paper's code all
    // the same.
    static const QStringList names = {"shift-jis", "euc-jp", "utf-8", "iso-8859-1", "gb2312", "big-5",
                                      "euc-kr", "johab", "dos-874", "_autodetect_all", "iso-2022-jp"};
    const QString lower = name.toLower();
    return names.contains(lower) || lower.contains(QLatin1String("jis")) || lower.contains(QLatin1String("euc"))
        || lower.contains(QLatin1String("big"));
}
