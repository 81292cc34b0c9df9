// Test entry point for the logic: an event loop without the toolkit's windows.
#include <QCoreApplication>

#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Whatever a test writes under the user's folders (the URL-scheme handler, say) lands in
    // Qt's test locations, never in the real home.
    QStandardPaths::setTestModeEnabled(true);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
