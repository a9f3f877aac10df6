#pragma once

#include "platform/FolderLevel.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// One node of the box menu: a folder with its name, its images and, once
// its folder was read, its sub-folders. The menu reads one level at a time,
// when it opens.
class CListMenuItem
{
public:
    // Whether the folder holds sub-folders the menu lists.
    enum class Children : quint8 { Unknown, None, Some };

    // The items of a level read from folder, in the order of the entries;
    // the names move into them. They take room's place when it has enough.
    static std::vector<CListMenuItem> ItemsOf(const QString &folder, QList<FolderLevel::Entry> entries,
                                              std::vector<CListMenuItem> room = {});
    // FolderLevel's answer (-1, 0, 1) as the item tells it.
    static Children ChildrenOf(int hasChildren)
    {
        return hasChildren == 0 ? Children::None : hasChildren == 1 ? Children::Some : Children::Unknown;
    }
    // The path of name in folder.
    static QString Joined(const QString &folder, const QString &name);

    CListMenuItem() = default;
    // The item name in folder, at place id of its level.
    CListMenuItem(int id, QString name, int image, int selImage, const QString &folder, Children has)
        : m_name(std::move(name)), m_path(folder), m_id(id), m_selImage(selImage), m_image(image), m_inFolder(true),
          m_hasChildren(has)
    {
    }
    virtual ~CListMenuItem() = default;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    QString GetName() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }
    int GetSelImage() const { return m_selImage; }
    void SetSelImage(int image) { m_selImage = image; }
    int GetImage() const { return m_image; }
    void SetImage(int image) { m_image = image; }
    // The item's folder: the one set, or its name in the folder that holds
    // it, joined when asked.
    QString GetPath() const { return m_inFolder ? Joined(m_path, m_name) : m_path; }
    void SetPath(const QString &path)
    {
        m_path = path;
        m_inFolder = false;
    }
    // The item is its name in folder: siblings share the folder's string,
    // and only the paths asked for are made.
    void SetFolder(const QString &folder)
    {
        m_path = folder;
        m_inFolder = true;
    }
    // Whether path is the item's folder, or lies inside it; neither makes
    // the item's path.
    bool IsAt(QStringView path) const;
    bool IsAbove(QStringView path) const;
    std::vector<CListMenuItem> &GetChildren() { return m_children; }
    const std::vector<CListMenuItem> &GetChildren() const { return m_children; }
    int AddChild(const CListMenuItem &item)
    {
        m_children.push_back(item);
        return 1;
    }
    // Whether the folder was read: its children are the whole level.
    bool IsRead() const { return m_read; }
    void SetRead(bool read) { m_read = read; }
    Children HasChildren() const
    {
        if (!m_read)
            return m_hasChildren;
        return m_children.empty() ? Children::None : Children::Some;
    }
    void SetHasChildren(Children has) { m_hasChildren = has; }

private:
    // The length of the item's path when path begins with it, else -1.
    qsizetype PrefixOf(QStringView path) const;

    QString m_name;
    QString m_path; // the item's folder, or the one holding it
    std::vector<CListMenuItem> m_children;
    int m_id = 0; // its place in its level
    int m_selImage = -1;
    int m_image = -1;
    bool m_inFolder = false;
    bool m_read = false;
    Children m_hasChildren = Children::Unknown;
};

// A level's items handed whole from the thread that read them to the menu.
using FolderLevelItems = std::shared_ptr<std::vector<CListMenuItem>>;
