/*
 * Holds one box's settings and gives it an identifier that no other box in the list already uses.
 */
#include "store/CTopic.h"

#include "store/CFolderSet.h"
#include "store/StoreRandom.h"

CTopic::CTopic()
    : m_strFont(QStringLiteral("ＭＳ ゴシック"))
{
}

void CTopic::SetName(const QString &name)
{
    m_strName = name;
    m_strCurrentName = name;
}

void CTopic::SetPath(const QString &path)
{
    m_strPath = path;
    m_strCurrentPath = path;
}

void CTopic::CreateID(const CFolderSet &boxes)
{
    int id;
    do {
        id = StoreRandom::next();
        // Draws again until the ID is free in boxes; a draw of 0 is turned into 1.
        if (id == 0)
            id = 1;
    } while (boxes.FindTopicByID(id) >= 0);
    m_nID = id;
}
