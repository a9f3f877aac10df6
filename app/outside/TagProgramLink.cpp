#include "app/outside/TagProgramLink.h"

#include "app/frame/CIVApp.h"
#include "app/frame/CMainFrame.h"
#include "common/Names.h"
#include "platform/gui/AfterFirstPaint.h"
#include "platform/ipc/IpcClient.h"

#include <QCursor>

#include <utility>

TagProgramLink::TagProgramLink(CMainFrame &frame)
    : m_frame(frame)
{
    AfterFirstPaint::Run(&frame, [this] {
        m_painted = true;
        if (std::exchange(m_startPending, false))
            StartTagProgram();
    });
}

quint64 TagProgramLink::FindTagWindow()
{
    return FindWindow(VopaNames::kTagClass, VopaNames::kTagClass);
}

bool TagProgramLink::StartTagProgram()
{
    if (!m_painted) {
        m_startPending = true;
        return true;
    }
    return CIVApp::StartProgram(VopaNames::kTagProgram);
}

bool TagProgramLink::PostToTagWindow(quint64 window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(window, message, wParam, lParam);
}

QPoint TagProgramLink::CursorPos()
{
    return QCursor::pos();
}

void TagProgramLink::FocusPaperView()
{
    m_frame.FocusPaperView();
}

void TagProgramLink::FocusMainWindow()
{
    // The frame would hand the keyboard on to the paper's view at once; the
    // way round it would take it from the editor for a moment, and the input
    // method then commits the composition being typed there.
    m_frame.FocusPaperView();
}
