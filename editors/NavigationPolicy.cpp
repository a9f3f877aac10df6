/*
 * Decides what happens to navigations a page starts and turns addresses into launches for the
 * desktop or a mail program. forPageNavigation and newWindowTarget both rest on leavesForDesktop,
 * and launchFor checks an address with webAddress or isMailAddress before it builds a Launch.
 * Whether a local path exists is asked of the caller's callback, so no browser or file system is
 * needed here.
 */
#include "editors/NavigationPolicy.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace NavigationPolicy {

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"ftp";
}

// Every "%1" and "%s" replaced by value in one pass, so that marks inside
// the value stay as they are.
QString fillMarks(const QString &word, const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word.at(i) == u'%' && i + 1 < word.size() && (word.at(i + 1) == u'1' || word.at(i + 1) == u's')) {
            out += value;
            ++i;
        } else {
            out += word.at(i);
        }
    }
    return out;
}

bool sameDocument(const QUrl &a, const QUrl &b)
{
    // Only the fragment is ignored, so a jump to an anchor of the shown page stays with the
    // browser.
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

} // namespace

bool leavesForDesktop(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return isWebScheme(scheme) || scheme == u"mailto";
}

Decision forPageNavigation(const Request &request, const std::function<bool(const QString &)> &pathExists)
{
    // Before the page completes, and for jumps inside it, the default Allow decision is returned.
    if (!request.pageComplete || sameDocument(request.url, request.current))
        return {};
    if (request.url.isLocalFile()) {
        const QString path = request.url.toLocalFile();
        // A local path that does not exist is left to the browser.
        if (!pathExists(path))
            return {};
        if (!request.userAction)
            return {Action::Refuse, {}};
        return {Action::OpenPaper, path};
    }
    if (leavesForDesktop(request.url))
        return {request.userAction ? Action::OpenOutside : Action::Refuse, request.url.toString()};
    return {};
}

QString newWindowTarget(const QString &url)
{
    QString target = url;
    const qsizetype archive = target.indexOf(u".mht!");
    // For example, "mhtml:<archive>.mht!<address>" gives "<address>". The 5 skips ".mht!", and
    // archive > 0 needs something before the mark.
    if (target.startsWith(u"mhtml:") && archive > 0)
        target = target.mid(archive + 5);
    return leavesForDesktop(QUrl(target)) ? target : QString();
}

std::optional<QUrl> webAddress(const QString &text)
{
    // Any blank or control character rejects the text before it is parsed.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; }))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url.scheme().toLower()) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isMailAddress(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=^_`{|}~][A-Za-z0-9!#$%&'*+/=^_`{|}~.-]*"
        "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    // Only the part before the first '?' must match the pattern; the headers after it are checked
    // for control characters alone.
    const qsizetype question = address.indexOf(u'?');
    const QString headers = question < 0 ? QString() : address.mid(question + 1);
    if (std::any_of(headers.begin(), headers.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        return false;
    return pattern.match(question < 0 ? address : address.left(question)).hasMatch();
}

Launch launchFor(const QString &url, const QString &mailer)
{
    const bool mail = url.startsWith(u"mailto:", Qt::CaseInsensitive);
    if (!mail) {
        const std::optional<QUrl> web = webAddress(url);
        return web ? Launch{Launch::Desktop, {}, {}, *web} : Launch{};
    }
    if (!isMailAddress(url.mid(7)))
        return {};
    if (mailer.isEmpty())
        return {Launch::Desktop, {}, {}, QUrl(url)};
    if (!mailer.contains(u'%'))
        return {Launch::Program, mailer, {url}, {}};

    // splitCommand honours quoting, so a quoted program path with blanks stays one word; marks in
    // the program word itself are not filled.
    QStringList words = QProcess::splitCommand(mailer);
    if (words.isEmpty())
        return {};
    const QString address = url.mid(7);
    const QString program = words.takeFirst();
    for (QString &word : words)
        word = fillMarks(word, address);
    return {Launch::Program, program, words, {}};
}

} // namespace NavigationPolicy
