#pragma once

#include "app/options/OptionKeys.h"
#include "common/WinTypes.h"

#include <QDialog>

#include <array>

class COptionDlgEx_Tab1;
class COptionDlgEx_Tab2;
class COptionDlgEx_Tab3;
class COptionDlgEx_Tab4;
class COptionDlgEx_Tab5;
class COptionDlgEx_Tab6;
class COptionDlgEx_Tab7;
class IpcEndpoint;
class OptionPage;
class OptionsDialogHost;
class QTabWidget;

// "動作設定", the program's one options dialog: seven pages on tabs, the
// reset to the settings for beginners, OK and Cancel. Nothing is written
// while it is open but the reset's colours. OK asks every page first and
// stays open at the first value it must refuse, writing nothing; then it
// writes every key in one round, makes or removes the desktop entries,
// lets the window take the options, and only then tells the running
// programs. Other programs find it open by its title.
class COptionDlgEx : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 481, IDC_BEGINNER = 1103 };

    // page: the tab shown first (0 basic, 1 editing, 3 capture).
    COptionDlgEx(OptionsDialogHost &host, int page, QWidget *parent = nullptr);
    ~COptionDlgEx() override;

    void accept() override;
    void OnBeginnerSettings();

    // Every key OK would write now, in its order.
    QList<OptionKeys::Write> Writes() const;
    // The string id of the first value OK refuses; 0 when none.
    int Validate() const;

    QTabWidget *Tabs() const { return m_tabs; }
    // The pages in creation order (basic first, advanced last).
    OptionPage *Page(int number) const { return m_pages[size_t(number - 1)]; }
    COptionDlgEx_Tab1 *Basic() const;
    COptionDlgEx_Tab4 *Capture() const;

    // The colours of the reset: the readers' defaults.
    static constexpr COLORREF kBeginnerBig = 0x800000;
    static constexpr COLORREF kBeginnerTray = 0xA56E3A;
    static constexpr COLORREF kBeginnerTab = 0xF76F00;

private:
    OptionsDialogHost &m_host;
    QTabWidget *m_tabs = nullptr;
    std::array<OptionPage *, 7> m_pages{};
    IpcEndpoint *m_endpoint = nullptr;
};
