#pragma once

#include "common/WinTypes.h"

#include <QAbstractTableModel>

class CFileSet;
class CFolderSet;

// The rows of the paper list, read from the paper set of the store on every
// request: the list holds no rows of its own. Past the 365th paper the
// papers fold under one group row (except in title order); every turn of a
// row into a paper index, or back, goes through PaperIndexOfRow and
// RowOfPaper.
class CBinderModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Heading, Date, Size, Kind, Importance, ColumnCount };
    // Rows before the group row.
    static constexpr int kGroupRowsBefore = 365;
    // The paper index of the group row.
    static constexpr int kGroupRow = -2;

    CBinderModel(CFileSet *fileSet, CFolderSet *folderSet, QObject *parent = nullptr);

    // Rows and papers
    bool HasGroupRow() const;
    bool IsGroupRow(int row) const { return HasGroupRow() && row == kGroupRowsBefore; }
    // -1 for no paper, kGroupRow for the group row.
    int PaperIndexOfRow(int row) const;
    int RowOfPaper(int index) const;
    int RowCount() const;
    bool IsGroupOpen() const { return m_groupOpen; }
    void SetGroupOpen(bool open);
    // The list was read again: new rows, new headings.
    void Reload();

    // Row texts as the list shows them.
    QString DisplayText(int row, int column) const;
    // Indent levels: one for the rows after the group row, one more inside
    // a sub-box.
    int Indent(int row) const;
    static QString FormatDate(const FILETIME &creation, const FILETIME &lastWrite);
    static QString FormatSize(DWORD size);
    static QString HeadingText(int column, int sortMode);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A paper's row can be dragged out; the group row cannot.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    CFileSet *m_fileSet;
    CFolderSet *m_folderSet;
    bool m_groupOpen = false;
};
