#pragma once

#include <QWidget>

// A 16 x 16 close button with a cross, raised (or flat with
// SetFlatStyle). A click completed on it tells its parent, after the
// click's own event, through clicked().
class CCloseBtn : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSize = 16;

    explicit CCloseBtn(QWidget *parent = nullptr);

    void SetFlatStyle(bool flat);
    bool IsFlat() const { return m_bFlat; }
    bool IsPressed() const { return m_bPressed; }

signals:
    // Delivered queued, as a posted message is.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Where a press counts as on the button.
    QRect HitRect() const;
    void DrawCross(QPainter &painter, const QRect &box) const;

    bool m_bRepaint = false;
    bool m_bFlat = false;
    bool m_bPressed = false;
};
