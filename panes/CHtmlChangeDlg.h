#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;

// How a text paper becomes an HTML page: the choices of the conversion
// question, passed on to the naming that writes the page.
struct HTMLCONVERTOPTIONS
{
    int bPlain = 0;      // no line-height style
    int bAsNewPaper = 0; // the text paper stays; the page is a new paper
    int bLinks = 0;      // the body also gets links to the other papers
};

// "加工する": asked when a text paper is switched to editing in the browser,
// which first turns it into an HTML page. The answers are kept in section
// "Setting" (HtmlLine, HtmlCopy, HtmlLink) for the next time.
class CHtmlChangeDlg : public QDialog
{
    Q_OBJECT

public:
    enum { IDD = 380, IDC_KEEPTEXT = 1269, IDC_SPACED = 1270, IDC_TIGHT = 1271, IDC_HEADLINK = 1406 };

    explicit CHtmlChangeDlg(QWidget *parent = nullptr);

    // The answers as the conversion takes them (read after "変換！").
    HTMLCONVERTOPTIONS Options() const;

    // "変換！": the choices are read and kept.
    void accept() override;

    int m_nLineSpacing = 0; // 0 spaced lines, 1 tight lines
    int m_bKeepText = 0;
    int m_bHeadLink = 0;

private:
    void OnInitDialog();

    QRadioButton *m_spaced;
    QRadioButton *m_tight;
    QCheckBox *m_keepText;
    QCheckBox *m_headLink;
};
