// The options dialog on its own, with a stand-in window: the pages its
// openers ask for, OK's refusals (nothing written), the order of its
// writes, the hot-key block, the pages' rules, the reset, the date list,
// the desktop entries and the update page.

#include "app/hosts/OptionsDialogHost.h"
#include "app/options/COptionDlgEx.h"
#include "app/options/COptionDlgEx_Tab1.h"
#include "app/options/COptionDlgEx_Tab2.h"
#include "app/options/COptionDlgEx_Tab3.h"
#include "app/options/COptionDlgEx_Tab4.h"
#include "app/options/COptionDlgEx_Tab5.h"
#include "app/options/COptionDlgEx_Tab6.h"
#include "app/options/COptionDlgEx_Tab7.h"
#include "common/DateFormat.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CTrayNumDlg.h"
#include "panes/IFColorHost.h"
#include "platform/HookKeyTable.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "store/CFolderSet.h"
#include "tests/app/StandInPrograms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

using Keys = OptionKeys;

// The window as the dialog sees it: choosers that answer at once, a fixed
// clock, and a record of what OK handed over.
class FakeOptionsHost : public OptionsDialogHost, public IFColorHost
{
public:
    // Each chooser answers at once with the field a test sets beforehand, or with an empty string
    // when the test sets nothing.
    QString ChooseFolder(QWidget *, const QString &, const QString &) override { return folder; }
    QString ChooseProgram(QWidget *, const QString &) override { return program; }
    // The host is its own colour host, so the dialog's colour changes land in ApplyInterfaceColors
    // below.
    IFColorHost &Colors() override { return *this; }
    // A fixed clock, so every entry of the date list can be compared with a known text.
    QDateTime Now() const override { return now; }
    QString DataRoot() const override { return root; }
    // Each OK that gets past its checks appends one record, so an empty list proves that no OK
    // reached the window.
    void OptionsWritten(const OptionChanges &changes) override
    {
        written.append(changes);
        // OK writes before it lets the window take the options.
        stayTaskWhenWritten = __GetProfileInt("Option", "StayTask", -1);
    }
    // Kept in the order big, tray, tab, which the beginners' reset test compares as a list.
    void ApplyInterfaceColors(COLORREF big, COLORREF tray, COLORREF tab) override { colors = {big, tray, tab}; }

    // root is what the dialog must report back as the old data root.
    QString folder, program, root = QStringLiteral("/data/root");
    QDateTime now{QDate(2008, 3, 5), QTime(9, 7, 3)};
    QList<OptionChanges> written;
    // -2 means OptionsWritten was never called, and -1 means StayTask was absent from the store
    // when it was.
    int stayTaskWhenWritten = -2;
    QList<COLORREF> colors;
};

// Each test gets a fresh temporary folder, a fresh host and a scripted prompt queue, and the three
// store sections are emptied before and after the test.
class OptionsDialogTest : public ::testing::Test
{
protected:
    // Clearing first keeps values left in the shared store by an earlier run from showing in this
    // test's dialog.
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        clear();
        // No real program of the build is started by OK.
        UseProgramFolder(temp.filePath("programs"));
        // Programs looked up by path resolve into this empty temporary folder.
        QDir().mkpath(temp.filePath("programs"));
    }
    // Clears the same sections again and hands UseProgramFolder an empty path, so nothing one test
    // wrote reaches the next test through the store.
    void TearDown() override
    {
        clear();
        UseProgramFolder({});
    }
    // Only these three sections are removed; any other section of the store is left as it was.
    static void clear()
    {
        for (const char *section : {"Option", "Setting", "Tray"})
            VopaSet::instance().removeSection(QString::fromLatin1(section));
    }

    // page is the opener's index, not a page number: index 0 opens page 1 and index 3 opens page
    // 4. The desktop entry folders are redirected into the temporary folder before any test
    // touches them.
    std::unique_ptr<COptionDlgEx> open(int page = 0)
    {
        auto dialog = std::make_unique<COptionDlgEx>(host, page);
        dialog->Basic()->SetFolders(folders());
        return dialog;
    }
    // The order is startup, common startup, then the open-with folder. None of them exists until
    // an entry is written, which the refusal test relies on.
    COptionDlgEx_Tab1::EntryFolders folders() const
    {
        return {temp.filePath("autostart"), temp.filePath("common-autostart"), temp.filePath("applications")};
    }
    // Each pair becomes a box whose path is /boxes/ followed by its name, and the boxes are saved
    // so a dialog opened afterwards lists them. With A and B, the target list reads none, A
    // (1001), B (1002).
    static void addBoxes(const QList<std::pair<QString, int>> &boxes)
    {
        CFolderSet set;
        for (const auto &[name, id] : boxes) {
            CTopic topic;
            topic.SetName(name);
            topic.SetPath(QStringLiteral("/boxes/") + name);
            topic.SetID(id);
            set.AddTopic(topic);
        }
        set.SaveTopics();
    }
    // Finds a control on a page. A missing control is recorded as a non-fatal failure naming the
    // page and the id.
    template <class T>
    static T *control(COptionDlgEx &dialog, int page, int id)
    {
        T *widget = dialog.Page(page)->Control<T>(id);
        EXPECT_NE(widget, nullptr) << "page " << page << " control " << id;
        return widget;
    }
    // Returns the value of the first planned write for id. An invalid QVariant means the dialog
    // leaves that key alone, which several tests check with isValid.
    static QVariant writeOf(const COptionDlgEx &dialog, Keys::Id id)
    {
        for (const Keys::Write &write : dialog.Writes()) {
            if (write.id == id)
                return write.value;
        }
        return {};
    }

    QTemporaryDir temp;
    FakeOptionsHost host;
    Prompt::Script modal;
};

// One hot-key entry of 16 bytes: the key code little-endian in bytes 0 to 3, the modifier in bytes
// 4 to 7, and 8 zero bytes. For example 'K' with modifier 0 gives 4B followed by 15 zero bytes.
QByteArray entryBytes(qint32 vk, qint32 modifier)
{
    QByteArray bytes(16, '\0');
    qToLittleEndian<qint32>(vk, bytes.data());
    qToLittleEndian<qint32>(modifier, bytes.data() + 4);
    return bytes;
}

} // namespace

// Pages are numbered from 1 while tab positions start at 0, and the shortcut page (6) sits at tab
// 4, ahead of the update page (5) at tab 5.
TEST_F(OptionsDialogTest, OpensOnThePageItsOpenerAsksAndIsFoundByItsTitle)
{
    const struct
    {
        int index;
        int page;
    } openers[] = {{0, 1}, {1, 2}, {3, 4}};
    for (const auto &opener : openers) {
        auto dialog = open(opener.index);
        EXPECT_EQ(dialog->Tabs()->currentWidget(), dialog->Page(opener.page)) << opener.index;
    }
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("動作設定"));
    // Tab 4 shows the shortcut page, tab 5 the update page.
    EXPECT_EQ(dialog->Tabs()->widget(4), dialog->Page(6));
    EXPECT_EQ(dialog->Tabs()->widget(5), dialog->Page(5));
    EXPECT_EQ(dialog->Tabs()->tabText(4), QStringLiteral("ショートカット"));
    // A second start of the program sees it open.
    EXPECT_NE(FindWindow(QString(), LoadString(IDS_OPTIONS_TITLE)), 0u);
    // Once the dialog is destroyed, the lookup by title finds nothing, so the title lookup tracks
    // the dialog's lifetime.
    dialog.reset();
    EXPECT_EQ(FindWindow(QString(), LoadString(IDS_OPTIONS_TITLE)), 0u);
}

TEST_F(OptionsDialogTest, ASingleCharacterPathIsRefusedBeforeAnythingIsWritten)
{
    const struct
    {
        int edit;
        int message;
    } fields[] = {
        {COptionDlgEx_Tab1::IDC_MAILER, IDS_MAILER_PATH_WRONG},
        {COptionDlgEx_Tab1::IDC_NEWTRAY, IDS_NEW_BOX_FOLDER_WRONG},
        {COptionDlgEx_Tab1::IDC_TEIKEI, IDS_FIXED_PHRASE_FOLDER_WRONG},
    };
    // "x" and " " are both one character long, so a blank space is refused just like a letter.
    for (const auto &field : fields) {
        for (const char *value : {"x", " "}) {
            auto dialog = open();
            // A change on a later page, and the desktop entry of this one.
            control<QCheckBox>(*dialog, 3, COptionDlgEx_Tab3::IDC_TOPMOST)->setChecked(true);
            control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_STARTUP)->setChecked(true);
            control<QLineEdit>(*dialog, 1, field.edit)->setText(QString::fromLatin1(value));
            // Cleared on each pass so the messages of one OK are compared alone.
            modal.texts.clear();
            dialog->accept();
            EXPECT_EQ(modal.texts, QStringList{LoadString(field.message)}) << field.edit << value;
            // Rejected means OK refused and the dialog stayed open. The checks after it prove that
            // no store key of any page, no entry folder and no host record was written.
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            EXPECT_FALSE(VopaSet::instance().value("Setting", "TopMost").has_value());
            EXPECT_FALSE(VopaSet::instance().value("Option", "StayTask").has_value());
            EXPECT_FALSE(QDir(folders().startup).exists());
            EXPECT_TRUE(host.written.isEmpty());
        }
    }
    // Empty and longer values pass, and OK writes before the window takes them.
    auto dialog = open();
    // Two characters are enough to pass the check.
    control<QLineEdit>(*dialog, 1, COptionDlgEx_Tab1::IDC_MAILER)->setText(QStringLiteral("ab"));
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(host.written.size(), 1);
    // StayTask already read 1 when the host was told, though the store held no StayTask key when
    // the dialog opened.
    EXPECT_EQ(host.stayTaskWhenWritten, 1);
    // The host's data root is reported back unchanged as the old root.
    EXPECT_EQ(host.written[0].oldDataRoot, host.root);
}

TEST_F(OptionsDialogTest, OkWritesEveryKeyOnceInTheTablesOrder)
{
    // Each table row's id equals its position, which is what makes the list of written ids
    // comparable with 0 to Count-1.
    for (int i = 0; i < Keys::Count; ++i)
        ASSERT_EQ(Keys::Table()[size_t(i)].id, i);
    addBoxes({{"A", 1001}, {"B", 1002}});
    auto dialog = open();
    // Entry 2 is box B, so GetTray is written as 1002 and FixTray as 1.
    control<QComboBox>(*dialog, 4, COptionDlgEx_Tab4::IDC_TARGET)->setCurrentIndex(2);
    QList<int> ids;
    for (const Keys::Write &write : dialog->Writes())
        ids << write.id;
    QList<int> every;
    for (int i = 0; i < Keys::Count; ++i)
        every << i;
    EXPECT_EQ(ids, every);
    EXPECT_EQ(writeOf(*dialog, Keys::GetTray).toInt(), 1002);
    EXPECT_EQ(writeOf(*dialog, Keys::FixTray).toInt(), 1);

    // The first entry fixes no box: no box id is written.
    control<QComboBox>(*dialog, 4, COptionDlgEx_Tab4::IDC_TARGET)->setCurrentIndex(0);
    EXPECT_FALSE(writeOf(*dialog, Keys::GetTray).isValid());
    EXPECT_EQ(writeOf(*dialog, Keys::FixTray).toInt(), 0);
    // No date entry selected: Setting/Date is left alone.
    control<QComboBox>(*dialog, 2, COptionDlgEx_Tab2::IDC_DATELIST)->setCurrentIndex(-1);
    EXPECT_FALSE(writeOf(*dialog, Keys::Date).isValid());

    // After OK, FixTray is stored as 0 and Update as 0, while Setting/Date stays absent.
    dialog->accept();
    EXPECT_EQ(__GetProfileInt("Setting", "FixTray", -1), 0);
    EXPECT_EQ(__GetProfileInt("Option", "Update", -1), 0);
    EXPECT_FALSE(VopaSet::instance().value("Setting", "Date").has_value());
}

TEST_F(OptionsDialogTest, TheHotKeyBlockIsSixLittleEndianEntries)
{
    auto dialog = open();
    // Entry n of the shortcut page has one key list and one modifier list; these look them up by
    // the entry's index.
    const auto key = [&](int entry) { return control<QComboBox>(*dialog, 6, COptionDlgEx_Tab6::kKeyLists[entry]); };
    const auto modifier = [&](int entry) {
        return control<QComboBox>(*dialog, 6, COptionDlgEx_Tab6::kModifierLists[entry]);
    };
    // The built-in keys show when nothing is stored.
    EXPECT_EQ(key(0)->currentText(), QStringLiteral("K"));
    EXPECT_EQ(modifier(1)->currentText(), QStringLiteral("Alt"));
    // The "none" key is written as -1, and entry 1 keeps its modifier 2, which is what shows as
    // Alt.
    key(1)->setCurrentIndex(0);               // なし
    key(2)->setCurrentText(QStringLiteral("F12"));
    // The stored modifier equals the list index: index 1 writes 1, and no selection (-1) writes
    // -1.
    modifier(2)->setCurrentIndex(1);          // Ctrl+Alt
    key(3)->setCurrentText(QStringLiteral("0"));
    modifier(3)->setCurrentIndex(-1);         // no modifier chosen
    // Entries 4 and 5 keep the built-in 'T' with modifier 0 and '2' with modifier 2.
    const QByteArray expected = entryBytes('K', 0) + entryBytes(-1, 2) + entryBytes(0x7B, 1) + entryBytes('0', -1)
        + entryBytes('T', 0) + entryBytes('2', 2);
    // Compared as spaced hex so that a failure prints the differing bytes.
    EXPECT_EQ(writeOf(*dialog, Keys::HookKeys2).toByteArray().toHex(' '), expected.toHex(' '));

    // The station reads what was written from the same store.
    dialog->accept();
    // The table read back after OK holds what the lists showed, including both -1 values.
    const HookKeyTable::Table table = HookKeyTable::LoadHookKeys();
    EXPECT_EQ(table[1].vk, -1);
    EXPECT_EQ(table[2].vk, 0x7B);
    EXPECT_EQ(table[2].modifier, 1);
    EXPECT_EQ(table[3].modifier, -1);

    // An older value of five entries keeps them and gets Alt+2 for the sixth.
    VopaSet::instance().writeBinary("Setting", "HookKeys2", expected.left(80));
    auto again = open();
    EXPECT_EQ(again->Page(6)->Control<QComboBox>(COptionDlgEx_Tab6::kKeyLists[2])->currentText(), "F12");
    EXPECT_EQ(again->Page(6)->Control<QComboBox>(COptionDlgEx_Tab6::kKeyLists[5])->currentText(), "2");
    EXPECT_EQ(again->Page(6)->Control<QComboBox>(COptionDlgEx_Tab6::kModifierLists[5])->currentText(), "Alt");
}

// The keys that turn the pages, pressed on each combo box of the shortcut
// page: the page turns, and no hot key changes, shown or written.
TEST_F(OptionsDialogTest, ThePageKeysOnTheShortcutPageTurnItAndChangeNoHotKey)
{
    auto dialog = open(4);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Each hot-key entry has a key list and a modifier list, hence twice the entry count.
    const QList<QComboBox *> combos = dialog->Page(6)->findChildren<QComboBox *>();
    ASSERT_EQ(combos.size(), 2 * HookKeyTable::kEntries);
    QStringList shown;
    for (QComboBox *combo : combos)
        shown.append(combo->currentText());
    const QByteArray written = writeOf(*dialog, Keys::HookKeys2).toByteArray();
    // Ctrl+PageDown and Ctrl+Tab move from tab 4 to tab 5, and the other two move to tab 3. Qt
    // delivers Shift+Tab as Key_Backtab, which is why that row names Backtab with Shift held.
    const struct
    {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } keys[] = {
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, 5},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 5},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, 3},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
    };
    for (const auto &key : keys) {
        for (QComboBox *combo : combos) {
            // Each press starts again from the shortcut page with the combo box focused, so the
            // combo box sees the key before the tabs do.
            dialog->Tabs()->setCurrentIndex(4);
            combo->setFocus();
            QTest::keyClick(combo, key.key, key.modifiers);
            EXPECT_EQ(dialog->Tabs()->currentIndex(), key.page) << key.what << " on " << combo->objectName().toStdString();
        }
    }
    QStringList after;
    for (QComboBox *combo : combos)
        after.append(combo->currentText());
    // Neither the shown texts nor the planned block changed, so none of the page keys was taken as
    // a hot key.
    EXPECT_EQ(after, shown);
    EXPECT_EQ(writeOf(*dialog, Keys::HookKeys2).toByteArray().toHex(' '), written.toHex(' '));
}

TEST_F(OptionsDialogTest, HotKeysWrittenInIniUseAreReadBackFromTheIniFile)
{
    // The current store file is remembered so it can be put back at the end.
    const QString userStore = VopaSet::instance().filePath();
    VopaSet::useFile(temp.filePath("vopa.ini"), true);
    {
        // The block closes the dialog before the store is switched back.
        auto dialog = open();
        dialog->Page(6)->Control<QComboBox>(COptionDlgEx_Tab6::kKeyLists[0])->setCurrentText(QStringLiteral("Q"));
        dialog->accept();
    }
    // Setting key 0 to 'Q' through the dialog, with the ini store in use, must be readable by the
    // loader.
    EXPECT_TRUE(IsINIUse());
    EXPECT_EQ(HookKeyTable::LoadHookKeys()[0].vk, 'Q');
    auto again = open();
    EXPECT_EQ(again->Page(6)->Control<QComboBox>(COptionDlgEx_Tab6::kKeyLists[0])->currentText(), "Q");
    EXPECT_TRUE(QFile(temp.filePath("vopa.ini")).exists());
    VopaSet::useFile(userStore);
    // Back on the user store, the key is absent, so the write went to the ini file only.
    EXPECT_FALSE(VopaSet::instance().value("Setting", "HookKeys2").has_value());
}

TEST_F(OptionsDialogTest, BasicAndEditingPageRules)
{
    auto dialog = open();
    // Leaving the tray leaves the instant start too; the instant start alone
    // is written as it is.
    auto *stay = control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_STAYTASK);
    auto *sync = control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_SYNCTASK);
    sync->setChecked(true);
    // StayTask starts checked, so this click turns it off, and the instant start goes off with it.
    stay->click();
    EXPECT_FALSE(sync->isChecked());
    // Checking the instant start again leaves StayTask off, and both are written just as shown.
    sync->click();
    EXPECT_EQ(writeOf(*dialog, Keys::StayTask).toInt(), 0);
    EXPECT_EQ(writeOf(*dialog, Keys::SyncTask).toInt(), 1);

    auto *history = control<QCheckBox>(*dialog, 2, COptionDlgEx_Tab2::IDC_TYPEH);
    auto *paste = control<QCheckBox>(*dialog, 2, COptionDlgEx_Tab2::IDC_TYPES);
    auto *text = control<QCheckBox>(*dialog, 2, COptionDlgEx_Tab2::IDC_SHOWTXT);
    auto *html = control<QCheckBox>(*dialog, 2, COptionDlgEx_Tab2::IDC_SHOWHTML);
    auto *count = control<QSpinBox>(*dialog, 2, COptionDlgEx_Tab2::IDC_FILECNT);
    auto *ketugou = control<QPushButton>(*dialog, 2, COptionDlgEx_Tab2::IDC_KETUGOU);
    // Paste candidates on: the count is fixed at 5.
    EXPECT_TRUE(paste->isChecked());
    EXPECT_FALSE(count->isEnabled());
    EXPECT_TRUE(ketugou->isEnabled());
    // Turning paste candidates off frees the count and disables the joining button.
    paste->click();
    EXPECT_TRUE(count->isEnabled());
    EXPECT_FALSE(ketugou->isEnabled());
    count->setValue(8);
    // Turning paste candidates back on forces the count back from 8 to 5.
    paste->click();
    EXPECT_EQ(count->value(), 5);
    // Both kinds off: no history; history on again: both kinds back.
    text->click();
    html->click();
    // With both kinds off, the history box unchecks itself and the kind boxes are disabled until
    // history is turned on again.
    EXPECT_FALSE(history->isChecked());
    EXPECT_FALSE(text->isEnabled());
    history->click();
    EXPECT_TRUE(text->isChecked());
    EXPECT_TRUE(html->isChecked());
    EXPECT_TRUE(html->isEnabled());

    // A count outside 5..9 is written within it.
    for (const auto &[stored, written] : {std::pair{12, 9}, std::pair{3, 5}}) {
        __WriteProfileInt("Option", "FileCnt", stored);
        __WriteProfileInt("Option", "TypeS", 0);
        auto counted = open();
        EXPECT_EQ(writeOf(*counted, Keys::FileCnt).toInt(), written) << stored;
    }
}

TEST_F(OptionsDialogTest, DisplayCaptureAndAdvancedPageRules)
{
    addBoxes({{"A", 1001}, {"B", 1002}});
    __WriteProfileInt("Setting", "ImgAbs", 1);     // the retired absolute storage
    __WriteProfileInt("Setting", "FixTray", 1);
    __WriteProfileInt("Setting", "GetTray", 4242); // no such box
    __WriteProfileInt("Setting", "IEExtMenu", 0);
    __WriteProfileInt("Setting", "DefaultCharset", 8);
    __WriteProfileInt("Option", "Jokyu", 0);
    __WriteProfileInt("Option", "TEXT_OPEN_CHARSET", 5);
    // Every value stored above is either out of range or no longer offered, so each check below
    // shows how the dialog reads it.
    auto dialog = open();

    auto *titleBar = control<QCheckBox>(*dialog, 3, COptionDlgEx_Tab3::IDC_TITLEBAR);
    auto *fullPath = control<QRadioButton>(*dialog, 3, COptionDlgEx_Tab3::IDC_FULLPATH);
    // The full-path choice is only offered while the title bar option is on.
    EXPECT_FALSE(fullPath->isEnabled());
    titleBar->click();
    EXPECT_TRUE(fullPath->isEnabled());
    fullPath->click();
    EXPECT_EQ(writeOf(*dialog, Keys::FullPath).toInt(), 1);

    // The retired ImgAbs value 1 shows as entry 0 and is written as 0; entry 1 is written as 2.
    EXPECT_EQ(control<QComboBox>(*dialog, 4, COptionDlgEx_Tab4::IDC_IMAGES)->currentIndex(), 0);
    EXPECT_EQ(writeOf(*dialog, Keys::ImgAbs).toInt(), 0);
    // The unknown box 4242 falls back to the first listed box, A.
    EXPECT_EQ(writeOf(*dialog, Keys::GetTray).toInt(), 1001);
    // The stored IEExtMenu of 0 is read as the context menu having been off.
    EXPECT_FALSE(dialog->Capture()->ContextMenuWasOn());
    auto *drop = control<QCheckBox>(*dialog, 4, COptionDlgEx_Tab4::IDC_USEDROPDLG);
    auto *choose = control<QCheckBox>(*dialog, 4, COptionDlgEx_Tab4::IDC_SELECTAVAILDATA);
    // Clicking the drop dialog box disables the choice of data.
    drop->click();
    EXPECT_FALSE(choose->isEnabled());
    control<QComboBox>(*dialog, 4, COptionDlgEx_Tab4::IDC_IMAGES)->setCurrentIndex(1);
    EXPECT_EQ(writeOf(*dialog, Keys::ImgAbs).toInt(), 2);

    // The stored DefaultCharset 8 shows as Shift-JIS and is written back as 0, and
    // TEXT_OPEN_CHARSET 5 is written as 1.
    EXPECT_EQ(control<QComboBox>(*dialog, 7, COptionDlgEx_Tab7::IDC_CHARSET)->currentText(), "Shift-JIS");
    EXPECT_EQ(writeOf(*dialog, Keys::DefaultCharset).toInt(), 0);
    EXPECT_EQ(writeOf(*dialog, Keys::Jokyu).toInt(), 1);
    EXPECT_TRUE(control<QCheckBox>(*dialog, 7, COptionDlgEx_Tab7::IDC_SYSTEM)->isEnabled());
    EXPECT_EQ(writeOf(*dialog, Keys::TextOpenCharset).toInt(), 1);
    auto *baseCharset = control<QCheckBox>(*dialog, 7, COptionDlgEx_Tab7::IDC_BASECHARSET_NOMESSAGE);
    baseCharset->setChecked(true);
    EXPECT_EQ(writeOf(*dialog, Keys::HtmlMhtNoMessage).toInt(), 1);
    control<QComboBox>(*dialog, 7, COptionDlgEx_Tab7::IDC_TEXTOPEN)->setCurrentIndex(1);
    // Entry 1 of the text-open list writes 0.
    EXPECT_EQ(writeOf(*dialog, Keys::TextOpenCharset).toInt(), 0);
    const struct
    {
        int entry;
        int code;
    } charsets[] = {{0, 2}, {1, 0}, {2, 1}, {3, 3}, {7, 7}, {-1, 2}};
    for (const auto &c : charsets)
        EXPECT_EQ(COptionDlgEx_Tab7::CharsetOfEntry(c.entry), c.code) << c.entry;
    // The reverse mapping sends code 9 to entry 1, the same entry as code 0, and code 12 to no
    // entry (-1).
    for (const auto &[code, entry] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}, std::pair{9, 1},
                                      std::pair{12, -1}})
        EXPECT_EQ(COptionDlgEx_Tab7::EntryOfCharset(code), entry) << code;
}

TEST_F(OptionsDialogTest, TheDropListCountComesFromItsOwnDialog)
{
    __WriteProfileInt("Setting", "TrayNum", 4);
    auto dialog = open(3);
    auto *count = control<QLineEdit>(*dialog, 4, COptionDlgEx_Tab4::IDC_TRAYNUM);
    EXPECT_EQ(count->text(), "4");
    int offered = 0;
    // Only the next dialog is answered by this handler: it records the count offered, sets 9 and
    // accepts.
    modal.NextDialog([&](QDialog &shown) {
        auto &trayNum = dynamic_cast<CTrayNumDlg &>(shown);
        offered = trayNum.m_nTrayNum;
        trayNum.m_nTrayNum = 9;
        return int(QDialog::Accepted);
    });
    control<QPushButton>(*dialog, 4, COptionDlgEx_Tab4::IDC_CHANGE_TRAYNUM)->click();
    EXPECT_EQ(offered, 4);
    // The count typed back into the line edit is what OK would write as TrayNum.
    EXPECT_EQ(count->text(), "9");
    // Cancelled, it changes nothing.
    control<QPushButton>(*dialog, 4, COptionDlgEx_Tab4::IDC_CHANGE_TRAYNUM)->click();
    EXPECT_EQ(count->text(), "9");
    EXPECT_EQ(modal.dialogs, (QStringList{"CTrayNumDlg", "CTrayNumDlg"}));
    EXPECT_EQ(writeOf(*dialog, Keys::TrayNum).toInt(), 9);
}

TEST_F(OptionsDialogTest, TheBeginnersResetWritesOnlyTheColoursAtOnce)
{
    __WriteProfileInt("Setting", "Color-Tray", 0x123456);
    __WriteProfileInt("Option", "TitleBar", 1);
    __WriteProfileInt("Setting", "TrayNum", 11);
    auto dialog = open();
    // Set on so the reset is seen turning it off.
    control<QCheckBox>(*dialog, 6, COptionDlgEx_Tab6::IDC_IMECONTROL)->setChecked(true);
    // The reset writes the three colours to the store at once and hands them to the host. Every
    // other option changes only in the dialog: title bar off, drop list count 6, Jokyu 0, default
    // hot keys, IME control off, startup entry on.
    dialog->OnBeginnerSettings();
    EXPECT_EQ(__GetProfileInt("Setting", "Color-Tray", 0), 0xA56E3A);
    EXPECT_EQ(__GetProfileInt("Setting", "Color-Big", 0), 0x800000);
    EXPECT_EQ(__GetProfileInt("Setting", "Color-Tab", 0), 0xF76F00);
    EXPECT_EQ(host.colors, (QList<COLORREF>{0x800000, 0xA56E3A, 0xF76F00}));
    EXPECT_FALSE(control<QCheckBox>(*dialog, 3, COptionDlgEx_Tab3::IDC_TITLEBAR)->isChecked());
    EXPECT_EQ(writeOf(*dialog, Keys::TrayNum).toInt(), 6);
    EXPECT_EQ(writeOf(*dialog, Keys::Jokyu).toInt(), 0);
    EXPECT_EQ(writeOf(*dialog, Keys::HookKeys2).toByteArray(), HookKeyTable::Encode(HookKeyTable::Defaults()));
    EXPECT_EQ(writeOf(*dialog, Keys::IMEControl).toInt(), 0);
    EXPECT_TRUE(control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_STARTUP)->isChecked());
    // Cancel undoes nothing of the colours and writes nothing else.
    dialog->reject();
    // After Cancel, TitleBar and TrayNum still hold their old stored values, while the new tray
    // colour stays.
    EXPECT_EQ(__GetProfileInt("Option", "TitleBar", 0), 1);
    EXPECT_EQ(__GetProfileInt("Setting", "TrayNum", 0), 11);
    EXPECT_EQ(__GetProfileInt("Setting", "Color-Tray", 0), 0xA56E3A);
}

TEST_F(OptionsDialogTest, TheDateListShowsNowInEveryFormat)
{
    __WriteProfileString("Setting", "Date", QStringLiteral("%B %d, %Y")); // an older version's
    auto dialog = open(1);
    auto *dates = control<QComboBox>(*dialog, 2, COptionDlgEx_Tab2::IDC_DATELIST);
    // One entry per listed format, each formatted with the host's fixed clock.
    ASSERT_EQ(dates->count(), DateFormat::ListedFormats().size());
    for (int i = 0; i < dates->count(); ++i)
        EXPECT_EQ(dates->itemText(i), DateFormat::FormatDateString(DateFormat::ListedFormats()[i], host.now));
    // The stored older format is not in the list, so the default entry is selected, and OK
    // replaces the stored format with the default one.
    EXPECT_EQ(dates->currentText(), QStringLiteral("2008年3月5日（水）"));
    dialog->accept();
    EXPECT_EQ(VopaSet::instance().getString("Setting", "Date"), DateFormat::kDefaultFormat);

    auto chosen = open(1);
    // Entry 4 is the two-digit year/month/day format, and reopening the dialog selects it again
    // from the store.
    control<QComboBox>(*chosen, 2, COptionDlgEx_Tab2::IDC_DATELIST)->setCurrentIndex(4);
    chosen->accept();
    EXPECT_EQ(VopaSet::instance().getString("Setting", "Date"), QStringLiteral("%y/%m/%d"));
    EXPECT_EQ(open(1)->Page(2)->Control<QComboBox>(COptionDlgEx_Tab2::IDC_DATELIST)->currentText(), "08/03/05");
}

TEST_F(OptionsDialogTest, TheStartUpAndOpenWithEntries)
{
    const COptionDlgEx_Tab1::EntryFolders places = folders();
    // Entry file names come from the string table, inside the redirected folders.
    const QString startup = places.startup + "/" + LoadString(IDS_STARTUP_ENTRY);
    const QString common = places.commonStartup + "/" + LoadString(IDS_STARTUP_ENTRY);
    const QString sendTo = places.sendTo + "/" + LoadString(IDS_SENDTO_ENTRY);
    {
        auto dialog = open();
        EXPECT_FALSE(control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_STARTUP)->isChecked());
        control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_STARTUP)->setChecked(true);
        control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_SENDTO)->setChecked(true);
        dialog->accept();
    }
    const QString entry = QString::fromUtf8(TestFiles::readFile(startup));
    // The Exec line quotes the resident program's path and its /startup argument separately.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"") + ProgramPath(VopaNames::kDadidedProgram) + "\" \"/startup\"\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("Name=Vopa 常駐\n")));
    // The open-with entry passes the chosen file as %f.
    EXPECT_TRUE(QString::fromUtf8(TestFiles::readFile(sendTo)).contains(" %f\n"));

    // One in the common folder alone keeps the box on and is not made again.
    QFile::remove(startup);
    QDir().mkpath(places.commonStartup);
    // A bare header in the common folder is enough to show the box checked, and OK then writes no
    // user entry.
    TestFiles::writeFile(common, "[Desktop Entry]\n");
    {
        auto dialog = open();
        EXPECT_TRUE(control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_STARTUP)->isChecked());
        dialog->accept();
        EXPECT_FALSE(QFile::exists(startup));
    }
    // Unchecking removes it from both folders.
    TestFiles::writeFile(startup, "[Desktop Entry]\n");
    {
        auto dialog = open();
        control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_STARTUP)->setChecked(false);
        control<QCheckBox>(*dialog, 1, COptionDlgEx_Tab1::IDC_SENDTO)->setChecked(false);
        dialog->accept();
    }
    // Unchecking removes the entry from both startup folders and from the open-with folder.
    EXPECT_FALSE(QFile::exists(startup));
    EXPECT_FALSE(QFile::exists(common));
    EXPECT_FALSE(QFile::exists(sendTo));
}

TEST_F(OptionsDialogTest, TheUpdateFilesAndTheNextCheck)
{
    const struct
    {
        const char *info;
        const char *newest;
    } infos[] = {
        {"[Vopadesk2]\r\nVersion=4.00\r\n[Vopadesk]\r\nVersion=3.01\r\nCRC=x\r\n", "3.01"},
        {"Version=2.50\nCRC=x\n", "2.50"},
        {"[Vopadesk]\r\nVersion=3.01", "3.01"}, // a last line without its line end
        {"[Vopadesk]\r\nCRC=x\r\n", ""},
    };
    // Only the program's own section gives the version, a file with no section still gives its
    // Version line, and a section without Version gives an empty text.
    for (const auto &info : infos)
        EXPECT_EQ(COptionDlgEx_Tab5::NewestVersion(QString::fromLatin1(info.info)), QString::fromLatin1(info.newest))
            << info.info;
    // The next check falls two days after the previous one, across month and year ends. Text that
    // is not a date gives the dashed placeholder.
    EXPECT_EQ(COptionDlgEx_Tab5::NextCheckDate("2008/12/30"), "2009/01/01");
    EXPECT_EQ(COptionDlgEx_Tab5::NextCheckDate("2008/02/28"), "2008/03/01");
    EXPECT_EQ(COptionDlgEx_Tab5::NextCheckDate("-----"), "----------------");

    const QString folder = temp.filePath("Rennowdate");
    QDir().mkpath(folder);
    // Without update.txt the previous check is the dashed placeholder.
    EXPECT_EQ(COptionDlgEx_Tab5::ReadUpdateFiles(folder).previous, "----------------");
    // The update tool writes "update.txt"; its day is the day it was written.
    const QString record = folder + "/update.txt";
    TestFiles::writeFile(record, "20081230");
    const QDateTime written(QDate(2008, 12, 30), QTime(23, 50));
    // The file's modification time is set explicitly, because the previous date is taken from it
    // and not from the file's text.
    struct utimbuf times{written.toSecsSinceEpoch(), written.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(QFile::encodeName(record).constData(), &times), 0);
    TestFiles::writeFile(folder + "/OnlineUpdateInfo.txt", "[Vopadesk]\nVersion=3.01\n");
    const COptionDlgEx_Tab5::UpdateFiles files = COptionDlgEx_Tab5::ReadUpdateFiles(folder);
    EXPECT_EQ(files.newest, "3.01");
    EXPECT_EQ(files.previous, "2008/12/30");
    EXPECT_EQ(files.next, "2009/01/01");
    // The four lines are joined with a blank line between each.
    EXPECT_EQ(COptionDlgEx_Tab5::VersionText(files),
              QStringLiteral("現在のバージョン ： 2.97\r\n\r\n最新のバージョン ： 3.01\r\n\r\n前回の確認 ： "
                             "2008/12/30\r\n\r\n次回の確認 ： 2009/01/01"));
    // An empty update.txt yields the dashed placeholder for the next check, even though the file
    // exists.
    TestFiles::writeFile(record, "");
    EXPECT_EQ(COptionDlgEx_Tab5::ReadUpdateFiles(folder).next, "----------------");
}

TEST_F(OptionsDialogTest, CheckingNowStartsTheUpdateToolUnlessItRuns)
{
    // A recorder stands at the update tool's path in the temporary program folder and leaves its
    // arguments in a file named after it with ".args".
    const QString rennow = makeRecorder(ProgramPath(VopaNames::kRennowProgram));
    auto dialog = open();
    {
        QObject window;
        // An endpoint under the tool's class name makes the tool appear to be running, so the
        // click shows a message and starts nothing.
        IpcEndpoint running(VopaNames::kRennowClass, QStringLiteral("Vopa"), &window);
        control<QPushButton>(*dialog, 5, COptionDlgEx_Tab5::IDC_CHECKNOW)->click();
        EXPECT_EQ(modal.texts, QStringList{LoadString(62605)});
        EXPECT_FALSE(QFile::exists(rennow + ".args"));
    }
    // The endpoint was destroyed when its block closed, so this click starts the tool with three
    // arguments.
    control<QPushButton>(*dialog, 5, COptionDlgEx_Tab5::IDC_CHECKNOW)->click();
    EXPECT_EQ(recordedArguments(rennow), (QStringList{"/version:Vopadesk", "Direct", "/Mode:Manual"}));
}
