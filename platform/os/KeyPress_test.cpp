/*
 * Checks posted keys through their effect on real widgets: a Tab moves the focus, a letter ends up
 * in the text. Both tests need a running QApplication and a window that can become active.
 */
#include "platform/os/KeyPress.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

TEST(KeyPress, TabMovesTheFocusToTheNextControl)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* first = new QLineEdit(&w);
    auto* second = new QLineEdit(&w);
    layout->addWidget(first);
    layout->addWidget(second);
    w.show();
    w.activateWindow();
    first->setFocus();
    // The focus widget is set only once the window is active, which takes a round of events.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);

    ASSERT_TRUE(fx::os::postKeyToFocus(Qt::Key_Tab));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST(KeyPress, LetterReachesTheFocusedControl)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(fx::os::postKeyToFocus(Qt::Key_A));
    // The key is still waiting in the queue until this call delivers it.
    QApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("A"));
}
