/*
 * Checks that a kept command line answers by index, with an empty string outside its range, until
 * it is cleared.
 */
#include "platform/win/CommandLine.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::win::CommandLine;

TEST(CommandLine, KeptLineAnswersAsGivenAndQtsListOtherwise)
{
    // QApplication removes options such as -style from its own list; here they keep their places.
    const char *argv[] = {"gencot", "-style", "XXX", "ana", "E1"};
    CommandLine::keep(5, argv);
    EXPECT_EQ(CommandLine::paramStr(1), QStringLiteral("-style"));
    EXPECT_EQ(CommandLine::paramStr(4), QStringLiteral("E1"));
    EXPECT_EQ(CommandLine::paramStr(5), QString());
    EXPECT_EQ(CommandLine::paramStr(-1), QString());
    EXPECT_EQ(CommandLine::paramCount(), 4);
    CommandLine::clear();
    EXPECT_EQ(CommandLine::arguments(), QCoreApplication::arguments());
}
