// Test entry point for the views: real widgets, drawn offscreen unless a display is chosen.
#include <QApplication>

#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Whatever a test writes under the user's folders (the URL-scheme handler, say) lands in
    // Qt's test locations, never in the real home.
    QStandardPaths::setTestModeEnabled(true);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
