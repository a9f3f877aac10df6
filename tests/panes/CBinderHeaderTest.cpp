// The paper list's headings measured in their own face keep the height Qt
// gives them.

#include "panes/CBinderHeader.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

TEST(CBinderHeaderTest, TheHeadingsKeepTheHeightQtGivesThem)
{
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({QString::fromUtf8("見出し"), QString::fromUtf8("日付"), QStringLiteral("Size"),
                                     QString::fromUtf8("重要度")});
    CBinderHeader ours;
    QHeaderView qts(Qt::Horizontal);
    for (QHeaderView *header : {static_cast<QHeaderView *>(&ours), &qts}) {
        header->setFont(QFont(QStringLiteral("IPAPGothic"), 9));
        header->setModel(&model);
    }
    EXPECT_EQ(ours.sizeHint().height(), qts.sizeHint().height());
    for (int section = 0; section < model.columnCount(); ++section) {
        const int text = ours.fontMetrics().horizontalAdvance(model.headerData(section, Qt::Horizontal).toString());
        EXPECT_GE(ours.sectionSizeHint(section), text) << section;
    }
}
