#pragma once

#include "common/WinTypes.h"

#include <QString>

// The three ways a paper is shown: 0 view (the browser shows the page or
// document), 1 process (the browser shows it for editing), 2 source (the
// text editor shows the file's text). Which a paper offers follows from its
// extension class.
class ViewModes
{
public:
    enum Mode { View = 0, Process = 1, Source = 2 };

    // What the rules look at in the frame.
    struct State
    {
        QString ext;            // the open paper's extension with its dot
        bool newPaper = false;  // the unsaved new paper
        bool editorVisible = false;
        bool browserShown = false; // the main browser exists and is visible
        bool htmlEdit = false;  // the HTML page is in the browser's editing state
    };

    // Whether the paper offers mode; flag asks about Office documents
    // edited in place (they then offer only mode 1).
    static bool IsAvailable(const State &state, int mode, bool flag);
    // The mode shown now.
    static int Current(const State &state, bool flag);
    // F5 (forward) and Shift+F5: the mode to switch to, or -1 when the
    // paper offers no other (the frame beeps).
    static int Step(const State &state, bool forward);
    // The text of the source command: "ソース" for HTML papers, else
    // "文字入力".
    static QString SourceCommandText(const State &state);
};
