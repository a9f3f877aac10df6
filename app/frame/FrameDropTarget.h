#pragma once

#include <QObject>

class PaperCommands;
class QWidget;

// Files dropped on the main window (not on a pane that takes drops itself,
// such as the paper list) open through the paper commands.
class FrameDropTarget : public QObject
{
    Q_OBJECT

public:
    FrameDropTarget(QWidget *window, PaperCommands &commands);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PaperCommands &m_commands;
};
