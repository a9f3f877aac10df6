#include "store/ViewModes.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/CFileSet.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kModes = 3;
// The command of each mode, by mode.
constexpr std::array<UINT, kModes> kModeCommands = {ViewModes::kViewCommand, ViewModes::kProcessCommand,
                                                    ViewModes::kSourceCommand};

} // namespace

bool ViewModes::IsAvailable(const State &state, int mode, bool flag)
{
    if (state.newPaper)
        return mode == Source;
    if (mode == Process)
        return true;
    if (CFileSet::IsHtmlExt(state.ext, TRUE))
        return mode == View || mode == Source;
    if (flag && CFileSet::IsOfficeExt(state.ext))
        return false;
    if (CFileSet::IsViewerExt(state.ext))
        return mode == View;
    // Text papers and every other extension.
    return mode == Source;
}

int ViewModes::Current(const State &state, bool flag)
{
    if (state.editorVisible || !state.browserShown)
        return Source;
    if (!IsAvailable(state, View, flag))
        return Process;
    if (state.htmlEdit && IsAvailable(state, Process, false))
        return Process;
    return View;
}

int ViewModes::Step(const State &state, bool forward)
{
    const int current = Current(state, false);
    int mode = current;
    for (int tries = 0; tries < 2; ++tries) {
        mode = (mode + (forward ? 1 : kModes - 1)) % kModes;
        if (IsAvailable(state, mode, false))
            return mode == current ? -1 : mode;
    }
    return -1;
}

UINT ViewModes::CommandOf(int mode)
{
    return kModeCommands[size_t(std::clamp(mode, int(View), int(Source)))];
}

int ViewModes::ModeOfCommand(UINT command)
{
    const auto found = std::find(kModeCommands.begin(), kModeCommands.end(), command);
    return found == kModeCommands.end() ? -1 : int(found - kModeCommands.begin());
}

QString ViewModes::SourceCommandText(const State &state)
{
    return LoadString(!state.newPaper && CFileSet::IsHtmlExt(state.ext, TRUE) ? IDS_SOURCE : IDS_TEXT_INPUT);
}
