#include "store/codec/CompanionFolder.h"

#include "platform/AtomicFile.h"
#include "platform/KeyedLabel.h"
#include "store/codec/CTextCodeConverter.h"

#include <QFileInfo>
#include <QUrl>

namespace {

const QString kSuffix = QStringLiteral(".files");

// Whether c may stand right before a link's folder name: the start of an
// attribute's value or of a path's step, never a character of a name.
bool beginsLink(QChar c)
{
    return c.isSpace() || QStringView(u"\"'=(/\\>").contains(c);
}

// Every from that begins a link, as to.
QString replaceLinks(QString text, const QString &from, const QString &to)
{
    for (qsizetype at = text.indexOf(from); at >= 0; at = text.indexOf(from, at)) {
        if (at > 0 && !beginsLink(text[at - 1])) {
            at += from.size();
            continue;
        }
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

QString encodedName(const QString &title)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(title + kSuffix));
}

} // namespace

QString CompanionFolder::Of(const QString &path)
{
    const QFileInfo page(path);
    const QString ext = page.suffix();
    if (ext.compare(QLatin1String("html"), Qt::CaseInsensitive) != 0
        && ext.compare(QLatin1String("htm"), Qt::CaseInsensitive) != 0)
        return {};
    return path.left(path.size() - ext.size() - 1) + kSuffix;
}

QString CompanionFolder::WithLinks(QString text, const QString &oldTitle, const QString &newTitle)
{
    if (oldTitle == newTitle)
        return text;
    const QChar slash(u'/');
    const QString oldName = oldTitle + kSuffix + slash, oldEncoded = encodedName(oldTitle) + slash;
    const QString newEncoded = encodedName(newTitle) + slash;
    // A name that reads the same encoded may be either form: the new one
    // is written as a link holds it anywhere, in an attribute without
    // quotes too (" (2)" has a blank).
    if (oldName == oldEncoded)
        return replaceLinks(std::move(text), oldName, newEncoded);
    text = replaceLinks(std::move(text), oldName, newTitle + kSuffix + slash);
    return replaceLinks(std::move(text), oldEncoded, newEncoded);
}

std::optional<CompanionFolder::Led> CompanionFolder::LeadLinks(CTextCodeConverter &converter, const QByteArray &bytes,
                                                              const PaperCharset::Reading &reading,
                                                              const QString &oldTitle, const QString &newTitle)
{
    if (reading.zeros)
        return std::nullopt;
    const HeldForms held = CTextCodeConverter::FindHeldForms(reading.code, bytes, reading.text);
    Led led{WithLinks(reading.text, oldTitle, newTitle), {}};
    converter.ConvertToCharset(reading.code, led.text, led.bytes, nullptr, &held);
    if (!led.text.isEmpty() && led.bytes.isEmpty())
        return std::nullopt;
    if (reading.signature)
        led.bytes.prepend("\xef\xbb\xbf");
    return led;
}

bool CompanionFolder::LeadLinksOfPage(const QString &path, const QString &oldTitle)
{
    // The page just moved or copied here is read and written as one file:
    // a link standing in its place (then, or once it is read) is never
    // written through, and nothing else that took its name is written.
    const AtomicFile::Held read = AtomicFile::readToRewrite(path, AtomicFile::AtLink::Refuse);
    if (!read.isRead())
        return false;
    CTextCodeConverter converter(CodecOptions::mainProgram());
    QString defaultCharset;
    converter.GetDefaultCharset(defaultCharset);
    const std::optional<PaperCharset::Reading> reading =
        PaperCharset::Read(converter, path, read.bytes, defaultCharset);
    if (!reading)
        return false;
    const std::optional<Led> led =
        LeadLinks(converter, read.bytes, *reading, oldTitle, QFileInfo(path).completeBaseName());
    return led && (led->text == reading->text || KeyedLabel::RewritePaper(read, led->bytes, true));
}
