#pragma once

#include <QString>

class StationCapture;

// CaptureFromBrowserLog: a capture of the browser extension ("firefox.log")
// or of the feed reader ("vopa-rss.ini") takes the page the log holds in
// place of, or besides, what the clipboard gave. The logs lie in one fixed
// folder of the user, never in a folder a command line names, and a log is
// used once: read, then removed.
class BrowserLog
{
public:
    explicit BrowserLog(StationCapture &capture) : m_capture(capture) {}

    // The folder the extension and the feed reader write their logs into.
    static QString Folder();

    void CaptureFromBrowserLog(QString &text, QString &html);

    // The feed reader's log read in the code its declaration names.
    static QString DecodeFeedLog(const QByteArray &raw, const QByteArray &cleaned);
    // The extension's page merged into a captured selection: its title or
    // its head, and its document type in front.
    static void MergeLog(QString &html, const QString &log);

private:
    StationCapture &m_capture;
};
