/*
 * Runs the move of the two default boxes' folders out of the shared folder, driven by the status
 * and check day stored in the settings. Run reads each box's tray record and judges it: a record
 * whose folder is gone is re-pointed, a folder that can move is marked, and a folder blocked by
 * another at the target is marked. It then settles the cases that need no question, and otherwise
 * asks and moves. outcome.reload tells the caller that a tray record was rewritten.
 */
#include "store/DefaultBoxMigration.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/FileOps.h"
#include "platform/VopaSet.h"
#include "store/BoxFolderRules.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kStatus = QStringLiteral("PubDocStatus");
const QString kCheck = QStringLiteral("PubDocCheck");
const QString kDataFolder = QStringLiteral("Vopa Data");

// One default box as the settings hold it.
struct DefaultBox
{
    int id = 0;
    int labelId = 0; // its name as the messages give it
    int section = 0; // n of "Tray\n"; 0 when no box has the id
    QString path;
    QString name;
    QString target;
    // candidate means the folder exists inside the shared folder and may move. repointed means the
    // folder was gone and the record now names the target. blocked means a non-empty folder
    // already lies at the target.
    bool candidate = false;
    bool repointed = false;
    bool blocked = false;
};

QString traySection(int n)
{
    return QStringLiteral("Tray\\%1").arg(n);
}

void findBoxes(std::array<DefaultBox, 2> &boxes)
{
    const int count = __GetProfileInt(QStringLiteral("Tray"), QStringLiteral("Count"), 0);
    // Scans Tray\1 to Tray\Count. A later section with the same ID overwrites the earlier one's
    // section, path and name.
    for (int n = 1; n <= count; ++n) {
        const int id = __GetProfileInt(traySection(n), QStringLiteral("ID"), 0);
        for (DefaultBox &box : boxes) {
            if (box.id != id)
                continue;
            box.section = n;
            __GetProfileString(traySection(n), QStringLiteral("Path"), box.path);
            __GetProfileString(traySection(n), QStringLiteral("Name"), box.name);
        }
    }
}

// Whether box's folder is to move, has gone (its record then names the
// target) or cannot move (a folder with papers waits at the target).
void judge(DefaultBox &box, const QString &shared, const QString &userData)
{
    box.target = userData + QLatin1Char('/') + box.name;
    if (!box.section || !BoxFolderRules::Holds(shared, box.path))
        return;
    if (!QFileInfo(box.path).isDir()) {
        __WriteProfileString(traySection(box.section), QStringLiteral("Path"), box.target);
        box.repointed = true;
        return;
    }
    box.candidate = true;
    // rmdir removes only an empty folder, so an empty folder left at the target is cleared and a
    // non-empty one blocks the move.
    if (QFileInfo::exists(box.target) && !QDir().rmdir(box.target)) {
        box.candidate = false;
        box.blocked = true;
    }
}

QString moveFailure(const DefaultBox &box, const QString &error, const QString &userData)
{
    QString text = LoadString(IDS_DEFAULT_BOX_MOVE_FAILED).replace(QStringLiteral("%s"), LoadString(box.labelId));
    text += QStringLiteral(" (%1)").arg(error);
    // Access denied: the folder cannot leave its place or enter the new one.
    const bool denied = !QFileInfo(QFileInfo(box.path).path()).isWritable() || !QFileInfo(userData).isWritable();
    if (denied)
        text += LoadString(IDS_DEFAULT_BOX_MOVE_HINT);
    return text;
}

// Moves every candidate, A first; a failure leaves the rest where they are.
bool moveCandidates(std::array<DefaultBox, 2> &boxes, const QString &userData, DefaultBoxMigration::Outcome &outcome)
{
    // The target's parent folder is made first; if that fails, no box moves.
    if (FileOps::makeFolder(userData).status == FileOps::Status::Failed)
        return false;
    for (DefaultBox &box : boxes) {
        if (!box.candidate)
            continue;
        const FileOps::Result moved = FileOps::moveTo(box.path, box.target, {}).value(0);
        if (!moved.done()) {
            // Boxes already moved keep their rewritten records and reload, so the settings match
            // where their folders now lie.
            outcome.warnings.append(moveFailure(box, moved.error, userData));
            return false;
        }
        __WriteProfileString(traySection(box.section), QStringLiteral("Path"), box.target);
        outcome.reload = true;
    }
    return true;
}

} // namespace

DefaultBoxMigration::Outcome DefaultBoxMigration::Run(const QString &sharedIn, const QString &documents,
                                                      const QDate &today, const std::function<int()> &ask)
{
    Outcome outcome;
    int status = __GetProfileInt(kSetting, kStatus, 0);
    const int check = __GetProfileInt(kSetting, kCheck, 0);
    if (status == 0 || status == 5 || status == 6 || status == 7 || status == 8)
        return outcome;

    std::array<DefaultBox, 2> boxes;
    boxes[0].id = 1000;
    boxes[0].labelId = IDS_STANDARD_BOX;
    boxes[1].id = 2000;
    boxes[1].labelId = IDS_TRASH_BOX;
    findBoxes(boxes);
    const QString shared = BoxFolderRules::Normalized(sharedIn);
    const QString userData = BoxFolderRules::Normalized(documents) + QLatin1Char('/') + kDataFolder;
    // The check day is month x 100 + day: month 3, day 7 gives 307.
    const int day = today.month() * 100 + today.day();
    for (DefaultBox &box : boxes)
        judge(box, shared, userData);
    // A record written above must not be overwritten by the list in memory.
    outcome.reload = boxes[0].repointed || boxes[1].repointed;

    // With both records re-pointed, nothing is left to move: a status of 9 becomes 8, and any
    // other becomes 6.
    if (boxes[0].repointed && boxes[1].repointed) {
        __WriteProfileInt(kSetting, kStatus, status == 9 ? 8 : 6);
        __WriteProfileInt(kSetting, kCheck, day);
        return outcome;
    }
    if (boxes[0].blocked && boxes[1].blocked) {
        __WriteProfileInt(kSetting, kStatus, 8);
        __WriteProfileInt(kSetting, kCheck, day);
        return outcome;
    }
    // With no candidate, status becomes 0, so the check below returns without asking.
    if (!boxes[0].candidate && !boxes[1].candidate)
        status = 0;
    // Asks when the move was offered, after a failed move, or after a cancel on an earlier day.
    // Status 2 with check 307 is asked again only once the day is no longer 307.
    if (!(status == 1 || (status == 2 && check != day) || status == 9))
        return outcome;

    outcome.asked = true;
    const int choice = ask();
    if (choice == Move) {
        if (moveCandidates(boxes, userData, outcome)) {
            // The old data folder in the shared folder is removed only if it is left empty.
            QDir().rmdir(shared + QLatin1Char('/') + kDataFolder);
            __WriteProfileInt(kSetting, kStatus, 5);
            outcome.notice = LoadString(IDS_DEFAULT_BOXES_MOVED);
            outcome.reload = true;
        } else {
            __WriteProfileInt(kSetting, kStatus, 9);
        }
    } else if (choice == DoNotMove) {
        __WriteProfileInt(kSetting, kStatus, 7);
    } else if (status == 1 || status == 9) {
        __WriteProfileInt(kSetting, kStatus, 2);
    }
    // Storing the day after every answer is what holds a cancelled question back until the next
    // day.
    __WriteProfileInt(kSetting, kCheck, day);
    return outcome;
}
