// The paper list's menus: the label menu on a row's icon and the file menu
// everywhere else (the list's own items above the desktop's), and the
// operations behind them: delete, rename and the images folder of a page.

#include "panes/CBinderCtrl.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CBinderDelegate.h"
#include "panes/CBinderFrame.h"
#include "panes/CBinderModel.h"
#include "panes/CDropFile.h"
#include "panes/CDropRoad.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

// The frame's deferred actions that the list asks for.
constexpr int kDeferredDelete = 8;
constexpr int kDeferredRename = 9;

// The accelerator is added only when the loaded text has none of its own: "Trash" with "(&D)"
// reads "Trash(&D)", while a text already holding an '&' is left as it is.
QString withAccelerator(const QString &text, const QString &accelerator)
{
    return text.contains(QLatin1Char('&')) ? text : text + accelerator;
}

// Builds the actions in item order; an id of 0 gives a separator, and each action keeps its id in
// its data, which TrackMenu reads back for RunMenuItem.
void addItems(QMenu &menu, const QList<CBinderCtrl::MENUITEM> &items)
{
    for (const CBinderCtrl::MENUITEM &item : items) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(item.text);
        action->setData(item.id);
        action->setEnabled(item.enabled);
        // An item is checkable only while it is checked, so unchecked labels show no check box.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        if (item.isDefault)
            menu.setDefaultAction(action);
    }
}

} // namespace

// ---------------------------------------------------------------- label menu

QList<CBinderCtrl::MENUITEM> CBinderCtrl::LabelMenu() const
{
    const QList<int> papers = SelectedPapers();
    // With nothing selected the list is empty and TrackMenu shows no menu.
    if (papers.isEmpty())
        return {};
    CFileSet &files = m_frame->BinderFileSet();
    // The shared label starts as the first paper's and turns to -1 as soon as any paper differs;
    // -1 matches no label below, so nothing is checked. Labels 2, 2 and 3 give -1.
    int shared = files.GetPaperLabel(papers.first());
    for (int paper : papers) {
        if (files.GetPaperLabel(paper) != shared)
            shared = -1;
    }
    // Whether the items can be chosen rests on the last selected paper alone: no record for it, or
    // a placeholder record, disables every label item.
    const FILEDATA *last = files.GetFileData(papers.last());
    const bool enabled = last && !last->placeholder;
    QList<MENUITEM> items;
    for (int label = 0; label < files.GetLabelCount(); ++label) {
        MENUITEM item;
        item.id = ID_LABEL_FIRST + label;
        // The label number is the accelerator: label 3 named "Urgent" reads "&3 Urgent".
        item.text = QStringLiteral("&%1 %2").arg(label).arg(files.GetLabelName(label));
        item.enabled = enabled;
        item.checked = item.isDefault = label == shared;
        items.append(item);
    }
    items.append(MENUITEM());
    items.append({ID_LABEL_DIALOG, LoadString(IDS_LABEL_ITEMS)});
    return items;
}

void CBinderCtrl::SetSelectedLabel(int label)
{
    CFileSet &files = m_frame->BinderFileSet();
    // The open paper's typing, and its write still running, land before
    // its label changes: a write landing after would put the label back.
    const QList<int> papers = SelectedPapers();
    if (papers.contains(files.GetCurSel()))
        m_frame->Drops().SaveOpenPaper();
    QString path, error;
    for (int paper : papers) {
        // A failure is shown only when it brings a message, and the message is cleared so each
        // paper shows its own; the row is repainted whether or not the label was set.
        if (!files.SetPaperLabel(paper, label, &error) && !error.isEmpty()) {
            m_frame->ShowMessage(error);
            error.clear();
        }
        RepaintRow(m_model->RowOfPaper(paper));
        // Only the last paper's path outlives the loop, so the frame hears of the change once, for
        // that paper, and not at all when that path is empty.
        path = files.GetPaperPath(paper);
    }
    if (!path.isEmpty())
        m_frame->LabelsChanged(path);
}

void CBinderCtrl::ShowLabelMenu(const QPoint &global)
{
    TrackMenu(LabelMenu(), global);
}

void CBinderCtrl::TrackMenu(const QList<MENUITEM> &items, const QPoint &global)
{
    // A menu closed without a choice runs nothing.
    if (items.isEmpty())
        return;
    QMenu menu(this);
    addItems(menu, items);
    if (const QAction *chosen = Prompt::RunMenu(menu, global))
        RunMenuItem(chosen->data().toUInt());
}

// ---------------------------------------------------------------- file menu

QList<CBinderCtrl::MENUITEM> CBinderCtrl::ShellMenu() const
{
    const QList<int> papers = SelectedPapers();
    if (papers.isEmpty())
        return {};
    CFileSet &files = m_frame->BinderFileSet();
    CFolderSet &boxes = m_frame->BinderFolderSet();
    const int last = papers.last();
    const bool single = papers.size() == 1;
    const QString ext = files.GetPaperExt(last);
    const FILEDATA *record = files.GetFileData(last);
    QList<MENUITEM> items;
    MENUITEM open{ID_OPEN_FILE, LoadString(IDS_MENU_OPEN)};
    open.isDefault = true;
    items.append(open);
    // For pages only, compared case-sensitively: a single page whose record has a files folder
    // offers that folder, and any other page selection offers the relative image paths item.
    if (ext == QLatin1String(".html") || ext == QLatin1String(".htm")) {
        if (single && record && record->hasFilesFolder)
            items.append({ID_PAGE_IMAGES, LoadString(IDS_SHOW_PAGE_IMAGES)});
        else
            items.append({ID_RELATIVE_IMAGE_PATHS, LoadString(IDS_RELATIVE_IMAGE_PATHS)});
    }
    items.append(MENUITEM());
    if (single)
        items.append({ID_RENAME, LoadString(IDS_MENU_RENAME)});
    // The >= 0 test keeps "no current box" from matching "no trash box" when both give -1.
    const bool inTrash = boxes.GetCurSel() >= 0 && boxes.GetCurSel() == boxes.FindTrashTopic();
    // Inside the trash the item deletes for good; elsewhere it throws away, with its own
    // accelerator added when one paper is selected.
    if (inTrash)
        items.append({kShellDelete, LoadString(single ? IDS_DELETE : IDS_DELETE_SELECTED)});
    else
        items.append({kShellDelete, single ? withAccelerator(LoadString(IDS_TRASH_CAPTION), QStringLiteral("(&D)"))
                                           : LoadString(IDS_THROW_AWAY_SELECTED)});
    if (single && files.IsFolderEntry(last))
        items.append({ID_FOLDER_AS_BOX, LoadString(IDS_FOLDER_AS_BOX)});
    items.append(MENUITEM());
    items.append({kShellOpen, withAccelerator(LoadString(IDS_OPEN_WITH_DESKTOP), QStringLiteral("(&O)"))});
    items.append({kShellPrint, LoadString(IDS_MENU_PRINT), single});
    items.append({kShellCut, LoadString(IDS_MENU_CUT)});
    items.append({kShellCopy, LoadString(IDS_MENU_COPY)});
    return items;
}

void CBinderCtrl::ShowShellMenu(const QPoint &global)
{
    TrackMenu(ShellMenu(), global);
}

void CBinderCtrl::contextMenuEvent(QContextMenuEvent *e)
{
    // A menu asked for from the keyboard is the file menu at the centre of the current row, or of
    // row 0 when no row is current, and never the label menu.
    if (e->reason() != QContextMenuEvent::Mouse) {
        const int row = CurrentRow() >= 0 ? CurrentRow() : 0;
        ShowShellMenu(viewport()->mapToGlobal(visualRect(m_model->index(row, 0)).center()));
        return;
    }
    // A right press on the selection shows its menu at the release, unless
    // it became a drag.
    if (m_bPendingRightDrag)
        return;
    ShowMenuAt(e->globalPos());
}

void CBinderCtrl::ShowMenuAt(const QPoint &global)
{
    // Only a press on a row's icon brings the label menu; anywhere else, empty space included,
    // brings the file menu, which is empty without a selection.
    const QPoint p = viewport()->mapFromGlobal(global);
    const QModelIndex index = indexAt(p);
    if (index.isValid() && IconRectOfRow(index.row()).contains(p))
        ShowLabelMenu(global);
    else
        ShowShellMenu(global);
}

QRect CBinderCtrl::IconRectOfRow(int row) const
{
    // The same rectangle the delegate draws the icon in, taken from the Heading cell and the row's
    // indent, so a hit on the drawn icon is a hit here.
    return CBinderDelegate::IconRect(visualRect(m_model->index(row, CBinderModel::Heading)), m_model->Indent(row));
}

void CBinderCtrl::PutOnClipboard(bool cut)
{
    CFileSet &files = m_frame->BinderFileSet();
    QList<QUrl> urls;
    // Besides the URLs the clipboard carries the GNOME copied-files form: "cut" or "copy" on the
    // first line, then one encoded URL per line.
    QByteArray marks = cut ? "cut" : "copy";
    for (int paper : SelectedPapers()) {
        const QUrl url = QUrl::fromLocalFile(files.GetPaperPath(paper));
        urls.append(url);
        marks += '\n' + url.toEncoded();
    }
    auto *data = new QMimeData;
    data->setUrls(urls);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), marks);
    QGuiApplication::clipboard()->setMimeData(data);
}

void CBinderCtrl::RunMenuItem(UINT id)
{
    CFileSet &files = m_frame->BinderFileSet();
    // Label ids run from ID_LABEL_FIRST for as many labels as the file set has: with 5 labels, up
    // to ID_LABEL_FIRST + 4.
    if (id >= ID_LABEL_FIRST && id < UINT(ID_LABEL_FIRST + files.GetLabelCount())) {
        // The menu is built again to read which label is checked now; label items come first, so
        // label n is item n. With no selection the list is empty and nothing changes.
        const QList<MENUITEM> items = LabelMenu();
        const int label = int(id - ID_LABEL_FIRST);
        // The label all of them have already changes nothing.
        if (label < items.size() && !items[label].checked)
            SetSelectedLabel(label);
        return;
    }
    switch (id) {
    case ID_LABEL_DIALOG: m_frame->ShowLabelDialog(); break;
    case ID_OPEN_FILE: OpenSelected(FALSE, FALSE); break;
    case kShellOpen: OpenSelected(FALSE, TRUE); break;
    case kShellDelete: DeleteSelected(); break;
    case kShellPrint:
        // The paper is opened first so that the frame's print command acts on it.
        OpenSelected(FALSE, FALSE);
        m_frame->SendCommand(ID_PRINT);
        break;
    case ID_RENAME: RenameSelected(); break;
    case ID_FOLDER_AS_BOX: OpenSelected(TRUE, FALSE); break;
    case ID_PAGE_IMAGES: ShowPageImages(); break;
    case ID_RELATIVE_IMAGE_PATHS: emit linkConverterRequested(TRUE, FALSE); break;
    case kShellCut:
    case kShellCopy:
        PutOnClipboard(id == kShellCut);
        UpdateList(ListChange::CutMarks);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- delete

void CBinderCtrl::DeleteSelected()
{
    const QList<int> papers = SelectedPapers();
    if (papers.isEmpty())
        return;
    CFileSet &files = m_frame->BinderFileSet();
    CFolderSet &boxes = m_frame->BinderFolderSet();
    int blank = 0;
    // The browser lets go of the open paper first; when it must wait, the
    // frame runs the delete again later.
    if (papers.contains(files.GetCurSel()) && m_frame->LeaveBrowserView(kDeferredDelete, &blank))
        return;
    // The open paper's path is taken before anything is deleted; a new paper has no path, so it is
    // never shown again below.
    const QString open = files.IsNewPaper() ? QString() : files.GetPaperPath(CFileSet::kCurrent);
    const int trash = boxes.FindTrashTopic();
    // With no trash box, or from inside it, the papers are deleted for good; otherwise they go
    // into the trash folder as a drop that is recorded in the trash box.
    if (trash < 0 || boxes.GetCurSel() == trash) {
        // Deleted for good, the open paper goes as it was last typed, with
        // no write of it still running to bring it back.
        if (papers.contains(files.GetCurSel()))
            m_frame->Drops().SaveOpenPaper();
        DeleteForGood(papers);
    } else {
        CDropFile list(&files);
        for (int paper : papers)
            list.AddFile(files.GetPaperPath(paper));
        CDropRoad::Target target;
        target.folder = boxes.GetTopic(trash)->GetPath();
        target.box = trash;
        target.recordBox = true;
        CDropRoad(m_frame->Drops(), this).Drop(list, target, false);
    }
    // The browser was blank and the open paper's file is still at its path, so neither the delete
    // nor the move took it: the browser shows it again.
    if (blank && !open.isEmpty() && QFileInfo::exists(open))
        m_frame->ShowOpenPaperInBrowser();
}

void CBinderCtrl::DeleteForGood(const QList<int> &papers)
{
    CFileSet &files = m_frame->BinderFileSet();
    CFolderSet &boxes = m_frame->BinderFolderSet();
    CDropRoadHost &host = m_frame->Drops();
    QStringList paths;
    for (int paper : papers)
        paths.append(files.GetPaperPath(paper));
    QList<FileOps::Result> results;
    const bool ok = files.DeletePapers(paths, FALSE, &results);
    const CTopic *box = boxes.GetTopic(CFileSet::kCurrent);
    // Records are dropped by path and the current box's id, -1 when there is no current box.
    const int boxId = box ? box->GetID() : -1;
    bool any = false;
    QString error;
    for (const FileOps::Result &result : results) {
        if (!result.done()) {
            if (error.isEmpty())
                error = result.error;
            continue;
        }
        // Only what is really gone loses its records.
        host.DropRecentSet().RemoveRecent(result.source, boxId);
        host.DropTagSet().DeleteTagsOf(result.source, boxId);
        any = true;
    }
    if (!error.isEmpty())
        m_frame->ShowMessage(error);
    if (any)
        host.PostOwnListChange();
    // When the delete fails, the records of papers that did go are already gone, but the trash
    // highlight and the sound are left out.
    if (!ok)
        return;
    if (const int trash = boxes.FindTrashTopic(); trash >= 0)
        host.HighlightTray(trash);
    host.PostDropSound();
}

// ---------------------------------------------------------------- rename, images

BOOL CBinderCtrl::RenameSelected()
{
    const QList<int> rows = SelectedRows();
    const int paper = rows.isEmpty() ? -1 : m_model->PaperIndexOfRow(rows.first());
    if (paper == CBinderModel::kGroupRow)
        return FALSE;
    CFileSet &files = m_frame->BinderFileSet();
    // The open paper, unless it is a folder entry, is renamed by the frame straight away, without
    // asking the browser to let go.
    if (paper >= 0 && paper == files.GetCurSel() && !files.IsFolderEntry(paper)) {
        m_frame->SendCommand(ID_RENAME);
        return TRUE;
    }
    // The browser is asked to let go before the paper test, so it is asked even when no paper is
    // selected; FALSE comes back when the rename waits for the browser or there is no paper.
    if (m_frame->LeaveBrowserView(kDeferredRename, nullptr) || paper < 0)
        return FALSE;
    const bool folder = files.IsFolderEntry(paper);
    // The paper is opened first so that the frame's rename acts on it; a folder entry gets the
    // sub-folder rename instead.
    OpenSelected(FALSE, FALSE);
    m_frame->SendCommand(folder ? ID_RENAME_SUBFOLDER : ID_RENAME);
    return TRUE;
}

void CBinderCtrl::ShowPageImages()
{
    const QList<int> rows = SelectedRows();
    // This runs only for exactly one selected row; on the group row it opens or closes the group
    // instead.
    if (rows.size() != 1)
        return;
    const int paper = m_model->PaperIndexOfRow(rows.first());
    if (paper == CBinderModel::kGroupRow) {
        SetGroupOpen(!m_model->IsGroupOpen());
        return;
    }
    CFileSet &files = m_frame->BinderFileSet();
    const QString ext = files.GetPaperExt(paper);
    if (ext != QLatin1String(".html") && ext != QLatin1String(".htm"))
        return;
    const QString path = files.GetPaperPath(paper);
    // The images folder sits beside the page with its extension swapped: "notes/page.html" gives
    // "notes/page.files".
    const QString folder = path.left(path.size() - ext.size()) + QStringLiteral(".files");
    if (!QFileInfo(folder).isDir()) {
        m_frame->ShowMessage(LoadString(IDS_NO_IMAGES_FOLDER));
        return;
    }
    // The desktop opens the folder in its own view; no command is sent to
    // whatever window comes to the front.
    m_frame->OpenWithShell(folder, QString());
}
