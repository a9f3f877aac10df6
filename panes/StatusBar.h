#pragma once

#include "common/WinTypes.h"

#include <QList>
#include <QWidget>

class CFileSet;
class QLabel;

// The status bar along the bottom of the main window: the message part, the
// editor's line and column, a text shown by its first word, and the path
// and character code. Four parts while the editor shows the paper, three
// (without line and column) for the browser.
class StatusBar : public QWidget
{
    Q_OBJECT

public:
    enum { kControlId = 59393 };
    // Show commands of ShowParts.
    enum { SW_HIDE = 0, SW_SHOW = 5 };

    explicit StatusBar(CFileSet *fileSet, QWidget *parent = nullptr);

    // Shows or hides the bar; shown, the parts are laid out for the bar's
    // width: four with the editor in front (editorFlag, except 1 with view
    // mode 0 or 1), else three.
    void ShowParts(int show, int editorFlag, int viewMode);
    // Writes logical part 0 (message), 1 (line and column), 2 (first word
    // shown, whole text as tip) or 3 (path and code).
    void SetPartText(int part, const QString &text, BOOL fourParts);

    int PartCount() const { return m_nParts; }
    // Right edges of the parts, the last one the bar's width: the
    // computed edges, moved left where a part after the message needs room
    // for its text; the path's part gives way to the message's own place
    // as far as the message's text needs it, keeping at least its own and
    // its last word.
    QList<int> PartEdges() const;
    QString PartText(int physicalPart) const;
    QString PartTip(int physicalPart) const;
    bool PartHasIcon(int physicalPart) const;

    static QList<int> ComputeEdges(int width, bool fourParts);

    // As high as the parts' font needs, 20 pixels at least.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void LayoutParts();
    // The parts' text in the colour the bar's face is drawn with.
    void TakeFaceColours();
    // How wide a part's text is drawn; 0 when it is empty.
    int TextWidth(int physicalPart) const;
    // As wide, for the text's last word only.
    int LastWordWidth(int physicalPart) const;
    void SetPhysical(int part, const QString &text, const QString &tip);

    CFileSet *m_fileSet;
    QList<QLabel *> m_parts;
    QLabel *m_icon = nullptr;
    int m_nParts = 4;
};
