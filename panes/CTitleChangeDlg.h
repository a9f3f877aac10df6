#pragma once

#include "common/WinTypes.h"

#include <QDialog>
#include <QString>

class BoxDialogHost;
class CTopic;
class QLabel;
class QLineEdit;
class QPushButton;

// "名前を変更": the one dialog in which a name is typed for a box or a paper,
// in four modes: a new box (its folder is made here), a new sub-box, a new
// name for the open sub-box folder, and (no mode flag) a new name for the
// open paper. The caller sets one flag, the name and the path, runs the
// dialog and does the rest with m_strName (and m_strPath).
//
// Every mode measures the path its name really makes and refuses names of
// dots, a folder outside the folder it is made in and, for boxes, a folder
// another box already uses.
class CTitleChangeDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 357, IDC_ICON = 1255, IDC_PROMPT = 1241, IDC_NAME = 1134, IDC_CHOOSE = 1261, IDC_PATH = 1076 };

    CTitleChangeDlg(BoxDialogHost *host, QWidget *parent = nullptr);

    // A new box's starting format: a colour preset while the list is short,
    // else (and with Tray\Default "Enable" all of) the format for new boxes;
    // then the name, folder and tab colour of the dialog.
    void ApplyDefaultFormat(CTopic *box) const;
    // The path the typed name makes in this mode: the new box's folder, the
    // new sub-box in m_strPath, or the renamed folder or paper beside
    // m_strPath.
    QString TargetPath() const;

    void OnChangeName();
    void OnChooseFolder();
    void accept() override;

    int m_bRenameFolder = 0;
    int m_bNewBox = 0;
    int m_bSubBox = 0;
    QString m_strName;
    QString m_strPath; // the paper or sub-box folder; the folder new sub-boxes go in; the new box's folder
    int m_nNameMax = 260;
    COLORREF m_crTray = 0;
    int m_bFolderChosen = 0;
    QString m_szRoot; // the data root with one trailing "/"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    void UpdateData(bool save);
    // The string id of why the name cannot be taken; 0 when it can. Texts
    // without a number go to text.
    int Refusal(QString &text) const;
    void Tell(int stringId, const QString &argument = {});
    void Tell(const QString &text);

    BoxDialogHost *m_host;
    QLabel *m_icon;
    QLabel *m_prompt;
    QLineEdit *m_name;
    QPushButton *m_choose;
    QLineEdit *m_path;
    QPushButton *m_ok;
    bool m_initialised = false;
};
