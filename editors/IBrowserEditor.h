#pragma once

#include <QString>

// The text editor behind a page and the attachment strip.
class IBrowserEditor
{
public:
    virtual ~IBrowserEditor() = default;

    virtual QString EditorText() = 0;
    // Replaces the editor's text (the open paper's source) as reading the
    // paper would; the keystroke timer is not armed.
    virtual void SetEditorText(const QString &text) = 0;
    // Puts text at position as one undo step and repaints the editor.
    virtual void InsertIntoEditor(int position, const QString &text) = 0;
    // Empties the editor, disables and hides it.
    virtual void ClearAndHideEditor() = 0;
    // Whether the attachment strip already links path.
    virtual bool IsAttached(const QString &path) = 0;
};
