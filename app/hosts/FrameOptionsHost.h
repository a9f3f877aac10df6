#pragma once

#include "app/hosts/OptionsDialogHost.h"
#include "panes/IFColorHost.h"

class CMainFrame;

// The main frame's answer to the options dialog: its choosers, its clock
// and data root, the interface colours, and the window's share of OK.
class FrameOptionsHost final : public OptionsDialogHost, public IFColorHost
{
public:
    explicit FrameOptionsHost(CMainFrame &frame) : m_frame(frame) {}

    // OptionsDialogHost
    QString ChooseFolder(QWidget *parent, const QString &title, const QString &start) override;
    QString ChooseProgram(QWidget *parent, const QString &start) override;
    IFColorHost &Colors() override { return *this; }
    QDateTime Now() const override;
    QString DataRoot() const override;
    void OptionsWritten(const OptionChanges &changes) override;

    // IFColorHost
    void ApplyInterfaceColors(COLORREF big, COLORREF tray, COLORREF tab) override;

private:
    CMainFrame &m_frame;
};
