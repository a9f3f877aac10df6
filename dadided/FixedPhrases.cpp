/*
 * Shows two menus at the pointer for the window the capture came from, and pastes the chosen text
 * there. OnCallTeikei settles the working and reference phrase files (SyncFiles), reads the
 * reference one into menu lines, and either starts editing or queues a paste. OnFreeText builds
 * its items through FreeTextItems, which also fills m_aFreeTextRecent; PasteFreeTextFile reads
 * those paths, so it relies on the menu having been built first. A paste is deferred: PasteLater
 * stores the text and starts a timer, and PastePending puts it on the clipboard and types the
 * paste keys. m_runMenu can be replaced so a test can pick the item.
 */
#include "dadided/FixedPhrases.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "dadided/CMainWnd.h"
#include "dadided/CSelTeikeiDlg.h"
#include "dadided/CaptureClock.h"
#include "dadided/CaptureDesktop.h"
#include "dadided/PhraseFile.h"
#include "dadided/StationCapture.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// The settings section that holds these menus' options.
const QString kOption = QStringLiteral("Option");
// Kept outside the free-text ids 1 to 10 and the -1 of the last item, so choosing it is never read
// as a file.
constexpr int kFreeTextSettings = 32775;
// SelFile entries 0 to 4 are the registered files.
constexpr int kRegisteredFiles = 5;

QString firstBoxFolder()
{
    // The first box's path; it is the working folder's default and Edit's fallback.
    return VopaSet::instance().getString(QStringLiteral("Tray\\1"), QStringLiteral("Path"));
}

QString lastComponent(const QString &path)
{
    // With no '/', lastIndexOf gives -1 and mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString withNumber(int stringId, int number)
{
    return LoadString(stringId).replace(QLatin1String("%d"), QString::number(number));
}

int runMenu(QMenu &menu, const QPoint &at)
{
    const QAction *chosen = menu.exec(at);
    // A dismissed menu gives 0, which is the same as an item whose data is 0.
    return chosen ? chosen->data().toInt() : 0;
}

QDateTime lastWrite(const QString &path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

// By default a menu runs through QMenu::exec.
FixedPhrases::FixedPhrases(StationCapture &capture) : m_capture(capture), m_runMenu(runMenu) {}

bool FixedPhrases::SetClipboardText(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Line ends as X11 programs paste them.
    QString plain = text;
    // Only CRLF pairs change; a lone CR stays.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QApplication::clipboard()->setText(plain);
    return true;
}

FixedPhrases::Files FixedPhrases::PhraseFiles()
{
    const QString name = LoadString(61329);
    Files files;
    files.referenceFolder = VopaSet::instance().getString(kOption, QStringLiteral("Teikei"));
    // A reference folder that no longer exists is erased from the settings, and the default data
    // folder is used in its place.
    if (!files.referenceFolder.isEmpty() && !QFileInfo(files.referenceFolder).isDir()) {
        __WriteProfileString(kOption, QStringLiteral("Teikei"), QString());
        files.referenceFolder.clear();
    }
    if (files.referenceFolder.isEmpty())
        files.referenceFolder = Dadided::CFolderSet::GetDefaultDataFolder();
    files.referenceFile = QDir(files.referenceFolder).filePath(name);
    // An empty working folder leaves workingFile empty, which makes every file check on it fail.
    files.workingFolder = VopaSet::instance().getString(kOption, QStringLiteral("TeikeiFile"), firstBoxFolder());
    files.workingFile = files.workingFolder.isEmpty() ? QString() : QDir(files.workingFolder).filePath(name);
    return files;
}

void FixedPhrases::SyncFiles(const Files &files, bool &workingOlder)
{
    workingOlder = false;
    // Nothing happens unless both files exist; when their times are equal, neither is copied nor
    // flagged.
    if (!QFileInfo(files.workingFile).isFile() || !QFileInfo(files.referenceFile).isFile())
        return;
    const QDateTime working = lastWrite(files.workingFile);
    const QDateTime reference = lastWrite(files.referenceFile);
    // The same file elsewhere: its creation time goes with it. The box may
    // be shared: a link there is never read nor written through.
    if (working > reference)
        AtomicFile::copyWithoutLinks(files.workingFile, files.referenceFile, true);
    else if (working < reference)
        workingOlder = true;
}

bool FixedPhrases::SourceIsOwn()
{
    const quint32 source = m_capture.Station().CaptureSource();
    const auto window = m_capture.Desktop().Window(source);
    // A source with no known window counts as our own, so the phrase menu is not shown for it.
    return !window || window->pid == QCoreApplication::applicationPid();
}

QPoint FixedPhrases::MenuPoint()
{
    // No program tells another where its caret is here: the menu opens at
    // the pointer.
    return m_capture.Desktop().Pointer().value_or(QPoint());
}

int FixedPhrases::TrackMenuAtCaret(QMenu &menu)
{
    const quint32 source = m_capture.Station().CaptureSource();
    const auto active = m_capture.Desktop().ActiveWindow();
    // Focus goes back to the source window if it moved away, so the paste lands there.
    if (source && (!active || active->window != source))
        m_capture.Desktop().Activate(source);
    if (SourceIsOwn()) {
        MessageBeep();
        return -1;
    }
    const int id = m_runMenu(menu, MenuPoint());
    // Example: item kFirstId + 3 gives 3, the index of the fourth line. A dismissed menu and the
    // cancel item give -1.
    return id != 0 && id != PhraseFile::kCancelId ? id - PhraseFile::kFirstId : -1;
}

void FixedPhrases::OnCallTeikei()
{
    const Files files = PhraseFiles();
    bool workingOlder = false;
    SyncFiles(files, workingOlder);
    // Readability is checked after SyncFiles, which may have just written the reference file.
    const bool referenceRead = QFileInfo(files.referenceFile).isReadable();
    const QString text = PhraseFile::ReadText(files.referenceFile, m_capture.Converter());
    const QStringList lines = text.isEmpty() ? QStringList() : PhraseFile::SplitLines(text);
    const QDateTime now = m_capture.Now();

    QMenu menu;
    for (const PhraseFile::MenuItem &item : PhraseFile::MenuItems(lines, now)) {
        if (item.kind == PhraseFile::MenuItem::Separator)
            menu.addSeparator();
        else
            menu.addAction(item.label)->setData(item.id);
    }
    const int chosen = TrackMenuAtCaret(menu);
    // The edit item is compared with the same offset applied; any other result is used as a line
    // index only when it is within range.
    if (chosen == PhraseFile::kEditId - PhraseFile::kFirstId)
        Edit(files, workingOlder, referenceRead);
    else if (chosen >= 0 && chosen < lines.size())
        PasteLater(PhraseFile::PasteText(lines[chosen], now));
}

bool FixedPhrases::AskWhichFile(int mode, const Files &files)
{
    CSelTeikeiDlg dialog(mode);
    dialog.SetTexts(PhraseFile::ReadText(files.workingFile, m_capture.Converter()),
                    PhraseFile::ReadText(files.referenceFile, m_capture.Converter()));
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return false;
    // Choice 0 copies the working file over the reference file, and any other choice copies the
    // other way.
    if (dialog.Choice() == 0)
        AtomicFile::copyWithoutLinks(files.workingFile, files.referenceFile, true);
    else
        AtomicFile::copyWithoutLinks(files.referenceFile, files.workingFile, true);
    return true;
}

void FixedPhrases::Edit(const Files &given, bool workingOlder, bool referenceRead)
{
    Files files = given;
    int read = 0;
    if (QFileInfo(files.workingFile).isFile()) {
        // An existing working file asks only when it is older than the reference file. A cancelled
        // question stops the edit before any setting is written.
        if (workingOlder && !AskWhichFile(1, files))
            return;
    } else {
        // With no working file, the first box is tried. The reference is copied there only when
        // the box has no file of its own, and read = 1 records that the box copy was used.
        files.workingFolder = firstBoxFolder();
        files.workingFile = files.workingFolder.isEmpty() ? QString() : QDir(files.workingFolder).filePath(LoadString(61329));
        if (QFileInfo(files.workingFile).isFile()) {
            if (referenceRead && !AskWhichFile(0, files))
                return;
        } else if (referenceRead && !files.workingFile.isEmpty()) {
            AtomicFile::copyWithoutLinks(files.referenceFile, files.workingFile, false);
        }
        read = 1;
    }
    __WriteProfileInt(kOption, QStringLiteral("TeikeiRead"), read);
    __WriteProfileString(kOption, QStringLiteral("TeikeiFile"), files.workingFolder);
    StartProgram(VopaNames::kVopaProgram, {VopaSwitches::kFixedPhrase});
}

void FixedPhrases::PasteLater(const QString &text)
{
    // Only one paste waits at a time; a second choice before the timer fires replaces the first.
    m_pendingPaste = text;
    m_capture.Clock().SetTimer(kPasteTimer, kPasteDelayMs);
}

void FixedPhrases::PastePending()
{
    // The pending text is cleared as it is taken, so a repeat of the timer finds nothing and shows
    // a message instead of typing.
    const QString text = std::exchange(m_pendingPaste, QString());
    if (!SetClipboardText(text)) {
        m_capture.ShowMessage(61272);
        return;
    }
    m_capture.Desktop().SendPasteKeys();
}

QList<FixedPhrases::FreeTextItem> FixedPhrases::FreeTextItems()
{
    VopaSet &settings = VopaSet::instance();
    const int typeH = settings.getInt(kOption, QStringLiteral("TypeH"), 1);
    const int typeS = settings.getInt(kOption, QStringLiteral("TypeS"), 1);
    const bool showHtml = settings.getInt(kOption, QStringLiteral("ShowHtml"), 0) != 0;
    const bool showTxt = settings.getInt(kOption, QStringLiteral("ShowTxt"), 1) != 0;
    // Nine recent papers are all there are.
    const int fileCount = qBound(0, settings.getInt(kOption, QStringLiteral("FileCnt"), 5), kRecentEntries);
    // The paths are reset on each build, so a path left from an earlier menu is never pasted.
    m_aFreeTextRecent = {};

    QList<FreeTextItem> items;
    if (typeH == 1 && (showHtml || showTxt)) {
        // With registered files also shown, the recent section always has five slots; otherwise it
        // has FileCnt slots.
        const int last = typeS == 1 ? 5 : fileCount;
        int i = 1;
        for (int n = 0; n < kRecentEntries && i <= last; ++n) {
            const QString name = settings.getString(QStringLiteral("Recent"), QString::number(n));
            const bool txt = name.contains(QLatin1String(".txt"));
            const bool htm = name.contains(QLatin1String(".htm"));
            // For example, with only text shown, "a.txt" is listed and "b.htm" is not. ".htm" also
            // matches ".html".
            const bool shown = showTxt && showHtml ? txt || htm : showTxt ? txt && !htm : htm && !txt;
            if (name.isEmpty() || !shown)
                continue;
            const QString folder = settings.getString(QStringLiteral("Recent"), QString::number(n) + QLatin1Char('P'));
            // Slot i - 1 holds the full path that PasteFreeTextFile will read for id i.
            m_aFreeTextRecent[size_t(i - 1)] = QDir(folder).filePath(name);
            items.append({i, QStringLiteral("%1 %2 \t[%3]")
                                 .arg(withNumber(61302, i), name.size() >= 24 ? name.left(24) : name,
                                      lastComponent(folder))});
            ++i;
        }
        // Empty slots become disabled placeholders, so the registered files' ids stay at 6 to 10.
        // The default FreeTextItem is a separator because its id is 0.
        for (; i <= last; ++i)
            items.append({i, withNumber(61302, i) + QLatin1Char(' ') + LoadString(61306), false});
        items.append(FreeTextItem());
    }
    if (typeS == 1) {
        for (int k = 1; k <= kRegisteredFiles; ++k) {
            const QString path = settings.getString(QStringLiteral("SelFile"), QString::number(k - 1));
            // After a recent section, ids run 6 to 10; without one, they run 1 to 5.
            const int id = typeH == 1 ? kRegisteredFiles + k : k;
            const QString shown = lastComponent(path);
            if (path.isEmpty())
                items.append({id, withNumber(61304, k), false});
            else
                items.append({id, withNumber(61303, k) + QLatin1Char(' ') + (shown.size() >= 30 ? shown.left(30) : shown)});
        }
        items.append(FreeTextItem());
    }
    items.append({kFreeTextSettings, LoadString(61297)});
    // The -1 item is given data 0 in OnFreeText, so choosing it acts as no choice.
    items.append({-1, LoadString(61298)});
    return items;
}

void FixedPhrases::OnFreeText()
{
    const QList<FreeTextItem> items = FreeTextItems();
    const quint32 source = m_capture.Station().CaptureSource();
    const auto active = m_capture.Desktop().ActiveWindow();
    if (source && (!active || active->window != source))
        m_capture.Desktop().Activate(source);
    // Unlike the phrase menu, this one still opens after the beep.
    if (SourceIsOwn())
        MessageBeep();

    QMenu menu;
    for (const FreeTextItem &item : items) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(item.text);
        // qMax turns the -1 item into 0, the value of a dismissed menu.
        action->setData(qMax(item.id, 0));
        action->setEnabled(item.enabled);
    }
    const int chosen = m_runMenu(menu, MenuPoint());
    if (chosen == kFreeTextSettings)
        StartProgram(VopaNames::kDadidedProgram, {VopaSwitches::kDadidedSettingKetugou});
    else if (chosen > 0)
        PasteFreeTextFile(chosen);
}

void FixedPhrases::PasteFreeTextFile(int id)
{
    VopaSet &settings = VopaSet::instance();
    const int typeH = settings.getInt(kOption, QStringLiteral("TypeH"), 1);
    const int typeS = settings.getInt(kOption, QStringLiteral("TypeS"), 1);
    // An id counts as recent when both sections exist and it is below 6, or when only the recent
    // section exists. Otherwise (id - 1) % 5 picks the SelFile entry, so 7 reads entry 1; an id
    // outside 1 to 10 reads entry 0.
    const bool recent = (typeH == 1 && typeS == 1 && id < 6) || (typeH == 1 && typeS == 0);
    QString file;
    if (recent && id >= 1 && id <= kRecentEntries)
        file = m_aFreeTextRecent[size_t(id - 1)];
    else if (!recent)
        file = settings.getString(QStringLiteral("SelFile"), QString::number(id >= 1 && id <= 10 ? (id - 1) % 5 : 0));
    const QString text = file.isEmpty() ? QString() : PhraseFile::ReadText(file, m_capture.Converter());
    // An empty or unreadable file and an unset entry all give the same message box.
    if (text.isEmpty()) {
        m_capture.Station().DadidedMessageBox(61282, Prompt::NoIcon);
        return;
    }
    PasteLater(text);
}
