#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QMenu;
class StationCapture;

// The two menus at the text caret of the program the user works in: the
// fixed phrases of "定型文.txt" (OnCallTeikei) and the free text of recent
// papers and registered files (OnFreeText). A choice goes to the clipboard
// and is pasted with Ctrl+V. The phrase file lives twice: the copy the user
// edits as a paper (the working file, in a box) and the copy the menu reads
// (the reference file); the newer one wins, and the user is asked when the
// reference copy is newer.
class FixedPhrases
{
public:
    static constexpr int kRecentEntries = 9;
    static constexpr int kPasteTimer = 50;
    static constexpr int kPasteDelayMs = 100;

    explicit FixedPhrases(StationCapture &capture);

    void OnCallTeikei();
    void OnFreeText();
    // PasteFreeTextFile: the whole file of free-text entry id 1 to 10.
    void PasteFreeTextFile(int id);
    // The chosen text goes to the clipboard and Ctrl+V is typed: a moment
    // after the choice (timer kPasteTimer), when the menu has gone.
    void PastePending();

    // The folders and files of the phrases, as the settings name them.
    struct Files
    {
        QString referenceFolder;
        QString referenceFile;
        QString workingFolder;
        QString workingFile;
    };
    static Files PhraseFiles();
    // The free-text menu: (id, text, enabled); id 0 for a separator.
    struct FreeTextItem
    {
        int id = 0;
        QString text;
        bool enabled = true;
    };
    QList<FreeTextItem> FreeTextItems();
    const std::array<QString, kRecentEntries> &RecentPaths() const { return m_aFreeTextRecent; }

    // The menu is run here (tests choose in the user's place): the id chosen,
    // 0 for none.
    void SetMenuRunner(std::function<int(QMenu &menu, const QPoint &at)> runner) { m_runMenu = std::move(runner); }

    // SetClipboardText: false for an empty text (the clipboard stays).
    static bool SetClipboardText(const QString &text);

private:
    // TrackMenuAtCaret: the chosen id - 100, -1 for none.
    int TrackMenuAtCaret(QMenu &menu);
    QPoint MenuPoint();
    bool SourceIsOwn();
    void SyncFiles(const Files &files, bool &workingOlder);
    void Edit(const Files &files, bool workingOlder, bool referenceRead);
    bool AskWhichFile(int mode, const Files &files);
    void PasteLater(const QString &text);

    StationCapture &m_capture;
    std::array<QString, kRecentEntries> m_aFreeTextRecent;
    std::function<int(QMenu &, const QPoint &)> m_runMenu;
    QString m_pendingPaste;
};
