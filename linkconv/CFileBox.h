#pragma once

#include <QColor>
#include <QListWidget>

// The converter's list of files: each row is a path with its latest result,
// drawn as the result's coloured label followed by the file's name.
class CFileBox : public QListWidget
{
    Q_OBJECT

public:
    explicit CFileBox(QWidget *parent = nullptr);

    void AddPath(const QString &path);
    QString PathAt(int row) const;
    int ResultAt(int row) const;
    void SetResult(int row, int result);
    // Every row back to "not converted yet".
    void ClearResults();

    // The label of a result ("(完了)", ...), empty for results without one,
    // and its colour.
    static QString Label(int result);
    static QColor LabelColor(int result);
};
