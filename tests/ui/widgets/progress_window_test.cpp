/*
 * Checks the window ShowProgress returns: a visible, frameless top-level window of 260 by 30,
 * centred on the primary screen. Its bar sits at 5, 5 with a size of 250 by 20, runs from 0 to the
 * given count, shows no text, and step() advances it by one up to its maximum.
 */
#include "ui/widgets/progress_window.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(ProgressWindow, IsABorderlessCentredWindowWithTheBarAtFiveFive)
{
    auto window = ShowProgress(7);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->size(), QSize(260, 30));
    EXPECT_EQ(window->bar()->geometry(), QRect(5, 5, 250, 20));
    EXPECT_EQ(window->bar()->minimum(), 0);
    EXPECT_EQ(window->bar()->maximum(), 7);
    EXPECT_FALSE(window->bar()->isTextVisible());

    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    const QPoint centre = window->frameGeometry().center();
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
}

TEST(ProgressWindow, StepsOneAtATimeAndStopsAtTheMaximum)
{
    auto window = ShowProgress(3);
    for (int i = 1; i <= 5; ++i) {
        window->step();
        // With a maximum of 3, the five steps read 1, 2, 3, 3, 3.
        EXPECT_EQ(window->value(), qMin(i, 3)) << i;
    }
}

} // namespace
} // namespace velora
