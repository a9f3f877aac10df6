#pragma once

#include "common/WinTypes.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>

class CFileSet;
class CFolderSet;
class QWidget;

// What the strips around the paper view (the command-button strip, the
// address strip, the paper slider and the paper index popup) ask of the
// main frame. The frame implements it; tests pass a fake.
class CStripFrame
{
public:
    virtual ~CStripFrame() = default;

    // The store parts of the frame.
    virtual CFileSet &StripFileSet() = 0;
    virtual CFolderSet &StripFolderSet() = 0;

    // The link list stands in place of the paper list.
    virtual bool IsLinkBoxMode() = 0;
    virtual void SetLinkBoxMode(bool on) = 0;
    // 0 view, 1 process, 2 source; whether the open paper offers mode.
    virtual int GetViewMode() = 0;
    virtual bool IsViewModeAvailable(int mode) = 0;
    // Runs a command of the frame as its menu would; false when its rule
    // refused it.
    virtual bool RunCommand(UINT id) = 0;

    // Opens paper index as a click in the paper list does, or a folder entry
    // as its box.
    virtual void OpenPaper(int index) = 0;
    virtual void OpenPath(const QString &path) = 0;
    virtual void FocusPaperView() = 0;
    // A tag for the open paper, where the pointer is.
    virtual void AddTag() = 0;
    virtual void ShowLabelDialog() = 0;
    // The open paper's label changed: its list row, the strips, the tag
    // program and the caption follow.
    virtual void LabelChanged(const QString &path) = 0;
    // Writes the open paper when it was changed.
    virtual void SaveCurrentPaper() = 0;
    // The program itself moved a file out of the box folder: the folder is
    // read again as its own change.
    virtual void OwnFolderChange() = 0;
    // The paper index popup below the address strip's title.
    virtual void ShowPaperIndex() = 0;
    // Where the colour list drops down, on the screen: under the browser's
    // tool box's text colour button, or its background colour button;
    // a null point while there is no tool box.
    virtual QPoint ColorListPoint(bool background) = 0;

    // The paper list's font in bold or underlined; the box tabs' font.
    virtual QFont ListFont(bool bold, bool underline) = 0;
    virtual QFont TabFont() = 0;
    // The paper list's icon of paper index (-1: the new paper).
    virtual QIcon PaperIcon(int index) = 0;

    // The text editor, for the slider: its colours, the area the expanded
    // slider covers (in the coordinates of the slider's parent), whether it
    // takes input, and a press handed to it at the left edge.
    virtual void EditorColors(QColor &text, QColor &back, QColor &mark) = 0;
    virtual QRect ExpandedArea() = 0;
    virtual bool IsEditorEnabled() = 0;
    virtual void PressEditor(int y) = 0;
    // Option/Tumami: the collapsed slider stays shown.
    virtual bool ShowSlider() = 0;
    // The first bytes of the paper at path as text, read as opening reads
    // a paper (the code chosen for it, else the code decided for them);
    // empty for data.
    virtual QString DecodeSample(const QString &path, const QByteArray &bytes) = 0;

    // The keyboard's modifiers now, and the widget holding the mouse.
    virtual Qt::KeyboardModifiers HeldModifiers() = 0;
    virtual QWidget *MouseGrabber() = 0;
};
