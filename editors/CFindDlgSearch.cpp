// The find dialog's searches: find next and previous with their
// continuation into other papers and boxes, replace hit by hit and all at
// once, the batch search and the opening of its rows.

#include "editors/CFindDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CFindReplaceDlg.h"
#include "editors/CFindResultBox.h"
#include "editors/FindHost.h"
#include "editors/IPageFind.h"
#include "platform/WholeFile.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "store/BatchSearchThread.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"
#include "store/HitRefind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

namespace {

// A worker that does not stop within this time is left to end by itself.
constexpr int kStopWaitMs = 2000;

// Only plain text (".txt" in any case) and the extensions CFileSet::IsHtmlExt accepts pass, so
// Continue skips every other paper before it reads the file.
bool isTextOrHtml(const QString &ext)
{
    return ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0 || CFileSet::IsHtmlExt(ext, TRUE);
}

// Replaces the editor's selection as one step of its undo list.
void replaceSelection(CEditEx *editor, const QString &text)
{
    // The undo step is opened before the text changes and closed only after the inserted text is
    // recorded, so one undo takes back the whole replacement, whether it is a single hit or the
    // span that ReplaceAll rewrote.
    editor->BeginUndo();
    editor->ReplaceSel(text);
    editor->Redraw();
    editor->SetInsertedText(text);
    editor->AddUndo(CUndo::KindPlain);
}

} // namespace

BOOL CFindDlg::FindNext(BOOL allowContinue)
{
    return Find(true, allowContinue);
}

BOOL CFindDlg::FindPrevious(BOOL allowContinue)
{
    return Find(false, allowContinue);
}

// Find uses this to decide whether to ask the browser when the editor is hidden.
bool CFindDlg::IsOpenPaperHtml() const
{
    return CFileSet::IsHtmlExt(m_host->Papers().GetPaperExt(CFileSet::kCurrent), TRUE);
}

// The order of tries is fixed: the visible editor first, then the browser for an HTML paper, and
// only then Continue. A browser search returns TRUE at once because its answer comes later and its
// callback carries the search on by itself.
BOOL CFindDlg::Find(bool down, BOOL allowContinue)
{
    m_host->LeaveLinkBoxMode();
    CFileSet &files = m_host->Papers();
    // A new, unsaved paper is refused here only when continuation cannot happen (a replace, or
    // continuation off). Otherwise the editor is searched first, and Continue then starts from the
    // first or last paper of the box.
    if (files.IsNewPaper() && (m_bLastReplace || !m_bFindContinue)) {
        MessageBeep();
        return FALSE;
    }
    const FindPattern pattern(m_strFindText, Options());
    CEditEx *editor = m_host->Editor();
    if (editor && editor->isVisible()) {
        // In replace mode a hit in the editor starts the hit-by-hit question loop at that hit.
        if (FindInEditor(pattern, down)) {
            if (m_bLastReplace)
                ReplaceSeries(pattern, down);
            return TRUE;
        }
    } else if (IsOpenPaperHtml()) {
        if (IPageFind *finder = m_host->PageFinder()) {
            FindInBrowser(finder, down, allowContinue);
            return TRUE;
        }
    }
    return Continue(down, allowContinue);
}

bool CFindDlg::FindInEditor(const FindPattern &pattern, bool down)
{
    CFileSet &files = m_host->Papers();
    // With the date filter on, the open paper itself must lie in the range. Otherwise it counts as
    // having no hit, so Find goes on into Continue. A new paper has no file data and is exempt.
    if (DateFilterOn() && !files.IsNewPaper()) {
        const FILEDATA *paper = files.GetFileData(CFileSet::kCurrent);
        if (!paper || !FindDateRange::FromSettings().Contains(FindDateRange::DayOf(*paper)))
            return false;
    }
    CEditEx *editor = m_host->Editor();
    // The hit's positions in the prepared text are used directly as editor offsets for the
    // selection.
    const QString prepared = pattern.Prepare(editor->GetWindowText());
    int start = 0, end = 0;
    editor->GetSel(start, end);
    // Replace mode starts at the selection's start going down and at its end going up, so the hit
    // already selected is found again and offered. Plain finding starts past the selection.
    // Example: with 10..14 selected going down, finding searches from 14 and replacing from 10.
    const FindHit hit = down ? pattern.Find(prepared, m_bLastReplace ? start : end, false)
                             : pattern.FindLast(prepared, m_bLastReplace ? end : start);
    if (!hit)
        return false;
    editor->SetSel(int(hit.pos), int(hit.end()), TRUE);
    editor->Redraw();
    m_host->FocusPaperView();
    return true;
}

void CFindDlg::FindInBrowser(IPageFind *finder, bool down, BOOL allowContinue)
{
    // The callback holds a QPointer because the dialog may be gone when the page answers. A miss
    // goes on through Continue with the same direction and permission.
    auto done = [self = QPointer<CFindDlg>(this), finder, down, allowContinue](bool found) {
        if (!self)
            return;
        if (!found) {
            self->Continue(down, allowContinue);
            return;
        }
        self->m_host->FocusPaperView();
        // The question waits until the engine's answer has returned.
        if (self->m_bLastReplace)
            QMetaObject::invokeMethod(
                self, [self, finder, down] { self->ReplaceInBrowser(finder, down); }, Qt::QueuedConnection);
    };
    if (down)
        finder->FindNext(m_strFindText, m_bLastReplace, std::move(done));
    else
        finder->FindPrevious(m_strFindText, m_bLastReplace, std::move(done));
}

// Walks the rows of the box in use from the paper after (or before) the open one, and opens the
// first readable text or HTML paper that passes the date filter and whose file holds the text. It
// then calls Find with allowContinue FALSE, so a miss inside that paper beeps instead of starting
// another walk. At a box's end it moves to the next or previous box.
BOOL CFindDlg::Continue(bool down, BOOL allowContinue)
{
    // Replace series and searches without continuation stay in the open paper.
    if (m_bLastReplace || !m_bFindContinue || !allowContinue) {
        MessageBeep();
        return FALSE;
    }
    CFileSet &files = m_host->Papers();
    CFolderSet &boxes = m_host->Boxes();
    const int step = down ? 1 : -1;
    PaperSearch search(m_strFindText, Options(), QString());
    const FindDateRange dates = FindDateRange::FromSettings();
    bool asked = false;
    // Example: with row 4 open going up the walk starts at row 3. A new paper starts at row 0
    // going down and at the last row going up.
    int i = files.IsNewPaper() ? (down ? 0 : files.GetPaperCount() - 1) : files.GetCurSel() + step;
    for (;;) {
        for (; i >= 0 && i < files.GetPaperCount(); i += step) {
            const FILEDATA *paper = files.GetFileData(i);
            if (!paper || paper->isFolder || paper->placeholder || !isTextOrHtml(paper->ext))
                continue;
            if (DateFilterOn() && !dates.Contains(FindDateRange::DayOf(*paper)))
                continue;
            // One markup rule both ways: HTML papers not shown as source.
            const bool htmlMode = CFileSet::IsHtmlExt(paper->ext, TRUE) && m_host->GetViewMode() != 2;
            const QString path = paper->path;
            // The file is checked on disk before anything is opened, so papers without a hit are
            // passed over without being loaded into the view.
            if (!search.FileContains(path, htmlMode, m_host->FileCharset(path)))
                continue;
            m_host->PlaySound(LoadString(IDS_SOUND_RECENT));
            // A paper that fails to open is skipped and the walk goes on.
            if (!m_host->OpenPaper(i))
                continue;
            if (CEditEx *editor = m_host->Editor()) {
                // The caret goes to the start when going down and to the end when going up, so the
                // Find that follows selects the paper's first or last hit.
                const int caret = down ? 0 : editor->GetWindowTextLength();
                editor->SetSel(caret, caret, TRUE);
            }
            Find(down, FALSE);
            return TRUE;
        }
        const int box = boxes.GetCurSel();
        // Example: with three boxes, box 2 going down (or box 0 going up) is the edge, so the user
        // is told and the walk stops.
        if (down ? box >= boxes.GetCount() - 1 : box <= 0) {
            Prompt::Information(m_host->Window(), down ? IDS_SEARCHED_TO_LAST_BOX : IDS_SEARCHED_TO_FIRST_BOX);
            return FALSE;
        }
        // The question is asked once per call. After OK, any further boxes are entered without
        // asking again.
        if (!asked) {
            const QString question = LoadString(down ? IDS_ASK_NEXT_BOX : IDS_ASK_PREVIOUS_BOX);
            if (Prompt::Question(m_host->Window(), question, Prompt::OkCancel, Prompt::Ok) != Prompt::Ok)
                return FALSE;
            asked = true;
        }
        // The loop keeps the same CFileSet reference and restarts at its first or last row,
        // relying on it to list the newly selected box's papers.
        m_host->SelectBox(box + step);
        i = down ? 0 : files.GetPaperCount() - 1;
    }
}

// ---- replace ------------------------------------------------------------------------

bool CFindDlg::CanReplace(bool inBrowser)
{
    // The browser shows the page while the editor, hidden, holds its
    // source: there only the paper's write protection counts.
    CEditEx *editor = m_host->Editor();
    // The editor must exist and not be read-only. For editing in the editor it must also be
    // enabled; in the browser the hidden editor's state does not count.
    if (editor && !editor->IsReadOnly() && (inBrowser || editor->isEnabled()))
        return true;
    Prompt::Information(m_host->Window(), IDS_REPLACE_WRITE_PROTECTED);
    return false;
}

// Returns Accepted, CFindReplaceDlg::kSkip or Rejected. Escape and closing the window go through
// OnCancel, so they give Rejected.
int CFindDlg::AskReplace()
{
    CFindReplaceDlg question(m_host->Window());
    return Prompt::Run(question);
}

void CFindDlg::ReplaceSeries(const FindPattern &pattern, bool down)
{
    // One question per hit, in a loop: each answer moves on to the next hit
    // until the user stops or no hit is left.
    CEditEx *editor = m_host->Editor();
    for (;;) {
        if (!CanReplace(false))
            return;
        int start = 0, end = 0;
        editor->GetSel(start, end);
        const int answer = AskReplace();
        // The hit is selected and drawn again after the modal question closes, whichever button
        // ended it.
        editor->SetSel(start, end, TRUE);
        editor->Redraw();
        if (answer == QDialog::Rejected)
            return;
        // A skip moves past the hit's own length and a replace moves past the replacement's
        // length. Example: hit 10..14 replaced by six characters puts the caret at 16 going down.
        // Going up the caret stays at 10, so the next upward search ends before the changed text.
        int skip = end - start;
        if (answer == QDialog::Accepted) {
            const QString replacement =
                pattern.Replacement(m_strReplaceText, QStringView(editor->GetWindowText()).sliced(start, end - start));
            replaceSelection(editor, replacement);
            skip = int(replacement.size());
        }
        const int caret = down ? start + skip : start;
        editor->SetSel(caret, caret, TRUE);
        // When no further hit exists the series ends with a beep. It never spreads into other
        // papers, because Continue refuses replace mode.
        if (!FindInEditor(pattern, down)) {
            MessageBeep();
            return;
        }
    }
}

// Each round reads the page's selected hit, asks, optionally replaces it and saves the page, then
// searches for the next hit. A found hit queues the next round through the event loop rather than
// nesting it inside the page's callback. The chain ends on Rejected, on a failed search (beep), or
// when the dialog is gone.
void CFindDlg::ReplaceInBrowser(IPageFind *finder, bool down)
{
    if (!CanReplace(true))
        return;
    const FindPattern pattern(m_strFindText, Options());
    finder->GetSelectionText(false, [self = QPointer<CFindDlg>(this), finder, down, pattern](const QString &hit) {
        if (!self)
            return;
        const int answer = self->AskReplace();
        if (answer == QDialog::Rejected)
            return;
        auto next = [self, finder, down] {
            if (!self)
                return;
            auto found = [self, finder, down](bool ok) {
                if (!self)
                    return;
                if (!ok) {
                    MessageBeep();
                    return;
                }
                QMetaObject::invokeMethod(
                    self, [self, finder, down] { self->ReplaceInBrowser(finder, down); }, Qt::QueuedConnection);
            };
            if (down)
                finder->FindNext(self->m_strFindText, false, found);
            else
                finder->FindPrevious(self->m_strFindText, false, found);
        };
        // A skip searches on without replacing.
        if (answer != QDialog::Accepted) {
            next();
            return;
        }
        // The page is saved only when the replacement succeeded, but the next search runs either
        // way.
        finder->ReplaceSelection(pattern.Replacement(self->m_strReplaceText, hit), [self, next](bool ok) {
            if (self && ok)
                self->m_host->SaveBrowserPage();
            next();
        });
    });
}

// Clearing the stored texts leaves F3 and Shift+F3 with no last search after a replace-all. In the
// compact find layout the button does nothing more; otherwise the window hides before the
// replacing starts.
void CFindDlg::OnReplaceAll()
{
    UpdateData();
    SaveHistory();
    m_strFindText.clear();
    m_strReplaceText.clear();
    m_bLastReplace = m_bReplaceLayout;
    if (m_findBox->currentText().isEmpty()) {
        MessageBeep();
        return;
    }
    if (!m_bReplaceLayout)
        return;
    hide();
    ReplaceAll();
}

void CFindDlg::ReplaceAll()
{
    // A new, unsaved paper has nothing on disk to replace in and is refused with a beep.
    if (m_host->Papers().IsNewPaper()) {
        MessageBeep();
        return;
    }
    if (!CanReplace(false))
        return;
    CEditEx *editor = m_host->Editor();
    const FindPattern pattern(m_findBox->currentText(), Options());
    const QString replacement = m_replaceBox->currentText();
    if (pattern.Find(pattern.Prepare(editor->GetWindowText()), 0, true) && !editor->isVisible())
        m_host->SetViewMode(0);
    // The whole change is one undo step.
    const QString snapshot = editor->GetWindowText();
    // The result gives a count, a span and the new text for it. Only the span start..end is
    // selected and swapped, so one undo restores it. With no hits nothing changes, but the count 0
    // is still reported.
    const FindPattern::Replaced done = pattern.ReplaceAll(snapshot, pattern.Prepare(snapshot), replacement);
    if (done.count) {
        editor->SetSel(int(done.start), int(done.end), TRUE);
        replaceSelection(editor, done.text);
    }
    // The count is put in by replacing "%d" in the loaded string, not with QString::arg.
    Prompt::Information(m_host->Window(), LoadString(IDS_REPLACED_COUNT).replace(QLatin1String("%d"),
                                                                                  QString::number(done.count)));
}

// ---- the batch search ------------------------------------------------------------------

void CFindDlg::OnBatchSearch()
{
    UpdateData();
    // The first press starts a search. A press while one runs only asks the worker to stop, and
    // OnBatchDone then does the clean-up.
    if (m_bSearching) {
        // The second press stops the search.
        if (m_thread)
            m_thread->RequestStop();
        return;
    }
    const bool source = SourceFlag();
    // Papers opened from the results will show as source or not, following the source checkbox.
    m_host->SetNextViewMode(source ? 2 : 0);
    SaveHistory();
    m_strFindText.clear();
    m_strReplaceText.clear();
    const QString text = m_findBox->currentText();
    m_bLastReplace = m_bReplaceLayout;
    CFileSet &files = m_host->Papers();
    const CTopic *box = m_host->Boxes().GetTopic(CFileSet::kCurrent);
    // Empty text, a missing folder or no box in use means there is nothing to search. In the
    // replace layout nothing more happens after the history is saved.
    if (text.isEmpty() || files.IsFolderMissing() || !box) {
        MessageBeep();
        return;
    }
    if (m_bReplaceLayout)
        return;
    m_host->SetFindHighlight(FindPattern(text, Options()), DateFilterOn());

    SetLayout(TRUE);
    m_batchButton->setText(LoadString(IDS_STOP_SEARCH));
    setWindowTitle(LoadString(IDS_SEARCHING));
    m_list->ClearResults();
    m_unsearchedNote->hide();
    PlaceResultList();
    // The worker reports how many entries it has read, and the bar shows that count modulo 201, so
    // it wraps: 250 entries show as 49.
    m_progress->setRange(0, 200);
    m_progress->setValue(0);
    m_progress->show();

    BatchSearchRequest request;
    request.folder = box->GetCurrentPath();
    // The paper entries are copied by value into the request, so the worker gets its own list of
    // them.
    for (int i = 0; i < files.GetPaperCount(); ++i) {
        if (const FILEDATA *entry = files.GetFileData(i))
            request.entries.append(*entry);
    }
    request.nonUtf8 = files.GetNonUtf8Entries();
    // Subfolders are searched only in advanced mode with the subfolder box checked; otherwise the
    // depth is 0.
    request.depth = m_bHighMode && m_subDirCheck->isChecked() ? m_depthSpin->value() : 0;
    CFolderSet &boxes = m_host->Boxes();
    // Other boxes are added only in advanced mode with the all-boxes check. The box in use is left
    // out because request.folder already covers it.
    for (int b = 0; m_bHighMode && m_allBoxesCheck->isChecked() && b < boxes.GetCount(); ++b) {
        if (const CTopic *other = boxes.GetTopic(b); other && b != boxes.GetCurSel())
            request.otherBoxes.append({other->GetName(), other->GetPath()});
    }
    // "%s箱" of the caption: the rows of other boxes are named by their box.
    m_strSearchedBoxes = request.otherBoxes.isEmpty() ? box->GetCurrentName() : QStringLiteral("全ての");
    request.sourceMode = source;
    request.pattern = text;
    request.options = Options();
    request.dateFilter = DateFilterOn();
    request.dates = FindDateRange::FromSettings();
    request.sortMode = files.GetSortMode();
    request.labelFilter = files.GetLabelFilter();
    files.GetDefaultCharset(request.defaultCharset);
    request.rememberedPath = files.GetPaperPath(CFileSet::kCurrent);
    files.GetRememberedCharset(request.rememberedPath, request.rememberedCharset);
    request.textCharset = m_host->TextOpenCharset();

    // The flag is set before the worker starts, so a second press stops the search and result rows
    // refuse to open while it runs.
    m_bSearching = 1;
    m_thread = std::make_unique<BatchSearchThread>(request);
    connect(m_thread.get(), &BatchSearchThread::rowsFound, this, &CFindDlg::OnBatchRows);
    connect(m_thread.get(), &BatchSearchThread::progressed, m_progress,
            [this](int entries) { m_progress->setValue(entries % 201); });
    connect(m_thread.get(), &BatchSearchThread::searchDone, this, &CFindDlg::OnBatchDone);
    m_thread->start();
}

void CFindDlg::OnBatchRows(const QList<FINDDATA> &rows)
{
    m_list->AddRows(rows);
}

void CFindDlg::OnBatchDone(int hits, bool stopped, int nonUtf8Names)
{
    // The worker is ended first. m_bSearching is cleared only at the very end, after the possible
    // "stopped" message, so rows stay closed until the caption and button are back.
    EndBatchThread();
    m_progress->setValue(0);
    m_progress->hide();
    // Said where the results are, for as long as they stand.
    if (nonUtf8Names > 0) {
        m_unsearchedNote->setText(LoadString(IDS_NON_UTF8_NAMES_NOT_SEARCHED).arg(nonUtf8Names));
        m_unsearchedNote->show();
        PlaceResultList();
    }
    setWindowTitle(LoadString(IDS_SEARCH_RESULT_CAPTION)
                       .replace(QLatin1String("%s"), m_strSearchedBoxes)
                       .replace(QLatin1String("%d"), QString::number(hits)));
    m_batchButton->setText(QStringLiteral("箱内一括検索(&A)"));
    if (stopped)
        Prompt::Information(this, IDS_SEARCH_STOPPED);
    m_bSearching = 0;
}

// Waits up to kStopWaitMs for the worker to stop. Either way m_thread ends up empty, so the next
// search can create a new worker.
void CFindDlg::EndBatchThread()
{
    if (!m_thread)
        return;
    if (!m_thread->StopAndWait(kStopWaitMs)) {
        // Still reading: it deletes itself when it ends, and reports to no
        // one.
        BatchSearchThread *running = m_thread.release();
        running->disconnect(this);
        connect(running, &QThread::finished, running, &QObject::deleteLater);
        return;
    }
    m_thread.reset();
}

// ---- opening a row ---------------------------------------------------------------------

void CFindDlg::OnResultDblClk()
{
    const int selected = m_list->GetCurSel();
    if (m_bSearching || selected < 0) {
        MessageBeep();
        return;
    }
    int paperRow = selected;
    // Walks up from the selected row to the paper row that heads its hits; a paper row's text is
    // the paper's path. Example: for rows [paper, hit, hit], selecting row 2 gives paperRow 0.
    while (paperRow > 0 && m_list->Row(paperRow).nKind != FINDDATA::PaperRow)
        --paperRow;
    const QString path = m_list->Row(paperRow).pszText;
    const bool source = SourceFlag();
    CFileSet &files = m_host->Papers();
    // Only a different paper is opened; the same path keeps its current view.
    if (path != files.GetPaperPath(CFileSet::kCurrent)) {
        m_host->SetNextViewMode(source ? 2 : 0);
        if (!m_host->OpenPath(path))
            return;
    }
    const QString ext = files.GetPaperExt(CFileSet::kCurrent);
    // For viewer extensions, opening the paper is all that happens.
    if (CFileSet::IsViewerExt(ext))
        return;
    CEditEx *editor = m_host->Editor();
    // For HTML the view is matched to the source checkbox: mode 2 when source is wanted and the
    // editor is hidden, mode 0 when it is not and the editor is shown.
    if (CFileSet::IsHtmlExt(ext, TRUE)) {
        const bool editorShown = editor && editor->isVisible();
        if (source && !editorShown)
            m_host->SetViewMode(2);
        else if (!source && editorShown)
            m_host->SetViewMode(0);
    }
    if (editor && editor->isVisible()) {
        ShowEditorHit(selected, paperRow);
        return;
    }
    IPageFind *finder = m_host->PageFinder();
    if (!finder) {
        MessageBeep();
        return;
    }
    // While the page is still loading, the row, text and path are kept for ShowPendingBrowserHit
    // and the pending timer is started.
    if (finder->IsLoading()) {
        m_nPendingRow = selected;
        m_strPendingText = m_findBox->currentText();
        m_strPendingPath = path;
        m_pendingTimer.start();
        return;
    }
    SelectBrowserHit(m_list->Row(selected), m_findBox->currentText(), path);
}

void CFindDlg::ShowEditorHit(int selected, int paperRow)
{
    CEditEx *editor = m_host->Editor();
    if (selected == paperRow) {
        const int next = editor->LineIndex(1);
        editor->SetSel(0, next < 0 ? editor->GetWindowTextLength() : std::max(0, next - 2), TRUE);
        editor->Redraw();
        editor->setFocus();
        return;
    }
    const FINDDATA &row = m_list->Row(selected);
    // The place handed to HitRefind consists of the hit's line and number, how many earlier hit
    // rows of this paper share its line, and the lines of the neighbouring rows. Example: for rows
    // paper, 7, 7, 9, selecting the second 7 gives sameLineBefore 1, lineAbove 7, lineBelow 9.
    // lineAbove is -1 when the hit is its paper's first.
    HitPlace place;
    place.line = row.nLine;
    place.hitNo = row.nHitNo;
    for (int r = paperRow + 1; r < selected; ++r)
        place.sameLineBefore += m_list->Row(r).nLine == row.nLine ? 1 : 0;
    place.lineAbove = selected - 1 == paperRow ? -1 : m_list->Row(selected - 1).nLine;
    if (selected + 1 < m_list->GetCount() && m_list->Row(selected + 1).nKind == FINDDATA::HitRow)
        place.lineBelow = m_list->Row(selected + 1).nLine;
    const FindPattern pattern(m_findBox->currentText(), Options());
    const FindHit hit = HitRefind::Refind(pattern, editor->GetWindowText(), place);
    if (!hit) {
        MessageBeep();
        return;
    }
    // In a disabled editor the hit is found but not shown.
    if (!editor->isEnabled())
        return;
    editor->SetSel(int(hit.pos), int(hit.end()), FALSE);
    editor->LineScroll(editor->LineFromChar(int(hit.pos)) - 3 - editor->GetFirstVisibleLine());
    editor->Redraw();
    editor->setFocus();
}

void CFindDlg::SelectBrowserHit(const FINDDATA &row, const QString &text, const QString &path)
{
    IPageFind *finder = m_host->PageFinder();
    if (!finder) {
        MessageBeep();
        return;
    }
    QString phrase = text;
    int occurrence = row.nHitNo;
    // A one-word search selects the row's nHitNo-th occurrence directly. A search with spaces is
    // first turned into a phrase taken from the file.
    if (text.contains(u' ')) {
        const QPair<QString, int> found = BuildBrowserPhrase(text, path, row.nHitNo);
        phrase = found.first;
        occurrence = found.second;
    }
    finder->SelectOccurrence(phrase, occurrence, [](bool found) {
        if (!found)
            MessageBeep();
    });
}

void CFindDlg::ShowPendingBrowserHit()
{
    // The pending row is taken once and reset first. A row out of range (for example after the
    // list was cleared by a new search) or one without text is dropped.
    const int row = m_nPendingRow;
    m_nPendingRow = -1;
    if (row < 0 || row >= m_list->GetCount() || m_strPendingText.isEmpty())
        return;
    SelectBrowserHit(m_list->Row(row), m_strPendingText, m_strPendingPath);
    m_strPendingText.clear();
    m_strPendingPath.clear();
}

// Reads and decodes the paper, then walks the occurrences of the first word. Each one counts only
// if its CRLF-bounded line holds every word, and a line holding the first word twice counts twice.
// At the hitNo-th counted occurrence, the phrase runs from the leftmost word start to the
// rightmost word end in that line. Example: words "red fox" on the line "a red big fox" give "red
// big fox".
QPair<QString, int> CFindDlg::BuildBrowserPhrase(const QString &search, const QString &path, int hitNo)
{
    const QStringList words = search.split(u' ', Qt::SkipEmptyParts);
    const WholeFile::Bytes read = words.isEmpty() ? WholeFile::Bytes() : WholeFile::read(path);
    if (read.bytes.isEmpty())
        return {};
    PaperSearch decoder(search, Options(), QString());
    const QString text = decoder.Decode(read.bytes, m_host->FileCharset(path), path).value_or(QString());
    int counter = 0;
    for (qsizetype at = text.indexOf(words.first()); at >= 0; at = text.indexOf(words.first(), at + 1)) {
        const qsizetype lineStart = std::max<qsizetype>(0, text.lastIndexOf(QLatin1String("\r\n"), at) + 2);
        qsizetype lineEnd = text.indexOf(QLatin1String("\r\n"), at);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = QStringView(text).sliced(lineStart, lineEnd - lineStart);
        qsizetype left = line.size(), right = 0;
        bool all = true;
        for (const QString &word : words) {
            const qsizetype w = line.indexOf(word);
            if (w < 0) {
                all = false;
                break;
            }
            left = std::min(left, w);
            right = std::max(right, w + word.size());
        }
        if (!all || ++counter < hitNo)
            continue;
        const QString phrase = line.sliced(left, right - left).toString();
        int occurrence = 0;
        const QStringView upToLine = QStringView(text).first(lineEnd);
        // The phrase is counted without overlap in the text up to the end of its line, so the
        // count includes this line's occurrences.
        for (qsizetype p = upToLine.indexOf(phrase); p >= 0; p = upToLine.indexOf(phrase, p + phrase.size()))
            ++occurrence;
        return {phrase, occurrence};
    }
    return {};
}
