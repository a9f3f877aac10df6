/*
 * Runs a modal colour dialog and converts between COLORREF and QColor at both ends.
 */
#include "panes/ColorChooser.h"

#include "platform/gui/ColorRef.h"
#include "platform/gui/Prompt.h"

#include <QColorDialog>

std::optional<COLORREF> ChooseColor(QWidget *parent, std::optional<COLORREF> initial)
{
    QColorDialog dialog(initial ? ColorRefToQColor(*initial) : QColor(Qt::white), parent);
    // Going through Prompt::Run rather than exec lets the prompt layer decide how the dialog is
    // run.
    if (Prompt::Run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return QColorToColorRef(dialog.currentColor());
}
