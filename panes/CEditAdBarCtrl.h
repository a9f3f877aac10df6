#pragma once

#include <QLabel>
#include <QString>

class CEditAdBar;
class CEditAdBarFrame;

// One text item of the news ticker: an entry's field (items 11, 12, 13 and
// 21; 12 is the headline with its link) or a button (22 " < ", 23 " > ",
// 24 "×").
class CEditAdBarCtrl : public QLabel
{
    Q_OBJECT

public:
    enum : int { kField0 = 11, kHeadline = 12, kField2 = 13, kField3 = 21, kPrevious = 22, kNext = 23, kClose = 24 };
    static constexpr int kTipLength = 80;

    CEditAdBarCtrl(int id, const QString &text, CEditAdBar *bar, CEditAdBarFrame *frame);

    int Id() const { return m_nId; }
    // The text width in the item's font, as last measured.
    int TextWidth() const { return m_nTextWidth; }
    const QString &Link() const { return m_strLink; }
    bool IsHovered() const { return m_bHover; }

    // Field texts get their " - " (after field 0, before field 2).
    void SetText(const QString &text);
    // The headline's address: underlined and clickable with one, its tip
    // the address (cut at 80 characters).
    void SetLink(const QString &link);
    // Runs the item's click: the link, previous, next or close.
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool IsButton() const { return m_nId >= kPrevious; }
    void SetHover(bool hover);
    void UpdateLook();

    const int m_nId;
    CEditAdBar *const m_bar;
    CEditAdBarFrame *const m_frame;
    int m_nTextWidth = 0;
    QString m_strLink;
    bool m_bHover = false;
};
