/*
 * Moves the data folder from the old root into the new root, then re-points the records that lay
 * inside it. The new root is made first and the move is attempted only after that. Box folders are
 * changed and saved only after the move is done, and the TeikeiFile option follows in the same
 * way.
 */
#include "store/DataRootMove.h"

#include "platform/VopaSet.h"
#include "store/BoxFolderRules.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QDir>
#include <QFileInfo>

const QString DataRootMove::kFolderName = QStringLiteral("Rennowdate");

QString DataRootMove::Repointed(const QString &path, const QString &from, const QString &to)
{
    // Both sides are normalized the same way, so that mid(source.size()) cuts exactly the source
    // part. For example, with source "/a/Rennowdate" and path "/a/Rennowdate/B", the rest is "/B",
    // and it is appended to the normalized target.
    const QString normalized = BoxFolderRules::Normalized(path);
    const QString source = BoxFolderRules::Normalized(from);
    if (!BoxFolderRules::Holds(source, normalized))
        return {};
    return BoxFolderRules::Normalized(to) + normalized.mid(source.size());
}

DataRootMove::Outcome DataRootMove::Move(CFolderSet &boxes, const QString &oldRoot, const QString &newRoot,
                                         const FileOps::Options &options)
{
    Outcome outcome;
    const QString source = QDir(oldRoot).filePath(kFolderName);
    // With no old root, or no data folder in it, the outcome stays untouched: nothing moved and
    // nothing failed.
    if (oldRoot.isEmpty() || !QFileInfo(source).isDir())
        return outcome;
    outcome.movedFrom = source;
    const FileOps::Result root = FileOps::makeFolder(newRoot);
    if (root.status == FileOps::Status::Failed) {
        outcome.failed = true;
        outcome.error = root.error;
        return outcome;
    }
    FileOps::Options moving = options;
    // A taken name in the new root gets a number, so the real place is moved.target and not
    // newRoot/kFolderName.
    moving.renameOnCollision = true;
    // value(0) gives a default Result when the list comes back empty.
    const FileOps::Result moved = FileOps::move({source}, newRoot, moving).value(0);
    if (!moved.done()) {
        outcome.failed = true;
        outcome.error = moved.error;
        return outcome;
    }
    outcome.moved = true;
    outcome.movedTo = moved.target;

    bool changed = false;
    for (int i = 0; i < boxes.GetCount(); ++i) {
        CTopic *box = boxes.GetTopic(i);
        const QString path = Repointed(box->GetPath(), source, moved.target);
        if (!path.isEmpty()) {
            box->SetPath(path);
            changed = true;
        }
    }
    // The box list is saved only when at least one path changed.
    if (changed)
        boxes.SaveTopics();
    QString teikei;
    __GetProfileString(QStringLiteral("Option"), QStringLiteral("TeikeiFile"), teikei);
    // An empty or unrelated TeikeiFile is left as it is.
    const QString followed = teikei.isEmpty() ? QString() : Repointed(teikei, source, moved.target);
    if (!followed.isEmpty())
        __WriteProfileString(QStringLiteral("Option"), QStringLiteral("TeikeiFile"), followed);
    return outcome;
}
