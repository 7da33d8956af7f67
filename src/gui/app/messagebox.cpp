/*
 * Wraps QMessageBox for the program and lets tests stand in for the user. Every box, whether shown
 * or not, adds its text to a shared list. question() also records the buttons it offers.
 * question() and choose() take a queued answer instead of opening a box while one is waiting. When
 * suppression is on, information, warning and critical only record their text.
 */
#include "messagebox.h"

#include <QAbstractButton>
#include <QPushButton>

namespace {
// Answers from setNextAnswers, consumed first in, first out by question() and choose() only; the
// plain boxes never take from this queue.
QList<int> g_answers;
QStringList g_shown;
QList<QMessageBox::StandardButtons> g_questionButtons;
bool g_suppressPlain = false;

// An empty queue returns false, so the caller opens a real box.
bool takeAnswer(int *answer)
{
    if (g_answers.isEmpty())
        return false;
    *answer = g_answers.takeFirst();
    return true;
}
} // namespace

int MessageBox::show(QWidget *parent,
    QMessageBox::Icon icon,
    const QString &caption,
    const QString &text,
    QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)
{
    g_shown.append(text);
    QMessageBox box(icon, caption, text, buttons, parent);
    // Messages carry addresses, titles and file names from outside; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec() returns the clicked StandardButton value, which question() casts back.
    return box.exec();
}

void MessageBox::information(QWidget *parent, const QString &caption, const QString &text)
{
    if (g_suppressPlain) {
        g_shown.append(text);
        return;
    }
    show(parent, QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBox::warning(QWidget *parent, const QString &caption, const QString &text)
{
    if (g_suppressPlain) {
        g_shown.append(text);
        return;
    }
    show(parent, QMessageBox::Warning, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBox::critical(QWidget *parent, const QString &caption, const QString &text)
{
    if (g_suppressPlain) {
        g_shown.append(text);
        return;
    }
    show(parent, QMessageBox::Critical, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton MessageBox::question(QWidget *parent,
    const QString &caption,
    const QString &text,
    QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton,
    QMessageBox::Icon icon)
{
    // The buttons are recorded before the queue is checked, so tests see what was offered whether
    // the user or the queue answered.
    g_questionButtons.append(buttons);
    int answer = 0;
    if (takeAnswer(&answer)) {
        g_shown.append(text);
        // A queued value is returned as given and is not matched against the offered buttons.
        return static_cast<QMessageBox::StandardButton>(answer);
    }
    return static_cast<QMessageBox::StandardButton>(show(parent, icon, caption, text, buttons, defaultButton));
}

int MessageBox::choose(QWidget *parent,
    QMessageBox::Icon icon,
    const QString &caption,
    const QString &text,
    const QStringList &buttonTexts,
    int defaultIndex)
{
    g_shown.append(text);
    int answer = 0;
    // Here the queued value is the button index itself, e.g. 1 for the second text in buttonTexts.
    if (takeAnswer(&answer))
        return answer;
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QList<QPushButton *> buttons;
    for (const QString &t : buttonTexts)
        buttons.append(box.addButton(t, QMessageBox::ActionRole));
    // A default index outside the list leaves the box without a default button.
    if (defaultIndex >= 0 && defaultIndex < buttons.size())
        box.setDefaultButton(buttons.at(defaultIndex));
    box.exec();
    const auto *clicked = box.clickedButton();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i) == clicked)
            return i;
    }
    // -1 when the box closes without one of the added buttons being clicked, e.g. by Escape.
    return -1;
}

void MessageBox::setNextAnswers(const QList<int> &answers)
{
    // Replaces any answers still queued; it does not add to them.
    g_answers = answers;
}

int MessageBox::pendingAnswers()
{
    return static_cast<int>(g_answers.size());
}

QStringList MessageBox::shownTexts()
{
    return g_shown;
}

QList<QMessageBox::StandardButtons> MessageBox::questionButtons()
{
    return g_questionButtons;
}

void MessageBox::clearShown()
{
    // The answer queue is left as it is, so pendingAnswers() still counts leftover answers.
    g_shown.clear();
    g_questionButtons.clear();
}

void MessageBox::setSuppressPlainBoxes(bool suppress)
{
    g_suppressPlain = suppress;
}
