#include "store/PaperLoader.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/FileStamp.h"
#include "store/CFileSet.h"
#include "store/PaperCharset.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeNames.h"
#include "store/codec/ReadCharset.h"

#include <QFile>

namespace {

constexpr qsizetype kLongTitle = 45;
const QByteArray kUtf8Signature = QByteArrayLiteral("\xef\xbb\xbf");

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
    QByteArray bytes = file.readAll();
    // What the window shows from now on: a save tells another program's
    // change from it.
    m_files.RememberFileSeen(path, bytes, stamp);
    paper.opened = true;
    paper.isTxt = ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
    const QString titleLine = TitleLine(path, title, paper.isTxt);
    const bool makeTitle = !(paper.isTxt && title.contains(LoadString(IDS_UNTITLED)));

    QString body;
    const QString utf16 = ByteOrderMarkCharset(bytes);
    if (!utf16.isEmpty()) {
        // UTF-16 is read through its byte-order mark; its zero bytes are no
        // sign of data here.
        const QString code = ChooseCharset(path, ext, bytes, utf16, nullptr);
        m_converter.ConvertToUnicode(code, bytes, body);
        m_strLineEnd = PaperText::LineEndStyle(body);
        body = PaperText::WithCrLf(body);
        m_bOpenBom = false;
        m_heldForms = {};
    } else {
        if (!PaperText::IsTextContent(bytes))
            return paper;
        m_strLineEnd = PaperText::LineEndStyle(bytes);
        bytes = PaperText::WithCrLf(std::move(bytes));
        std::optional<QString> reading;
        const QString code = ChooseCharset(path, ext, bytes, QString(), &reading);
        // The decision read the bytes already; a forced code reads them here,
        // each byte that is no character of it a mark the save writes back.
        if (reading) {
            body = std::move(*reading);
        } else if (!m_converter.ConvertToUnicode(code, bytes, body, StrayRead::Mark)) {
            // A code no converter serves would show an empty paper that the
            // next save writes over: read it in the default code instead.
            m_files.GetDefaultCharset(m_strOpenCharset);
            if (!m_converter.ConvertToUnicode(m_strOpenCharset, bytes, body, StrayRead::Mark)) {
                m_strOpenCharset = QStringLiteral("utf-8");
                m_converter.ConvertToUnicode(m_strOpenCharset, bytes, body, StrayRead::Mark);
            }
            if (m_strForcedCharset.isEmpty())
                m_files.RememberCharset(path, m_strOpenCharset);
        }
        // Characters and escapes the code writes otherwise are written as
        // the file held them.
        m_heldForms = m_converter.FindHeldForms(m_strOpenCharset, bytes, body);
        // The signature is no character of the paper; the save writes it again.
        m_bOpenBom = CodeNames::isUtf8(code) && bytes.startsWith(kUtf8Signature);
        if (m_bOpenBom)
            body.remove(0, 1);
    }
    paper.isText = true;

    // A text paper whose first line is its own name shows that line once.
    const bool repeated = paper.isTxt && makeTitle && body.startsWith(titleLine)
        && (titleLine.size() > kLongTitle || body.size() == titleLine.size() || body[titleLine.size()] == u'\r');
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

QString PaperLoader::ChooseCharset(const QString &path, const QString &ext, const QByteArray &bytes, const QString &fixed,
                                   std::optional<QString> *reading)
{
    if (m_files.IsTextExt(ext)) {
        QString textCode;
        GetTextOpenCharset(textCode);
        if (!textCode.isEmpty() && !(m_strForcedPath == path && !m_strForcedCharset.isEmpty())) {
            m_strForcedCharset = textCode;
            m_strForcedPath = path;
        }
    }
    QString code;
    if (!fixed.isEmpty()) {
        code = fixed;
    } else if (!m_strForcedCharset.isEmpty() && m_strForcedPath == path) {
        code = m_strForcedCharset;
    } else {
        m_strForcedCharset.clear();
        m_strForcedPath.clear();
        QString text;
        code = DecideCharset(path, bytes, reading ? &text : nullptr);
        if (reading)
            *reading = std::move(text);
    }
    if (code.isEmpty())
        m_files.GetDefaultCharset(code);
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
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        bytes = file.readAll();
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
    name = DecideCharset(QString(), bytes);
    return TRUE;
}

QString PaperLoader::DecideCharset(const QString &path, const QByteArray &bytes, QString *reading) const
{
    QString fallback;
    m_files.GetDefaultCharset(fallback);
    return PaperCharset::Decide(m_converter, path, bytes, fallback, reading);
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
