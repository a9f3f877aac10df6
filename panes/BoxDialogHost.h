#pragma once

#include "platform/FileOps.h"

#include <QString>

class CFolderSet;
class QWidget;

// What the box dialogs (naming, format, move) ask of the main frame. The
// frame answers through an adapter; tests pass a fake over a real box list.
class BoxDialogHost
{
public:
    virtual CFolderSet &DialogBoxes() = 0;
    // The folder chooser; empty when the user cancelled.
    virtual QString ChooseFolder(QWidget *parent, const QString &title, const QString &start) = 0;
    // Before a box folder is renamed or moved: the open paper is written
    // and the folder watch stops until the next box selection.
    virtual void LetGoOfFolder() = 0;
    // The box at index becomes current, its folder read anew.
    virtual void SelectBox(int index) = 0;
    virtual void RedrawBoxTabs() = 0;
    // The questions of file operations, as the shell asked them.
    virtual FileOps::Options FileOptions() = 0;

protected:
    ~BoxDialogHost() = default;
};
