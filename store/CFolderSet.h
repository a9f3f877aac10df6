#pragma once

#include "common/WinTypes.h"
#include "platform/InterruptedMoves.h"
#include "store/CTopic.h"

#include <QString>

#include <functional>

#include <memory>
#include <vector>

// Shell folder ids that the callers pass to CFolderSet::GetSpecialFolder.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PROGRAMS = 0x0002;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_STARTUP = 0x0007;
inline constexpr int CSIDL_SENDTO = 0x0009;
inline constexpr int CSIDL_COMMON_STARTUP = 0x0018;
inline constexpr int CSIDL_APPDATA = 0x001a;
inline constexpr int CSIDL_INTERNET_CACHE = 0x0020;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 0x002e;

// Colour index of the box palette (0..26); -1 picks one at random.
COLORREF GetPaletteColor(int index);

// The box list: every box in tab order with the current index, kept in the
// settings sections "Tray" and "Tray\%d". It also knows where the data lives.
// A base of the main frame: no virtual functions.
class CFolderSet
{
public:
    CFolderSet();
    ~CFolderSet();
    CFolderSet(const CFolderSet &) = delete;
    CFolderSet &operator=(const CFolderSet &) = delete;

    int GetCount() const { return int(m_topics.size()); }
    int GetCurSel() const { return m_nCurSel; }
    void SetCurSel(int index) { m_nCurSel = index; }
    // -100 is the current box; null for -1 or an index outside the list. A
    // record stays where it is until its box is removed.
    CTopic *GetTopic(int index) const;
    int AddTopic(const CTopic &topic);
    void RemoveTopic(int index);
    void MoveTopic(int source, int target);
    void RemoveAllTopics();
    int FindTrashTopic() const;
    int FindTopicByID(int id) const;

    // Fills an empty list from the settings; FALSE when no list was saved.
    BOOL LoadTopics();
    BOOL SaveTopics();

    // Editor colour scheme 0..25. Outside that range the name is emptied and
    // the colours are left as the caller set them.
    void GetColorScheme(QString &name, int index, COLORREF &text, COLORREF &back, COLORREF &mark) const;
    static QString GetPaletteColorName(int index);
    // The format kept for new boxes (section "Tray\Default": font, size,
    // scheme, marker colour, marks) into topic.
    static void ReadDefaultFormat(CTopic &topic);
    static QString GetReturnMarkName(int index);

    // Where new boxes are made: Option/NewTray, else "Vopa Data" in the
    // documents folder.
    // With warn, notice (when given) tells the user where the data went
    // when there is no documents folder.
    QString GetDataRoot(BOOL warn, QString *notice = nullptr) const;
    QString GetDefaultDataFolder(BOOL warn, QString *notice = nullptr) const;
    QString GetAppDataFolder() const;
    // The backup folder with a trailing separator; created when it can be.
    QString GetBackupFolder() const;
    static BOOL GetSpecialFolder(QString &out, int csidl);
    // Removes what saves that were killed left behind in the program's own
    // folders (settings, application data, backups), and the empty claims
    // of killed renames wherever they can be reached; a box loses its own
    // temporaries when it is read. The claims are settled on a thread of
    // their own, as a folder whose drive does not answer (a failing stick,
    // a silent share) holds back whoever asks it: claimsSettled, when
    // given, then runs on the application's thread with how many went.
    // The same thread then removes the temporaries the journal shows killed
    // writers left wherever they lie, and settles the moves between drives
    // that were cut off in the middle (InterruptedMoves): movesSettled,
    // when given, then runs on the application's thread with what was done.
    void RemoveStaleTemporaries(std::function<void(int)> claimsSettled = {},
                                std::function<void(const InterruptedMoves::Settled &)> movesSettled = {}) const;
    static QString GetInternetCacheFolder();
    // Creates a folder and its missing parents; TRUE when it then exists.
    static BOOL CreateFolderTree(const QString &folder);

private:
    // The documents folder followed by "/Vopa Data", or the fallback under
    // the home folder with the message shown when warn is set.
    QString DocumentsDataFolder(BOOL warn, bool rememberFallback, QString *notice) const;
    static bool ReadTopic(int section, CTopic &topic);
    static void WriteTopic(int section, const CTopic &topic);

    int m_nCurSel = -1;
    // Held by pointer so that a record keeps its address while others move.
    std::vector<std::unique_ptr<CTopic>> m_topics;
};
