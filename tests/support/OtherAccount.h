#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

#include <utility>

// Another local account of the machine ("nobody"), for what the user's
// files let the other users of a shared machine do. Switching to it needs
// root, as the tests run in CI.
namespace OtherAccount {

// Empty where the account can be tried here, else why not.
QString whyNot();
// Whether the account can read the file at path.
bool reads(const QString &path);

// While it lives the machine is as Debian sets up a user: the umask is 022
// and the test's private home, with its data folder, is open to others as
// useradd -m makes a home (0755). Both are put back after.
class SharedHome
{
public:
    SharedHome();
    ~SharedHome();
    SharedHome(const SharedHome &) = delete;
    SharedHome &operator=(const SharedHome &) = delete;

private:
    mode_t m_umask;
    QList<std::pair<QString, mode_t>> m_modes;
};

} // namespace OtherAccount
