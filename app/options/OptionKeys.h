#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <array>

// The one table of every key the options dialog writes: its section, name,
// type, the default its page reads it with and the page it belongs to. The
// ids stand in the order OK writes the keys.
class OptionKeys
{
public:
    enum Id {
        // Page 1 (basic)
        StayTask, SyncTask, Mailer, NewTray, Teikei,
        // Page 2 (editing)
        SelAll, SaveSel, NoIme, IncTitle, AutoIndent, WideTab, AutoDate, Date, TypeS, TypeH, ShowHtml, ShowTxt,
        EditLink, FileCnt,
        // Page 3 (display)
        TitleBar, TrayRList, Tumami, OptionPopup, MultiWnd, CloseBtn, MakeBox, TopMost, ShowMenu, KeepTag,
        ShowAdBar, DisplayCharsetToTitleBar, FullPath,
        // Page 4 (capture)
        HIFDir, GetApd, UseDropDlg, SelectAvailData, IEExtMenu, SettingPopup, ImgAbs, GetTray, FixTray, TrayNum,
        // Page 5 (update)
        Rennowdate, Update,
        // Page 6 (shortcut keys)
        IMEControl, HookKeys2,
        // Page 7 (advanced)
        Jokyu, System, F4Old, DefaultCharset, SavedHtmlMht, SavedText, BaseCharsetNoMessage,
        CharsetReloadNoMessage, HtmlMhtNoMessage, TextOpenCharset,
        Count
    };
    enum class Type { Int, String, Binary };

    struct Key
    {
        Id id;
        const char *section;
        const char *name;
        Type type;
        int defaultValue; // Int keys
        int page;         // 1 to 7, as the pages are numbered (not the tabs)
    };

    // One value OK writes: an int, a string or bytes by the key's type.
    struct Write
    {
        Id id;
        QVariant value;
    };

    static const std::array<Key, Count> &Table();
    static const Key &Of(Id id) { return Table()[size_t(id)]; }
    static QString Section(Id id);
    static QString Name(Id id);

    // The stored value, or the key's default.
    static int Int(Id id);
    static QString String(Id id);

    // Writes the values in their order, in one round of the settings store.
    static void Apply(const QList<Write> &writes);
};
