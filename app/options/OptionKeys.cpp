/*
 * Holds the table of every options key with its section, stored name, type, default and page, and
 * reads or writes keys through it. Of indexes the table by id. Int and String read a key with its
 * row's default. Apply writes a list of values, converted by each row's type, inside one batch of
 * the settings store.
 */
#include "app/options/OptionKeys.h"

#include "common/CaptureTarget.h"
#include "common/DateFormat.h"
#include "platform/VopaSet.h"

namespace {

constexpr OptionKeys::Type kInt = OptionKeys::Type::Int;
constexpr OptionKeys::Type kText = OptionKeys::Type::String;

} // namespace

const std::array<OptionKeys::Key, OptionKeys::Count> &OptionKeys::Table()
{
    // Of uses the id as the index, so each row must stand at its id's position in the enum; a new
    // id needs its row in the same place. Stored names can differ from ids: OptionPopup and
    // SettingPopup are both stored as Popup, in sections Option and Setting, and F4Old is stored
    // as F4OLD.
    static const std::array<Key, Count> table = {{
        {StayTask, "Option", "StayTask", kInt, 1, 1},
        {SyncTask, "Option", "SyncTask", kInt, 0, 1},
        {Mailer, "Option", "Mailer", kText, 0, 1},
        {NewTray, "Option", "NewTray", kText, 0, 1},
        {Teikei, "Option", "Teikei", kText, 0, 1},
        {SelAll, "Option", "SelAll", kInt, 0, 2},
        {SaveSel, "Option", "SaveSel", kInt, 0, 2},
        {NoIme, "Option", "NoIme", kInt, 0, 2},
        {IncTitle, "Option", "IncTitle", kInt, 0, 2},
        {AutoIndent, "Option", "AutoIndent", kInt, 0, 2},
        {WideTab, "Option", "WideTab", kInt, 0, 2},
        {AutoDate, "Option", "AutoDate", kInt, 0, 2},
        {Date, "Setting", "Date", kText, 0, 2},
        {TypeS, "Option", "TypeS", kInt, 1, 2},
        {TypeH, "Option", "TypeH", kInt, 1, 2},
        {ShowHtml, "Option", "ShowHtml", kInt, 1, 2},
        {ShowTxt, "Option", "ShowTxt", kInt, 1, 2},
        {EditLink, "Option", "EditLink", kInt, 0, 2},
        {FileCnt, "Option", "FileCnt", kInt, 5, 2},
        {TitleBar, "Option", "TitleBar", kInt, 0, 3},
        {TrayRList, "Option", "TrayRList", kInt, 0, 3},
        {Tumami, "Option", "Tumami", kInt, 0, 3},
        {OptionPopup, "Option", "Popup", kInt, 0, 3},
        {MultiWnd, "Option", "MultiWnd", kInt, 0, 3},
        {CloseBtn, "Option", "CloseBtn", kInt, 0, 3},
        {MakeBox, "Option", "MakeBox", kInt, 1, 3},
        {TopMost, "Setting", "TopMost", kInt, 0, 3},
        {ShowMenu, "Setting", "ShowMenu", kInt, 1, 3},
        {KeepTag, "Option", "KeepTag", kInt, 0, 3},
        {ShowAdBar, "Setting", "ShowAdBar", kInt, 0, 3},
        {DisplayCharsetToTitleBar, "Option", "DisplayCharsetToTitleBar", kInt, 0, 3},
        {FullPath, "Option", "FullPath", kInt, 0, 3},
        {HIFDir, "Option", "HIFDir", kText, 0, 4},
        {GetApd, "Setting", "GetApd", kInt, 1, 4},
        {UseDropDlg, "Setting", "UseDropDlg", kInt, 1, 4},
        {SelectAvailData, "Setting", "SelectAvailData", kInt, 0, 4},
        {IEExtMenu, "Setting", "IEExtMenu", kInt, 1, 4},
        {SettingPopup, "Setting", "Popup", kInt, 1, 4},
        {ImgAbs, "Setting", "ImgAbs", kInt, 0, 4},
        {GetTray, "Setting", "GetTray", kInt, kDefaultCaptureBoxId, 4},
        {FixTray, "Setting", "FixTray", kInt, 0, 4},
        {TrayNum, "Setting", "TrayNum", kInt, 6, 4},
        {Rennowdate, "Option", "Rennowdate", kInt, 1, 5},
        {Update, "Option", "Update", kInt, 1, 5},
        {IMEControl, "Setting", "IMEControl", kInt, 0, 6},
        {HookKeys2, "Setting", "HookKeys2", Type::Binary, 0, 6},
        {Jokyu, "Option", "Jokyu", kInt, 1, 7},
        {System, "Option", "System", kInt, 0, 7},
        {F4Old, "Option", "F4OLD", kInt, 1, 7},
        {DefaultCharset, "Setting", "DefaultCharset", kInt, 2, 7},
        {SavedHtmlMht, "Setting", "SavedHtmlMht", kInt, 0, 7},
        {SavedText, "Setting", "SavedText", kInt, 0, 7},
        {BaseCharsetNoMessage, "Option", "BASECHARSET_NOTEQUAL_NOMESSAGE", kInt, 0, 7},
        {CharsetReloadNoMessage, "Option", "CHARSET_RELOAD_NOMESSAGE", kInt, 0, 7},
        {HtmlMhtNoMessage, "Option", "HTMLMHT_NOTEQUAL_NOMESSAGE", kInt, 0, 7},
        {TextOpenCharset, "Option", "TEXT_OPEN_CHARSET", kInt, 1, 7},
    }};
    return table;
}

QString OptionKeys::Section(Id id)
{
    return QString::fromLatin1(Of(id).section);
}

QString OptionKeys::Name(Id id)
{
    return QString::fromLatin1(Of(id).name);
}

int OptionKeys::Int(Id id)
{
    // The row's default applies when the key is absent, so TrayNum reads as 6 and StayTask as 1.
    // String rows carry 0 there, and String never uses it.
    return __GetProfileInt(Section(id), Name(id), Of(id).defaultValue);
}

QString OptionKeys::String(Id id)
{
    QString value;
    // Only Date has a default text, the standard date format. Any other absent string key reads as
    // empty.
    __GetProfileString(Section(id), Name(id), value, id == Date ? DateFormat::kDefaultFormat : QString());
    return value;
}

void OptionKeys::Apply(const QList<Write> &writes)
{
    VopaSet &settings = VopaSet::instance();
    // One batch spans every write of the loop. Each value is converted by the row's type, not by
    // what the QVariant holds, so an int key handed non-numeric text is written as 0.
    VopaSet::Batch batch(settings);
    for (const Write &write : writes) {
        switch (Of(write.id).type) {
        case Type::Int:
            settings.writeInt(Section(write.id), Name(write.id), write.value.toInt());
            break;
        case Type::String:
            settings.writeString(Section(write.id), Name(write.id), write.value.toString());
            break;
        case Type::Binary:
            settings.writeBinary(Section(write.id), Name(write.id), write.value.toByteArray());
            break;
        }
    }
}
