#pragma once

#include "app/print/PrintHandOff.h"
#include "common/Messages.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;

// "印刷": section "Print" of the settings, and the print tool's orders. The
// dialog starts a print tool with the paper's print file as it opens; each
// of its order buttons writes the settings first.
class CPrintOptionDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 130, IDC_PAPER = 1001, IDC_FONT = 1002, IDC_KEIKOFONT = 1003, IDC_KEIKOFONT_ON = 1004,
           IDC_KEIKORED = 1005, IDC_TITLEBIG = 1006, IDC_OFFSET = 1008, IDC_LMARGIN = 1009, IDC_RMARGIN = 1010,
           IDC_TMARGIN = 1011, IDC_BMARGIN = 1012, IDC_FONTPOINT = 1013, IDC_PAGENUM = 1014, IDC_KEIKOUNDER = 1207,
           IDC_PRINT = 1208, IDC_SETUP = 1209, IDC_PREVIEW = 3 };

    CPrintOptionDlg(PrintHandOff &handOff, PrintHandOff::PrintFile file, QWidget *parent = nullptr);

    // Starts the print tool and fills the controls from the settings; runs
    // when the dialog is first shown, unless it ran before.
    void OnInitDialog();
    // Writes the thirteen keys from the controls.
    BOOL SavePrintSettings();
    void OnPrint();
    void OnPreview();
    void OnSetup();
    // Cancel and Esc end the print tool too.
    void reject() override;

    // The numbers of the size, spacing and margin fields: a decimal number
    // after leading blanks and a sign, read up to the first other
    // character; no digits give 0, a number past an int's range its end.
    // The size is kept in tenths of a point, truncated toward zero.
    static int ReadInt(const QString &text);
    static int ReadTenths(const QString &text);

    QComboBox *Control(int id) const;
    QCheckBox *Check(int id) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void FillFonts();
    void LoadPrintSettings();
    void LoadMargins();
    void SendOrder(WPARAM order);
    void OnSetupDone();
    void Tell(const QString &text);

    PrintHandOff &m_handOff;
    PrintHandOff::PrintFile m_file;
    bool m_initialised = false;
};
