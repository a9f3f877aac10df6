/*
 * Chooses which box shows a folder by scoring candidates. The current box is checked first; scores
 * above 500 return at once. The other boxes are then scanned. A box whose own folder equals a
 * file's folder returns immediately. Otherwise a box holding the folder replaces the choice when
 * its folder's length exceeds the current score.
 */
#include "store/BoxChoice.h"

#include "store/BoxFolderRules.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

BoxChoice BoxChoice::Choose(const CFolderSet &boxes, const QString &folderIn, bool isFile, bool asNewBox)
{
    BoxChoice choice;
    const QString folder = BoxFolderRules::Normalized(folderIn);
    const int current = boxes.GetCurSel();
    if (const CTopic *topic = boxes.GetTopic(current); topic && !asNewBox) {
        if (folder == BoxFolderRules::Normalized(topic->GetPath()))
            choice = {current, false, 1000};
        else if (folder == BoxFolderRules::Normalized(topic->GetCurrentPath()))
            choice = {current, topic->IsSubBoxOpen() != 0, 800};
        else if (BoxFolderRules::Holds(topic->GetPath(), folder))
            choice = {current, true, 500};
    }
    // Only the current box's own folder (1000) or current path (800) end the choice here; a 500
    // can still be replaced below.
    if (choice.score > 500)
        return choice;
    const int best = choice.box;
    for (int i = 0; i < boxes.GetCount(); ++i) {
        // The current box has already been scored.
        if (i == best)
            continue;
        const QString path = BoxFolderRules::Normalized(boxes.GetTopic(i)->GetPath());
        if (isFile && path == folder)
            return {i, false, 300};
        // The score becomes the path's length. For example, "/a/Box" (6) holding "/a/Box/x" gives
        // sub true and score 6, and a later "/a" (2) does not replace it.
        if (!asNewBox && BoxFolderRules::Holds(path, folder) && path.size() > choice.score)
            choice = {i, folder != path, int(path.size())};
    }
    return choice;
}
