// The date text every program writes: the format given, else the one the
// options chose, else the default; the capture station's names are
// Japanese.

#include "platform/ChosenDate.h"

#include "platform/VopaSet.h"

#include <gtest/gtest.h>

TEST(ChosenDate, TheGivenFormatElseTheChosenOneElseTheDefault)
{
    const QDateTime when(QDate(2008, 3, 5), QTime(21, 7, 3));
    using DateFormat::Names;
    VopaSet::instance().removeValue("Setting", "Date");
    EXPECT_EQ(ChosenDate::FormatDateString(when, Names::C), QStringLiteral("2008年3月5日（水）"));
    VopaSet::instance().writeString("Setting", "Date", QString());
    EXPECT_EQ(ChosenDate::FormatDateString(when, Names::C), QStringLiteral("2008年3月5日（水）"));
    VopaSet::instance().writeString("Setting", "Date", QStringLiteral("%a %p %y/%m/%d"));
    EXPECT_EQ(ChosenDate::FormatDateString(when, Names::C), QStringLiteral("Wed PM 08/03/05"));
    EXPECT_EQ(ChosenDate::FormatDateString(when, Names::Japanese), QStringLiteral("水 午後 08/03/05"));
    EXPECT_EQ(ChosenDate::FormatDateString(when, Names::C, QStringLiteral("%H:%M")), QStringLiteral("21:07"));
    VopaSet::instance().removeValue("Setting", "Date");
}
