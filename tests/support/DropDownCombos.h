#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

// Types into a combo box's field as the user does: the field has the
// keyboard (a completion follows the keyboard, so one typed elsewhere would
// show none), and the keys replace what it held.
inline void TypeIntoCombo(QComboBox *combo, const QString &text)
{
    QWidget *window = combo->window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    combo->show();
    combo->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([combo] { return combo->lineEdit()->hasFocus(); }, 5000));
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), text);
}

// Checks every editable combo box of a real dialog as a drop-down that takes
// typed text: a key typed where the list holds a longer text of another case
// stays that key alone, and at Return or when the field is left the listed
// text in another case does not take the typed one's place, nor is the typed
// one added to the list. Answers how many boxes it checked, so that a dialog
// whose boxes were not found fails.
inline int ExpectDropDownCombosKeepWhatIsTyped(QWidget &dialog)
{
    int checked = 0;
    for (QComboBox *combo : dialog.findChildren<QComboBox *>()) {
        if (!combo->isEditable())
            continue;
        SCOPED_TRACE("combo box " + combo->objectName().toStdString());
        combo->addItem(QStringLiteral("XX"));
        const int count = combo->count();
        TypeIntoCombo(combo, QStringLiteral("x"));
        EXPECT_EQ(combo->currentText().toStdString(), "x");
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("x"));
        // What the field does at Return and when it loses the keyboard,
        // without the dialog's own default button.
        emit combo->lineEdit()->returnPressed();
        emit combo->lineEdit()->editingFinished();
        EXPECT_EQ(combo->currentText().toStdString(), "xx");
        EXPECT_EQ(combo->count(), count);
        ++checked;
    }
    return checked;
}
