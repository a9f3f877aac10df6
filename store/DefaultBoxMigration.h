#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// Moving the folders of the two default boxes (標準, ID 1000, and ゴミ箱, ID
// 2000) out of the public documents folder, which every user of the
// computer can read, into "Vopa Data" of the user's own documents. The
// state lives in Setting/PubDocStatus and Setting/PubDocCheck (month x 100
// + day of the last question):
//   1 offered (set outside), 2 cancelled (asked again the next day),
//   5 moved, 6 re-pointed, 7 declined, 8 nothing can move, 9 a move failed.
// 0, 5, 6, 7 and 8 end the work at once.
class DefaultBoxMigration
{
public:
    // The user's answer to the question.
    enum Choice { Cancelled = 0, Move = 1, DoNotMove = 7 };

    struct Outcome
    {
        QStringList warnings; // failed moves, to be shown with a warning icon
        QString notice;       // the success message
        bool asked = false;
        // The box records in the settings changed: the box list is to be
        // loaded again.
        bool reload = false;
    };

    // shared: the public documents folder; documents: the user's own. ask
    // runs the question when it is due and answers its Choice.
    static Outcome Run(const QString &shared, const QString &documents, const QDate &today,
                       const std::function<int()> &ask);
};
