#pragma once

#include "app/frame/FrameContext.h"
#include "common/WinTypes.h"
#include "platform/gui/CommandTable.h"

#include <QList>
#include <QString>

// The paper list's order and importance filter, the histories that can be
// deleted, the status bar and the attachment strip's side, and the capture
// station's entry of its newest paper into the date index.
class ListCommands
{
public:
    explicit ListCommands(const FrameContext &frame) : m_frame(frame) {}

    void RegisterCommands(CommandTable &commands);
    // 並べ方 of the 紙 menu and the importance filter's submenu.
    static QList<CommandTable::MenuItem> SortMenuLayout();
    static QList<CommandTable::MenuItem> FilterMenuLayout();
    // ファイルリンク of the 他 menu.
    static QList<CommandTable::MenuItem> AttachMenuLayout();

    // Re-sorts the box (0 free order, 1 by last write, 2 by heading),
    // keeping the open paper; FALSE when the mode is already set.
    BOOL SetSortMode(int mode);
    // Only papers of label filter - 1 (0: every paper).
    void SetLabelFilter(int filter);
    // The attachment strip on the right (1) or below the paper (3).
    void SetAttachPosition(int side);
    // Files the newest recent paper (what the capture station saved last)
    // under today in the date index, unless it lies in the trash box.
    void AddRecentToDateIndex();
    // The box that holds folder: its number in "Tray" (1 ...) and type;
    // 0 when none does.
    static int TrayHolding(const QString &folder, int *type = nullptr);

    void DeleteRecentHistory();
    // The find history too with withFind.
    void DeleteFindHistories(bool withFind);
    void ToggleStatusBar();

private:
    FrameContext m_frame;
};
