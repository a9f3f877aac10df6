/*
 * Answers the options dialog with Qt file choosers and the frame's clock, data root and colour
 * signal, and runs the frame's follow-up steps once the options are written.
 */
#include "app/hosts/FrameOptionsHost.h"

#include "app/frame/CMainFrame.h"
#include "app/options/OptionsHandOff.h"
#include "app/outside/OutsideLinks.h"

#include <QFileDialog>

QString FrameOptionsHost::ChooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QString FrameOptionsHost::ChooseProgram(QWidget *parent, const QString &start)
{
    return QFileDialog::getOpenFileName(parent, QString(), start);
}

QDateTime FrameOptionsHost::Now() const
{
    return m_frame.Now();
}

QString FrameOptionsHost::DataRoot() const
{
    return m_frame.GetDataRoot(FALSE);
}

void FrameOptionsHost::OptionsWritten(const OptionChanges &changes)
{
    // The options part reacts first, then the ticker setting and the list dock features are
    // applied in that order.
    m_frame.Options().AfterOptionsWritten(changes);
    m_frame.Outside().ApplyTickerSetting();
    m_frame.ApplyListDockFeatures();
}

void FrameOptionsHost::ApplyInterfaceColors(COLORREF big, COLORREF tray, COLORREF tab)
{
    emit m_frame.interfaceColorsChanged(big, tray, tab);
}
