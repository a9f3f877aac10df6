#pragma once

class QComboBox;
class QWidget;

// A drop-down combo box that takes typed text: its field holds exactly what
// was typed, and its list is offered only when dropped down. Qt's editable
// combo box completes inline from its list, adds the typed text to the list
// on Return and may put a listed text of another case in the typed one's
// place; this one does none of that. Every combo box the user types into is
// made here.
QComboBox *NewDropDownCombo(QWidget *parent);
