// main() for tests that need a QApplication (offscreen, in a home folder of
// its own, as every test process is set up by test_environment.cpp).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
