#pragma once

#include <QString>

#include <optional>

// The HTML editing commands' one road into a page edited in the browser.
// Everything runs in the program's own script world through the web
// bridge; the page's own scripts never take part. The browser implements
// it (IWebBrowser::Editing, in the web module).
class IHtmlEditing
{
public:
    // The browser's own editing commands.
    enum PageCommand { Cut, Copy, Paste, Undo, Redo, SelectAll };

    struct CommandState
    {
        bool enabled = false;
        bool checked = false;
    };

    virtual ~IHtmlEditing() = default;

    // The document's editing command by name with its value; two names of
    // the program's own: "BackGroundColor" sets the page's colour,
    // "BackGround" its body's picture. False when the page refused it or
    // has no document.
    virtual bool ExecCommand(const QString &name, const QString &value = {}, bool showUi = false) = 0;
    // Whether the document offers a command now and whether it is set,
    // as last read (they are read again after every command and while the
    // page is edited); disabled before the first reading.
    virtual CommandState QueryCommand(const QString &name) const = 0;
    // The command's value (the font size); none without an answer.
    virtual std::optional<QString> QueryValue(const QString &name) = 0;
    // Moves the caret to the end of a selection; false when nothing was
    // selected.
    virtual bool CollapseSelection() = 0;
    // The selection's HTML; none when the document has no selection at all.
    virtual std::optional<QString> SelectionHtml() = 0;
    // Puts html in place of the selection.
    virtual bool PasteHtml(const QString &html) = 0;

    virtual bool IsPageCommandEnabled(PageCommand command) const = 0;
    virtual void RunPageCommand(PageCommand command) = 0;
};
