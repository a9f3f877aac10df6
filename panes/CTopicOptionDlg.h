#pragma once

#include "common/WinTypes.h"
#include "store/CTopic.h"

#include <QDialog>
#include <QString>

class BoxDialogHost;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "箱の書式": the format of the current box (name and folder, tab colour,
// editor font and size, line-break mark, colour scheme and marker colour,
// the marks the editor shows) with a live preview of the editor text. A new
// name moves the box folder to that name on OK, after the open paper was
// written and the folder watch let go of it; the user's own schemes are
// kept in "Original Colors\n" at once; "この書式を標準にする" keeps the format
// for new boxes in "Tray\Default".
class CTopicOptionDlg : public QDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 217, IDC_NAME = 1075, IDC_CHOOSE = 1083, IDC_PATH = 1076, IDC_PALETTE = 1078, IDC_FONT = 1007,
        IDC_SIZE = 1000, IDC_RETURN = 1109, IDC_KEIKO = 1121, IDC_SCHEME = 1108, IDC_PREVIEW = 1122,
        IDC_HEADER = 1010, IDC_LINENUM = 1009, IDC_EOF = 1196, IDC_SPACE = 1344, IDC_SPACEHALF = 1343,
        IDC_TAB = 1345, IDC_OWN_TEXT = 1115, IDC_OWN_BACK = 1113, IDC_OWN_MARK = 1116, IDC_RANDOM = 1137,
        IDC_BOXIMAGE = 1187, IDC_TYPE = 1252, IDC_DEFAULT = 3
    };

    explicit CTopicOptionDlg(BoxDialogHost *host, QWidget *parent = nullptr);

    void SetTopic(const CTopic &topic) { m_topic = topic; }
    // The dialog's values into topic; *pathChanged (when given) tells
    // whether the folder changed. The box keeps its open sub-box, moved
    // along with a folder that got a new name.
    void GetTopic(CTopic &topic, int *pathChanged = nullptr) const;
    // all: the whole dialog, else only the preview.
    void RefreshPreview(int all);

    void OnChangeName();
    void OnChooseFolder();
    void OnChangeFont();
    void OnChangeScheme();
    void OnChangePalette();
    void OnOwnColor(int control);
    void OnRandomScheme();
    void OnKeikoColor();
    void OnStoreAsDefault();
    void OnSizeEdited();
    void accept() override;

    QString m_strName;
    QString m_strPath;
    int m_nColor = 0;
    QString m_strFont;
    int m_nEditColor = 0;
    int m_nReturn = 0;
    int m_bHeader = 1;
    int m_bLineNum = 0;
    int m_bPreview = 0;
    int m_bEof = 0;
    int m_nType = -1;
    int m_bDefaultBox = 0;
    QString m_strFontSize;
    int m_bSpace = 0;
    int m_bSpaceHalf = 0;
    int m_bTab = 0;
    QString m_szParent;    // the box folder's parent with one trailing "/"
    int m_bPathFixed = 0;  // the folder no longer follows the name
    QString m_strOrigPath; // the folder the dialog opened with; empty once fixed
    CTopic m_topic;
    COLORREF m_crMark = 0;
    COLORREF m_crBack = 0;
    COLORREF m_crText = 0;
    COLORREF m_crKeiko = 0;
    COLORREF m_crTray = 0;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnInitDialog();
    void UpdateData(bool save);
    void ShowOwnColorControls();
    void LoadSchemeColors();
    void UpdateTypeControls();
    void ApplyDialogColors();
    void DrawPreview(QFrame *frame);
    QFrame *Swatch(int id);
    // Why the folder cannot be this box's; empty when it can.
    QString FolderRefusal() const;
    bool MoveOrMakeFolder();
    void Tell(const QString &text);

    BoxDialogHost *m_host;
    QLineEdit *m_name;
    QLineEdit *m_path;
    QComboBox *m_palette;
    QLabel *m_boxImage;
    QComboBox *m_font;
    QSpinBox *m_size;
    QComboBox *m_return;
    QFrame *m_keiko;
    QComboBox *m_scheme;
    QFrame *m_preview;
    QCheckBox *m_header, *m_lineNum, *m_eof, *m_space, *m_spaceHalf, *m_tab, *m_previewCheck;
    QComboBox *m_type;
    QList<QWidget *> m_ownControls;
    bool m_initialised = false;
};
