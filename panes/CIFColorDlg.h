#pragma once

#include "common/WinTypes.h"

#include <QDialog>
#include <QString>

class IFColorHost;
class QComboBox;
class QFrame;

// "色彩の変更": the colours of the interface (large buttons, box strip,
// view-switch tabs) from eighteen named schemes, the user's own or chosen
// freely; every change is kept and applied at once, so "閉じる" only closes.
class CIFColorDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 332, IDC_SCHEME = 1078, IDC_BIG = 1186, IDC_TRAY = 1187, IDC_TAB = 1188, IDC_RANDOM = 3 };
    static constexpr int kSchemes = 18;

    explicit CIFColorDlg(IFColorHost *host, QWidget *parent = nullptr);

    // The name of scheme index and its three colours; an index outside the
    // eighteen gives an empty name and leaves the colours as they were.
    static QString GetScheme(int index, COLORREF &big, COLORREF &tray, COLORREF &tab);
    void ApplyColors();

    void OnSelectScheme(int index);
    void OnRandom();
    void OnSwatch(int id);

    COLORREF m_crBig = 0;
    COLORREF m_crTray = 0;
    COLORREF m_crTab = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *Swatch(int id);
    // The three colours become the user's own scheme, which is chosen.
    void KeepAsOwnScheme();

    IFColorHost *m_host;
    QComboBox *m_scheme;
    QFrame *m_big;
    QFrame *m_tray;
    QFrame *m_tab;
};
