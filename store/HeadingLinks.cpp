#include "store/HeadingLinks.h"

#include <QUrl>

#include <algorithm>

namespace {

const QString kFileLine = QStringLiteral("file://");
const QString kCrLf = QStringLiteral("\r\n");

// The "file://" lines taken out of the text (their line breaks stay), by
// line number.
struct FileLine
{
    int line = 0;
    QString text;
};

QList<FileLine> setFileLinesAside(QString &text)
{
    QList<FileLine> lines;
    int line = 0;
    for (qsizetype start = 0; start <= text.size() && lines.size() < HeadingLinks::kMaxFileLines; ++line) {
        qsizetype end = text.indexOf(kCrLf, start);
        if (end < 0)
            end = text.size();
        if (QStringView(text).sliced(start, end - start).startsWith(kFileLine)) {
            lines.append({line, text.mid(start, end - start)});
            text.remove(start, end - start);
            end = start;
        }
        if (end >= text.size())
            break;
        start = end + 2;
    }
    return lines;
}

// Needs the lines in rising line order and every line break still present (the links add none):
// start moves past one CR LF per line until it reaches the recorded line.
void putFileLinesBack(QString &text, const QList<FileLine> &lines)
{
    qsizetype start = 0;
    int line = 0;
    for (const FileLine &fileLine : lines) {
        while (line < fileLine.line) {
            start = text.indexOf(kCrLf, start) + 2;
            ++line;
        }
        text.insert(start, fileLine.text);
    }
}

} // namespace

QList<HeadingLinks::Group> HeadingLinks::GroupCandidates(QList<HeadingMatcher::Hit> hits)
{
    // Ties on start are ordered by heading index, so equal starts come out in a fixed order.
    std::stable_sort(hits.begin(), hits.end(), [](const HeadingMatcher::Hit &a, const HeadingMatcher::Hit &b) {
        return a.start != b.start ? a.start < b.start : a.heading < b.heading;
    });
    QList<Group> groups;
    for (const HeadingMatcher::Hit &hit : std::as_const(hits)) {
        const int end = hit.start + hit.length;
        // In text order only the last group can hold the hit's start.
        if (!groups.isEmpty() && hit.start < groups.last().end) {
            Group &group = groups.last();
            group.end = std::max(group.end, end);
            group.candidates.append(hit);
            continue;
        }
        groups.append({hit.start, end, {hit}});
    }
    return groups;
}

QString HeadingLinks::StartTag(const QString &path)
{
    return QStringLiteral("<A HREF = \"%1\">").arg(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

QString HeadingLinks::Build(const QString &source, const QList<Paper> &papers, const Chooser &choose)
{
    QString text = source;
    const QList<FileLine> fileLines = setFileLinesAside(text);

    QStringList titles;
    for (const Paper &paper : papers)
        titles.append(paper.path.isEmpty() ? QString() : paper.title);
    const QList<Group> groups = GroupCandidates(HeadingMatcher(titles).AllHits(text));

    // From the last group to the first, so that each insertion leaves the
    // places before it as they were.
    for (auto group = groups.crbegin(); group != groups.crend(); ++group) {
        int chosen = 0;
        if (group->candidates.size() > 1) {
            chosen = choose(text.mid(group->start, group->end - group->start), *group);
            // A chooser answer outside the candidates leaves the whole group unlinked.
            if (chosen < 0 || chosen >= group->candidates.size())
                continue;
        }
        const HeadingMatcher::Hit &hit = group->candidates.at(chosen);
        // A title at the very start of the text stays unlinked.
        if (hit.start <= 0)
            continue;
        // The end tag goes in first, so hit.start still marks where the start tag belongs.
        text.insert(hit.start + hit.length, QStringLiteral("</A>"));
        text.insert(hit.start, StartTag(papers.at(hit.heading).path));
    }
    putFileLinesBack(text, fileLines);
    return text;
}
