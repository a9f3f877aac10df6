#pragma once

#include "common/Messages.h"
#include "common/WinTypes.h"
#include "platform/FileOps.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class CFolderSet;
class TagHost;

// The tags: small note windows on the desktop, each standing for one paper.
// The windows belong to the tag program; the main program keeps the records
// in the settings ("Tag\<Date>", one section per tag, the creation second
// being the key), keeps them right when papers move, get a new name or are
// deleted, and tells the tag program to read them again. A base of the main
// frame: no virtual functions.
class CTagSet
{
public:
    struct TAGDATA
    {
        QString Name;     // file name with extension
        QString Dir;      // folder of the paper
        int FolderID = 0; // box ID; 0 when made inside a sub-box
        int Type = 0;
        int Date = 0;     // creation second since 1970 (low 32 bits): the key
        int x = 0;        // screen position of the tag window
        int y = 0;
    };
    static constexpr int kMaxTags = 200;

    CTagSet();
    ~CTagSet();
    CTagSet(const CTagSet &) = delete;
    CTagSet &operator=(const CTagSet &) = delete;

    // The box list that box IDs are looked up in (the main frame passes
    // itself) and the frame's services. Attaching a host looks for the tag
    // program and, when it had to be started, asks it to show its tags.
    void SetTagBoxes(const CFolderSet *boxes) { m_pBoxes = boxes; }
    void AttachTagHost(TagHost *host);
    // The clock a new tag's key is taken from.
    void SetTagClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Fills an empty list from the settings (at most kMaxTags tags).
    void LoadTags();
    // Empties the list; the settings stay.
    void RemoveAllTags() { m_tags.clear(); }
    // A tag for the paper at the pointer. Always TRUE.
    BOOL AddTag(const QString &path, int boxId, int type);
    // The tags of oldPath's file name (newPath's without one) take the new
    // name and the place: the folder of box boxId, or folder with ID -1.
    void MoveTags(const QString &newPath, int boxId, const QString &oldPath = QString(),
                  const QString &folder = QString());
    // Deletes the listed tags of that file name and box.
    void DeleteTagsOf(const QString &path, int boxId);
    // Re-points the tags of the files a move really moved: only results that
    // are done count, so a copy, a refusal or a failure leaves them alone.
    // boxId is the target box, or -1 for a plain folder.
    void FollowMovedPapers(const QList<FileOps::Result> &results, int boxId);
    // The paper's label changed: the tag program is told when it has a tag.
    void NotifyTagChanged(const QString &path);
    void NotifyTagsChanged();
    void ShowTags();
    // Finds the tag program's window, starting the program when none is
    // found; TRUE when it had to be started.
    BOOL FindTagProgram();
    // Forgets the window and finds the program again; one that had to be
    // started is asked to show its tags.
    void RefindTagProgram();
    // The tag program's window was closed: it is looked for again first.
    void ForgetTagProgram() { m_hTagWnd = 0; }

    const QList<TAGDATA> &GetTags() const { return m_tags; }
    quint64 TagWindow() const { return m_hTagWnd; }

    static QString TagSection(int date);

private:
    // Posts to the tag program, looking for it first when no window is held.
    void PostToTags(UINT message, WPARAM wParam, LPARAM lParam);
    // The folder of box boxId, or folder with ID -1.
    QString TargetFolder(int boxId, const QString &folder) const;
    bool SubBoxOpen() const;

    quint64 m_hTagWnd = 0;
    QList<TAGDATA> m_tags;
    const CFolderSet *m_pBoxes = nullptr;
    TagHost *m_pHost = nullptr;
    std::function<QDateTime()> m_clock;
};
