#pragma once

#include "store/HeadingMatcher.h"

#include <QList>
#include <QString>

#include <functional>

// Links to the box's papers in the page made from a paper's text: every
// place where a paper's title occurs becomes a link to that paper; where
// several titles claim one stretch, the caller chooses among them. Lines
// that begin with "file://" keep their text and get no links.
class HeadingLinks
{
public:
    struct Paper
    {
        QString title;
        QString path;
    };

    // A stretch [start, end) of overlapping candidates (hits of the papers'
    // titles, heading = the paper's index), in text order.
    struct Group
    {
        int start = 0;
        int end = 0;
        QList<HeadingMatcher::Hit> candidates;
    };

    // The candidate of a group to link (an index into its candidates), -1
    // for none.
    using Chooser = std::function<int(const QString &groupText, const Group &group)>;

    static constexpr int kMaxFileLines = 260;

    // Hits joined into groups: one that overlaps a group joins it and
    // widens it; one that only touches it starts a group of its own.
    static QList<Group> GroupCandidates(QList<HeadingMatcher::Hit> hits);
    // text (already escaped for HTML) with its links; choose is asked only
    // for groups of more than one candidate.
    static QString Build(const QString &text, const QList<Paper> &papers, const Chooser &choose);
    // The link's start tag for a paper's path.
    static QString StartTag(const QString &path);
};
