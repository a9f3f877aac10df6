#pragma once

#include <QDialog>

class CEditCore;
class QCheckBox;
class QRadioButton;

// 整形: tidies the text of a text paper below its heading, or the selected
// part of it, in one of three ways (TextReform), as one replacement and one
// undo step. The heading line is never touched.
class CEditReformDlg : public QDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 307,
        IDC_JOIN = 1005,
        IDC_INDENT = 1006,
        IDC_WRAP = 1007,
        IDC_SELECTION = 1008,
        IDC_INSSPACE = 1231,
    };
    enum Way { Join = 0, Indent = 1, Wrap = 2 };

    CEditReformDlg(CEditCore *editor, QWidget *parent = nullptr);

    void showEvent(QShowEvent *event) override;
    // 実行: reformats and closes; a line length out of range keeps it open.
    void accept() override;

    // The range to reformat ([start, end)); false when there is none.
    bool Range(bool selectionOnly, int &start, int &end) const;
    // Replaces [start, end) by text when it differs, as one undo step, and
    // puts the caret back where the selection began.
    void Apply(int start, int end, const QString &text);

    int m_bSelectionOnly = 0;

private:
    int ChosenWay() const;

    CEditCore *m_editor;
    QRadioButton *m_join;
    QRadioButton *m_indent;
    QRadioButton *m_wrap;
    QCheckBox *m_selection;
    QCheckBox *m_insSpace;
};
