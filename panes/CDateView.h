#pragma once

#include <QPointer>
#include <QWidget>

// The date view of the list dock: it holds the date tree across its width
// from 18 pixels below its top; the band above stays empty.
class CDateView : public QWidget
{
    Q_OBJECT

public:
    explicit CDateView(QWidget *parent = nullptr) : QWidget(parent) {}

    void SetTree(QWidget *tree);
    QWidget *Tree() const { return m_tree; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_tree;
};
