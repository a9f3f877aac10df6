/*
 * Answers the strips around the paper by handing each question to one of the frame's parts: the
 * file and folder sets, the settings, the paper, view and path commands, the panes and the command
 * table. Answers that need a pane give an empty value or a default, or do nothing, when that pane
 * is missing. OwnFolderChange and PressEditor queue their work on the event loop instead of doing
 * it at once.
 */
#include "app/hosts/StripHost.h"

#include "app/boxes/BoxSwitch.h"
#include "app/frame/CMainChild.h"
#include "app/hosts/FrameHost.h"
#include "app/frame/FrameSettings.h"
#include "app/papers/PaperCommands.h"
#include "app/papers/PaperRoad.h"
#include "app/boxes/PathOpener.h"
#include "app/papers/PaperStrips.h"
#include "app/frame/ViewCommands.h"
#include "app/frame/ViewSwitch.h"
#include "common/Messages.h"
#include "editors/CBrowserToolBox.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "panes/CBinderCtrl.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/FontSubstitution.h"
#include "store/CFileSet.h"
#include "store/CTagSet.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {

// Window\Attach Aline: the attachment strip above or below the editor.
constexpr int kAttachTop = 2;
// Only these two Attach Aline values stack the strip with the editor, so ExpandedArea adds the
// strip's height just for them.
constexpr int kAttachBottom = 3;

} // namespace

CFileSet &StripHost::StripFileSet()
{
    return m_frame.files;
}

CFolderSet &StripHost::StripFolderSet()
{
    return m_frame.boxes;
}

bool StripHost::IsLinkBoxMode()
{
    return m_frame.settings.m_bLinkBoxMode;
}

void StripHost::SetLinkBoxMode(bool on)
{
    m_frame.parts.viewCommands->SetLinkBoxMode(on);
}

int StripHost::GetViewMode()
{
    return m_frame.parts.papers->GetViewMode();
}

bool StripHost::IsViewModeAvailable(int mode)
{
    return m_frame.parts.views->IsViewModeAvailable(mode, TRUE);
}

bool StripHost::RunCommand(UINT id)
{
    return m_commands.Run(id);
}

void StripHost::OpenPaper(int index)
{
    m_frame.parts.papers->OpenPaper(index, TRUE, FALSE);
}

void StripHost::OpenPath(const QString &path)
{
    m_frame.parts.paths->OpenPath(path, FALSE);
}

void StripHost::FocusPaperView()
{
    m_frame.host.FocusPaperView();
}

void StripHost::AddTag()
{
    m_frame.parts.paperCommands->AddTag();
}

void StripHost::ShowLabelDialog()
{
    m_frame.parts.paperCommands->ShowLabelDialog();
}

void StripHost::LabelChanged(const QString &path)
{
    // After a label changes, the list row, the buttons, the tags and the title all show it; only
    // the tag set is given the path.
    m_frame.host.PaperListChanged(ListChange::CurrentRow);
    m_frame.host.UpdateButtons();
    m_frame.tags.NotifyTagChanged(path);
    m_frame.host.UpdateTitleBar();
}

void StripHost::SaveCurrentPaper()
{
    m_frame.parts.papers->SettleOpenPaper();
}

void StripHost::OwnFolderChange()
{
    // The mark is set before the message is posted, so it is already there when the queued
    // WM_VOPA_FOLDERCHANGED is handled.
    m_frame.parts.boxes->m_watch.bOwnListChange = 1;
    m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
}

void StripHost::ShowPaperIndex()
{
    m_frame.parts.strips->ShowPaperIndex();
}

QPoint StripHost::ColorListPoint(bool background)
{
    const QWidget *toolBox = m_frame.panes.mainHost ? m_frame.panes.mainHost->GetToolBox() : nullptr;
    // With no main host or no tool box the point is (0, 0).
    if (!toolBox)
        return {};
    // Under the tool box's text colour or background colour button.
    return toolBox->mapToGlobal(background ? QPoint(206, 25) : QPoint(175, 25));
}

QFont StripHost::ListFont(bool bold, bool underline)
{
    return m_frame.parts.viewCommands->GetListFont(bold, underline);
}

QFont StripHost::TabFont()
{
    QFont font(SubstituteFontFamily(QStringLiteral("MS UI Gothic")));
    font.setPointSizeF(7.5);
    return font;
}

QIcon StripHost::PaperIcon(int index)
{
    CBinderCtrl *list = m_frame.panes.list;
    if (!list)
        return {};
    // A negative index passes a null paper, with -1 as the item, to the list's icon lookup.
    const FILEDATA *paper = index >= 0 ? m_frame.files.GetFileData(index) : nullptr;
    return list->GetItemIcon(-1, paper);
}

void StripHost::EditorColors(QColor &text, QColor &back, QColor &mark)
{
    // Without an editor the answer is black text and mark on a white back: 0 and 0xFFFFFF as
    // COLORREF values.
    COLORREF t = 0, b = 0xFFFFFF, m = 0;
    if (m_frame.panes.editor)
        m_frame.panes.editor->GetColors(&t, &b, &m);
    text = ColorRefToQColor(t);
    back = ColorRefToQColor(b);
    mark = ColorRefToQColor(m);
}

QRect StripHost::ExpandedArea()
{
    const CEditEx *editor = m_frame.panes.editor;
    if (!editor)
        return {};
    // Example: an editor 400 by 300, with the strip shown 40 high at aline 2, gives a rect at the
    // origin that is kSliderWidth wider than 400 and 340 high. At any other aline it stays 300
    // high.
    QSize size = editor->size() + QSize(PaneLayout::kSliderWidth, 0);
    const FrameSettings &settings = m_frame.settings;
    const QWidget *strip = m_frame.panes.child->GetPane(CMainChild::AttachmentStrip);
    if (strip && settings.m_bAttachShown
        && (settings.m_nAttachAline == kAttachTop || settings.m_nAttachAline == kAttachBottom))
        size.rheight() += strip->height();
    return QRect(QPoint(), size);
}

bool StripHost::IsEditorEnabled()
{
    return m_frame.panes.editor && m_frame.panes.editor->isEnabled();
}

void StripHost::PressEditor(int y)
{
    QWidget *target = m_frame.panes.editor ? m_frame.panes.editor->viewport() : nullptr;
    if (!target)
        return;
    const QPointF at(1, y);
    // The press is posted, not sent, so it reaches the editor's viewport from the event loop after
    // this call returns. It lands at x 1, on the viewport's left edge, and Qt owns and deletes the
    // event.
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

bool StripHost::ShowSlider()
{
    return m_frame.panes.child && m_frame.panes.child->m_bShowSlider;
}

QString StripHost::DecodeSample(const QString &path, const QByteArray &bytes)
{
    // The sample is read as its paper is opened, its stray bytes marked.
    const std::optional<PaperCharset::Reading> reading = m_frame.parts.papers->Loader().ReadPaper(path, bytes);
    // A paper that cannot be read gives an empty string.
    return reading ? reading->text : QString();
}

Qt::KeyboardModifiers StripHost::HeldModifiers()
{
    // The keys held right now, asked of the system, not those of the last event handled.
    return QGuiApplication::queryKeyboardModifiers();
}

QWidget *StripHost::MouseGrabber()
{
    return QWidget::mouseGrabber();
}
