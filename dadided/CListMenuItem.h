#pragma once

#include <QList>
#include <QString>

// A node of the station's list menu: a number, a name, the image of the
// normal and of the highlighted item (-1 none) and the children in order,
// held by value. It holds its whole subtree, read at once; the box menu's
// node (panes/CListMenuItem) knows its folder and is read when it opens.
class CListMenuItem
{
public:
    CListMenuItem() = default;
    explicit CListMenuItem(const QString &name, int number = 0) : m_nNumber(number), m_strName(name) {}

    int GetNumber() const { return m_nNumber; }
    void SetNumber(int number) { m_nNumber = number; }
    const QString &GetName() const { return m_strName; }
    void SetName(const QString &name) { m_strName = name; }
    int GetImage() const { return m_nImage; }
    void SetImage(int image) { m_nImage = image; }
    int GetSelectedImage() const { return m_nSelectedImage; }
    void SetSelectedImage(int image) { m_nSelectedImage = image; }

    QList<CListMenuItem> &Children() { return m_children; }
    const QList<CListMenuItem> &Children() const { return m_children; }
    void AddChild(const CListMenuItem &child) { m_children.append(child); }
    bool HasChildren() const { return !m_children.isEmpty(); }

private:
    int m_nNumber = 0;
    QString m_strName;
    int m_nSelectedImage = -1;
    int m_nImage = -1;
    QList<CListMenuItem> m_children;
};
