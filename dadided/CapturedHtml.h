#pragma once

#include <QString>

#include <functional>

// FixCapturedHtml: makes a captured page stand on its own as a file in a box
// folder. Its BASE tag becomes a comment, relative links and resource
// addresses become absolute (against the base or the page address), scripts,
// script files and two kinds of advertising go, a saved-from-url mark in
// front puts the file into the Internet zone (behind the page's prologue,
// its DOCTYPE or XML declaration), the title, the date and the address are
// appended to the body, and what could still run is taken out
// (ActiveContent), the page's own charset declarations with it. One scan
// over the page, into a growing string.
class CapturedHtml
{
public:
    struct Options
    {
        QString pageAddress;
        bool rssCapture = false; // the title is read from its tag's ">" on
        bool appendix = true;    // Setting/GetApd
        QString dateText;        // today's date as the appendix shows it
        // The title of the page fetched again, for a page whose own copy
        // has none (a capture from Firefox); empty when not fetched.
        QString fetchedTitle;
        // The code the page is written in, declared in front of its first
        // element; empty for none.
        QString charset;
        // Called once, the first time a tag is met when 100 ms have passed:
        // true while less than half the page has been read.
        std::function<void(bool firstHalf)> waitingNotice;
        // Milliseconds since the clean-up began (a clock of the caller's).
        std::function<qint64()> elapsedMs;
    };

    struct Result
    {
        QString page;
        // The page's title as it reads (references decoded), trimmed.
        QString title;
        // What the page's relative addresses resolve against: its base
        // tag's address, else the page's.
        QString base;
    };

    static Result FixCapturedHtml(const QString &html, const Options &options);

    // The captured-case text of the page's title element, undecoded: between
    // "<TITLE>" and "</TITLE>", or (feeds, or none found) from the ">" of the
    // first "<TITLE" tag. Empty when there is none.
    static QString RawTitle(const QString &html, bool rssCapture);
};
