/*
 * Checks that each of view modes 0 to 2 maps to a command and back to itself, and that the
 * next-mode command maps to no mode (-1).
 */
#include "app/frame/ViewSwitch.h"

#include "common/CommandIds.h"
#include "store/ViewModes.h"

#include <gtest/gtest.h>

TEST(ViewSwitchTest, EachModeHasItsCommand)
{
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(ViewSwitch::ModeOfCommand(ViewSwitch::CommandOf(mode)), mode);
    EXPECT_EQ(ViewSwitch::CommandOf(ViewModes::Process), 33349u);
    EXPECT_EQ(ViewSwitch::ModeOfCommand(ID_VIEW_MODE_NEXT), -1);
}
