#include <QByteArray>
#include <QtGlobal>

namespace {

// The station's own desktop bridge never reaches the developer's X server:
// the tests that need one start an X server of their own and name it (to a
// child of the test program as VOPA_TEST_DISPLAY).
const bool kNoDisplay = [] {
    const QByteArray own = qgetenv("VOPA_TEST_DISPLAY");
    if (own.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", own);
    return true;
}();

} // namespace
