#pragma once

#include "common/WinTypes.h"

#include <optional>

class QWidget;

// The standard colour dialog, run through the prompt seam; nothing when
// the user cancelled it. Without a starting colour it opens on white.
std::optional<COLORREF> ChooseColor(QWidget *parent, std::optional<COLORREF> initial = std::nullopt);
