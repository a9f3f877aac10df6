#pragma once

#include <QString>

// A folder that is the user's alone (the runtime folder, the backup
// folder): made 0700 where it is missing, closed to others where it is the
// user's and open to them, and refused where another user made it or a
// link or anything but a folder stands in its place.
class PrivateFolder
{
public:
    // Whether path is such a folder now; its parent must be there. On
    // failure errno says why: EACCES for a folder not the user's.
    static bool Ensure(const QString &path);
};
