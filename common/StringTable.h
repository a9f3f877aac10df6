#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The numbered user-interface texts of one program. The texts live in
// common/strings/<program>-<area>.tsv and are compiled into every program.
class StringTable
{
public:
    // The table of the running program; "vopa" until setProgram() is called.
    static const StringTable &current();
    static void setProgram(const QString &program);

    // Loads every file of the program from the resource folder.
    static StringTable load(const QString &program, const QString &folder = QStringLiteral(":/strings"));
    // One file of the same form (a language pack); empty when unreadable.
    static StringTable loadFile(const QString &path);

    QString text(int id) const { return m_texts.value(id); }
    bool contains(int id) const { return m_texts.contains(id); }
    int size() const { return int(m_texts.size()); }
    // Numbers that were given more than one text; empty for a sound table.
    const QList<int> &duplicates() const { return m_duplicates; }

private:
    void addFile(const QString &path);

    QHash<int, QString> m_texts;
    QList<int> m_duplicates;
};

// The text of string id of the running program; empty when there is none.
QString LoadString(int id);
