#pragma once

#include "app/frame/FrameContext.h"
#include "platform/gui/CommandTable.h"

#include <QString>

#include <memory>

class CConvMessageDlg;

// The charset commands of the paper menu: 文字コード変換 rewrites the open
// paper's file in another code and shows it again; 文字コード指定再読込
// shows the file again read in a chosen code, leaving the file as it is.
class CharsetCommands
{
public:
    // One code of the two menus.
    struct Code
    {
        UINT convertId;
        UINT reloadId;
        const char *convertText; // none: no menu item
        const char *reloadText;
        const char *code;
        const char *noticeName;  // as the reload notice names it
    };
    static const QList<Code> &Codes();

    explicit CharsetCommands(const FrameContext &frame);
    ~CharsetCommands();

    void RegisterCommands(CommandTable &commands);
    // The two submenus, for the paper menu.
    static QList<CommandTable::MenuItem> MenuLayout();

    // Rewrites the open paper in target (with its declarations) after the
    // user agreed, and opens it again read in it.
    void ConvertPaperCharset(const QString &target);
    // Opens the open paper again read in code.
    void ReloadInCharset(const Code &code);
    // A message with the do-not-show-again check, over the frame.
    void ShowConvMessage(const QString &text);

private:
    QString OpenPaperPath() const;
    // The file's text as its own code reads it; false when unreadable.
    bool ReadOpenPaper(const QString &path, QString &text) const;

    FrameContext m_frame;
    std::unique_ptr<CConvMessageDlg> m_convMessage;
};
