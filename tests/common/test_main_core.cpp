#include <gtest/gtest.h>

#include <QCoreApplication>

// Tests that use signals, timers or threads need an application object.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
