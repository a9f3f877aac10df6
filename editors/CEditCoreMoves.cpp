// The caret's moves of the editor's commands: to the start, the end or a
// line of the text, and from word to word; and opening the address under
// the caret.

#include "editors/CEditCore.h"

#include "editors/CEditFrame.h"
#include "platform/VopaSet.h"
#include "store/codec/Cp932.h"

namespace {

// Lines are read at most this far for word moves.
constexpr int kWordLineLimit = 500;

bool isWordStart(QStringView text, int at)
{
    if (at <= 0 || at >= text.size())
        return false;
    const int kind = Cp932::charClass(text.sliced(at));
    return kind != Cp932::charClass(text.sliced(at - 1)) && kind != Cp932::Space;
}

} // namespace

QString CEditCore::LineForWords(int line) const
{
    const int start = LineIndex(line);
    return start < 0 ? QString() : GetTextRange(start, start + std::min(LineLength(line), kWordLineLimit));
}

void CEditCore::OnGoToStart()
{
    SetSel(0, 0, TRUE);
    Redraw();
    FocusEditor();
}

void CEditCore::OnGoToEnd()
{
    const int end = GetWindowTextLength();
    SetSel(end, end, TRUE);
    Redraw();
    FocusEditor();
}

void CEditCore::GoToLine(int line)
{
    if (line < 0 || line >= GetLineCount()) {
        Beep();
        return;
    }
    const int start = LineIndex(line);
    SetSel(start, start, TRUE);
    Redraw();
    FocusEditor();
}

void CEditCore::OnWordForward()
{
    int s, e;
    GetSel(s, e);
    const int line = LineFromChar(e);
    const int lineStart = LineIndex(line);
    // The line, two line feeds for its break (a word ends there), and the
    // next line.
    QString work = LineForWords(line);
    const bool hasNext = line + 1 < GetLineCount();
    if (hasNext && LineHasBreak(line))
        work += QStringLiteral("\n\n");
    if (hasNext)
        work += LineForWords(line + 1);
    int target = int(work.size());
    for (int at = e - lineStart + 1; at < work.size(); ++at) {
        if (isWordStart(work, at)) {
            target = at;
            break;
        }
    }
    SetSel(s == e ? lineStart + target : s, lineStart + target, TRUE);
    Redraw();
}

void CEditCore::OnWordBack()
{
    int s, e;
    GetSel(s, e);
    const int line = LineFromChar(s);
    QString work;
    int lineStart = LineIndex(line);
    if (line > 0) {
        work = LineForWords(line - 1);
        if (LineHasBreak(line - 1))
            work += QStringLiteral("\n\n");
        lineStart = LineIndex(line - 1);
    }
    work += LineForWords(line);
    int target = 0;
    for (int at = std::min(s - lineStart, int(work.size())) - 1; at > 0; --at) {
        if (isWordStart(work, at)) {
            target = at;
            break;
        }
    }
    SetSel(s == e ? lineStart + target : e, lineStart + target, TRUE);
    Redraw();
}

BOOL CEditCore::OpenUrlUnderCaret()
{
    const QString link = StripMarkers(m_strLinkUnderCaret);
    if (link.isEmpty())
        return FALSE;
    const bool web = link.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
                     || link.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)
                     || link.startsWith(QLatin1String("ftp:"), Qt::CaseInsensitive);
    QString mailer;
    __GetProfileString(QStringLiteral("Option"), QStringLiteral("Mailer"), mailer);
    // Only a strictly parsed web address, or a plain mail address handed to
    // the mail program as one argument, ever leaves.
    const NavigationPolicy::Launch launch =
        NavigationPolicy::launchFor(web ? link : QStringLiteral("mailto:") + link, mailer);
    if (launch.kind == NavigationPolicy::Launch::None) {
        Beep();
        return FALSE;
    }
    if (m_pFrame)
        m_pFrame->LaunchOutside(launch);
    return TRUE;
}
