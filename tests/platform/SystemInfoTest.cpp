/*
 * Checks the version text and that the three administrator checks agree for the running user.
 */
#include "platform/SystemInfo.h"

#include <unistd.h>

#include <gtest/gtest.h>

TEST(SystemInfoTest, TheNewestSystemsRoadWithItsNameAndVersion)
{
    EXPECT_EQ(GetOSVersionText(), 2000);
    QString text;
    // Given a string, the call returns the same value and fills the string with a text holding
    // both markers.
    EXPECT_EQ(GetOSVersionText(&text), 2000);
    EXPECT_TRUE(text.contains(" Version ")) << text.toStdString();
    EXPECT_TRUE(text.contains(" Build ")) << text.toStdString();
    // Root always administers; the three questions agree.
    if (::geteuid() == 0)
        EXPECT_TRUE(IsAdministrator());
    EXPECT_EQ(IsAdminMember(), IsAdminByTokenGroups());
    EXPECT_EQ(IsAdministrator(), IsAdminByTokenGroups());
}
