/*
 * Moves a box's folder into another box's folder and then drops the box from the list. The checks
 * come first: at least two boxes, distinct valid indexes, the source not the trash, and the target
 * not inside the source. The file move runs under WorkUnderWay. Only after it succeeds is the box
 * removed, the TeikeiFile setting repointed if needed, and the list saved.
 */
#include "store/BoxMove.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/WorkUnderWay.h"
#include "store/BoxFolderRules.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

namespace {

const QString kOption = QStringLiteral("Option");
const QString kTeikeiFile = QStringLiteral("TeikeiFile");

// Fills error only when the caller gave one, and always answers FALSE.
BOOL refuse(QString *error, int stringId)
{
    if (error)
        *error = LoadString(stringId);
    return FALSE;
}

} // namespace

int BoxMove::BoxOfRow(int row, int current)
{
    // With current 2, rows 0 and 1 are boxes 0 and 1, and row 2 is box 3.
    return row >= current ? row + 1 : row;
}

BOOL BoxMove::MoveIntoBox(CFolderSet &boxes, int source, int target, const FileOps::Options &options,
                          QString *movedTo, QString *error)
{
    if (error)
        error->clear();
    if (boxes.GetCount() <= 1)
        return refuse(error, IDS_KEEP_LAST_BOX);
    const CTopic *from = boxes.GetTopic(source);
    const CTopic *into = boxes.GetTopic(target);
    // Bad or equal indexes fail with error left empty, the same as a declined move.
    if (!from || !into || source == target)
        return FALSE;
    if (from->GetType() == CTopic::Trash)
        return refuse(error, IDS_TRASH_NOT_SUB_BOX);
    // Both folders are taken now: the indexes change once the box goes.
    const QString sourceFolder = BoxFolderRules::Normalized(from->GetPath());
    const QString targetFolder = BoxFolderRules::Normalized(into->GetPath());
    // Refused when the target is the source folder or lies below it, since a folder cannot move
    // into itself.
    if (BoxFolderRules::Holds(sourceFolder, targetFolder))
        return refuse(error, IDS_TARGET_INSIDE_BOX);

    // What comes while a question of the move is asked waits for the
    // move and the box list's change after it.
    const WorkUnderWay work;
    // The result of the one folder moved; its error is handed on as it stands.
    const FileOps::Result moved = FileOps::move({sourceFolder}, targetFolder, options).value(0);
    if (!moved.done()) {
        if (error)
            *error = moved.error;
        return FALSE;
    }
    if (movedTo)
        *movedTo = moved.target;
    boxes.RemoveTopic(source);
    QString teikei;
    __GetProfileString(kOption, kTeikeiFile, teikei);
    // The stored path is compared cleaned against the source's old folder, so a trailing "/" still
    // matches.
    if (!teikei.isEmpty() && BoxFolderRules::Normalized(teikei) == sourceFolder)
        __WriteProfileString(kOption, kTeikeiFile, boxes.GetTopic(0)->GetPath());
    boxes.SaveTopics();
    return TRUE;
}
