#include "dadided/CaptureUnavailable.h"

#include "dadided/CMainWnd.h"

void CaptureUnavailable::Fail()
{
    m_station.ShowDadidedMessage(false);
    if (m_station.IsOneShot())
        m_station.close();
}

void CaptureUnavailable::StartOneShot(const DadidedCommandLine &)
{
    Fail();
}

void CaptureUnavailable::OnCommand(int)
{
    Fail();
}

LRESULT CaptureUnavailable::OnMessage(UINT message, WPARAM, LPARAM, const QByteArray &)
{
    // Settings the capture would read again have nothing to update here.
    if (message == WM_VOPA_RELOADCHARSET)
        return 0;
    Fail();
    return 0;
}
