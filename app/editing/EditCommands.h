#pragma once

#include "app/frame/FrameContext.h"
#include "platform/gui/CommandTable.h"

#include <QString>

#include <functional>

class IWebBrowser;
class IHtmlEditing;

// The editing commands in the frame's table: each one goes to the text
// editor while it shows the paper and to the page edited in the browser
// otherwise (EditCommandsHtml.cpp), as the frame routed them before; the
// commands only a page has (formats, colours, pictures, tables, links)
// go there alone.
class EditCommands
{
public:
    EditCommands(const FrameContext &frame, CommandTable &commands);

    void RegisterCommands(CommandTable &commands);

    // The colour list's choice for the page: "d-" and a colour (or
    // "d-image") the page's background, anything else the text colour.
    void ApplyColor(const QString &value);
    // A picture chosen by the user into the page, or as its background.
    void PickImage(bool background);

private:
    using Rule = std::function<bool()>;
    using Action = std::function<void()>;

    // Whether the text editor shows the open paper.
    bool InEditor() const;
    IWebBrowser *Browser() const;
    IHtmlEditing *Html() const;
    // The page is complete (its ready state above interactive).
    bool PageComplete() const;

    // A command of both: the editor's own in the editor, the page's rule
    // and action in the browser.
    void AddRouted(CommandTable &table, UINT id, QList<QKeySequence> keys, Rule pageRule, Action pageAction,
                   const QString &pageText = {});
    void AddEditorOnly(CommandTable &table, UINT id);
    void RegisterPageCommands(CommandTable &table);

    // The page's commands (EditCommandsHtml.cpp).
    Rule QueryRule(const QString &name) const;
    Rule PageCommandRule(int command, bool linkBoxMatters) const;
    void PageCommand(int command);
    void ExecFormat(const QString &name);
    void Marker(const QString &colour);
    void FontStep(bool up);
    void ShowColorList(bool background);
    void InsertDate();
    void InsertTable();
    void InsertLink();
    void DeleteSelection();

    FrameContext m_frame;
    CommandTable &m_commands;
};
