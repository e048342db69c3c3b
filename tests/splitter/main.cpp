#include <gtest/gtest.h>
#include <QApplication>

// The widgets need a QApplication for the whole run; CTest sets QT_QPA_PLATFORM to
// offscreen, and so does this program when started by hand.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
