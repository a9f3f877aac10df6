/*
 * Pure rules over a State: which of the three modes a paper offers, which one is shown, and where
 * F5 leads.
 */
#include "store/ViewModes.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "store/CFileSet.h"

namespace {

constexpr int kModes = 3;

} // namespace

bool ViewModes::IsAvailable(const State &state, int mode, bool flag)
{
    // A new paper offers only source, whatever its extension.
    if (state.newPaper)
        return mode == Source;
    // Every other paper offers process, even an Office document with flag set.
    if (mode == Process)
        return true;
    if (CFileSet::IsHtmlExt(state.ext, TRUE))
        return mode == View || mode == Source;
    // With flag, an Office document offers neither view nor source; only the process check above
    // lets it through.
    if (flag && CFileSet::IsOfficeExt(state.ext))
        return false;
    if (CFileSet::IsViewerExt(state.ext))
        return mode == View;
    // Text papers and every other extension.
    return mode == Source;
}

int ViewModes::Current(const State &state, bool flag)
{
    // The editor shown, or no browser, always means source, before any extension rule.
    if (state.editorVisible || !state.browserShown)
        return Source;
    // A paper that offers no view but shows in the browser is taken to be in process mode.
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
    // Two tries reach both of the other modes. Going back adds kModes-1, so from Source (2)
    // forward tries View (0) and then Process (1).
    for (int tries = 0; tries < 2; ++tries) {
        mode = (mode + (forward ? 1 : kModes - 1)) % kModes;
        if (IsAvailable(state, mode, false))
            return mode == current ? -1 : mode;
    }
    // -1 when neither of the other two modes is offered.
    return -1;
}

QString ViewModes::SourceCommandText(const State &state)
{
    return LoadString(!state.newPaper && CFileSet::IsHtmlExt(state.ext, TRUE) ? IDS_SOURCE : IDS_TEXT_INPUT);
}
