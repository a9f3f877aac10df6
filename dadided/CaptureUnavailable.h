#pragma once

#include "dadided/CaptureSequence.h"

class CMainWnd;

// The capture sequence of a station that cannot capture yet: every capture
// ends in the failure notice, never in a false success, and a one-shot
// window then goes, which ends its process.
class CaptureUnavailable final : public CaptureSequence
{
public:
    explicit CaptureUnavailable(CMainWnd &station) : m_station(station) {}

    void StartOneShot(const DadidedCommandLine &command) override;
    void OnCommand(int command) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data) override;

private:
    void Fail();

    CMainWnd &m_station;
};
