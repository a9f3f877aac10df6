#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

// 簡易表の作成: the columns, rows, line thickness, width (per cent or
// pixels) and caption of a table for the HTML editor. Out-of-range values
// are named in one message; the dialog closes either way, and the caller
// inserts only a table within range.
class CEditTableDlg : public QDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 492,
        IDC_TITLE = 1373,
        IDC_COLUMNS = 1315,
        IDC_ROWS = 1366,
        IDC_BORDER = 1368,
        IDC_WIDTH = 1370,
        IDC_UNIT = 1372,
    };
    static constexpr int kMinWidth = 10;

    // viewWidth: the width of the HTML view, which bounds a width in pixels.
    explicit CEditTableDlg(int viewWidth, QWidget *parent = nullptr);

    void showEvent(QShowEvent *event) override;
    void accept() override;
    // The unit chosen: the width and its range follow.
    void SetUnit(int unit);
    // The largest width the unit allows; a width in pixels never less
    // than the smallest one.
    int WidthMaximum() const;
    // The string id that names what is out of range; 0 when nothing is.
    static int RangeMessage(int columns, int rows, int border);

    int m_nRows = 2;
    int m_nColumns = 2;
    int m_nBorder = 1;
    int m_nWidth = 80;
    QString m_strTitle;
    int m_nUnit = 0; // 0 per cent, 1 pixels

private:
    void ReadMembers();
    void ShowMembers();

    const int m_nViewWidth;
    QLineEdit *m_title;
    QLineEdit *m_columns;
    QLineEdit *m_rows;
    QLineEdit *m_border;
    QLineEdit *m_width;
    QComboBox *m_unit;
};
