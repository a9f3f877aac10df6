#pragma once

#include <QByteArray>
#include <QMutex>

#include <map>
#include <memory>

namespace CodeTables {

// The table of a kind for a code, built from iconv the first time a code
// asks and kept for the program's life; a code iconv cannot build it for
// gets none, and is not asked again. A Table befriends this and has a
// constructor taking the code and a Fill() that says whether it was built.
template <class Table>
const Table *Of(const QByteArray &code)
{
    static QMutex mutex;
    static std::map<QByteArray, std::unique_ptr<Table>> tables;
    const QMutexLocker lock(&mutex);
    auto it = tables.find(code);
    if (it == tables.end()) {
        std::unique_ptr<Table> table(new Table(code));
        if (!table->Fill())
            table.reset();
        it = tables.emplace(code, std::move(table)).first;
    }
    return it->second.get();
}

} // namespace CodeTables
