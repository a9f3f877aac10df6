#pragma once

#include <QFont>
#include <QWidget>

class CEditEx;

// The column ruler above the text editor: a tick for every column, a
// longer one every 5 and a numbered line every 10, in the editor's colours
// from where its text begins, and an inverted one-pixel mark at the
// caret's column. The mark follows the caret as it moves and as the text
// scrolls; the numbers are not painted again for it.
class CEditHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 10;

    explicit CEditHeader(QWidget *parent);

    void SetEditor(CEditEx *editor);
    void SetCharWidth(int width);
    int GetCharWidth() const { return m_nCharWidth; }
    // The whole columns that fit.
    int GetVisibleColumns() const;
    // The caret's x in the ruler; -1 when it stands left of the text.
    int CaretMarkX() const;

    int m_bCaretMark = 1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int TextOriginX() const;
    void CaretMoved();

    CEditEx *m_editor = nullptr;
    int m_nCharWidth = 20;
    int m_nLastMark = -1;
    QFont m_font;
};
