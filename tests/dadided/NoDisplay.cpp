#include <QtGlobal>

namespace {

// The station's own desktop bridge never reaches the developer's X server:
// the tests that need one start an X server of their own and name it.
const bool kNoDisplay = [] {
    qunsetenv("DISPLAY");
    return true;
}();

} // namespace
