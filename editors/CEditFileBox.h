#pragma once

#include <QRect>
#include <QWidget>

class CEditEx;
class CEditFileList;
class CEditFrame;

// The attachment strip beside the text editor: the open paper's links to
// files ("file://" lines of its text) with their icons. Open, it shows the
// list under a caption with a close box; closed, a narrow caption tells
// whether the paper has links. Its rows open (a path in a box inside the
// program, others through the desktop, and only after a question when
// opening would run a program), are removed from the text, drag out as
// files; files dropped on it become links. Window\Attach Show keeps
// whether it is open.
class CEditFileBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kClosedSize = 17;
    static constexpr int kOpenSize = 100;
    static constexpr int kMaxLinks = 260;

    CEditFileBox(CEditFrame *frame, CEditEx *editor, QWidget *parent = nullptr);

    // Lists the links of text (empty: the editor's text), keeps the open
    // paper's attachment flag with them and lays the paper area out again
    // when the strip comes or goes (always with forceLayout).
    void RefreshFromText(const QString &text, bool forceLayout);
    // The same with the links read already (FileLinks::Parse of the text,
    // as a page's where the paper is one, the paper itself left out).
    void RefreshFromLinks(const QStringList &links, bool forceLayout);
    // Removes "file://" and the path from the text (the line's breaks
    // stay), as a cut of one undo step.
    void RemoveLink(const QString &path);
    void OpenLink(const QString &path);
    // Opens or closes the strip and keeps the choice.
    void SetOpen(bool open);
    bool IsOpen() const { return m_bOpen; }
    bool HasLinks() const { return m_bHasLinks; }
    int LinkCount() const { return m_nLinks; }
    CEditFileList *List();
    // The closed strip's caption for its side (Window\Attach Aline).
    QRect CaptionRect() const;
    QRect CloseBoxRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void PaintClosed(QPainter &p);
    QRect ListRect() const;
    void AddDroppedFiles(const QStringList &paths);

    CEditFrame *const m_frame;
    CEditEx *const m_editor;
    CEditFileList *m_list = nullptr;
    bool m_bOpen = true;
    bool m_bHasLinks = false;
    bool m_bHover = false;
    int m_nLinks = 0;
};
