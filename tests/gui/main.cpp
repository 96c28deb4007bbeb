// One QApplication for every GUI test.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    // ctest sets the offscreen platform with its screen size; listing the tests
    // from a shell without a display must work too.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Tests close windows; that must not end anything.
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
