#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

/// Every message box of the program goes through here: it keeps them on top, uses the
/// program's captions, and gives GUI tests a seam to answer questions without a person
/// (setNextAnswers) and to see what was said (shownTexts).
class MessageBox final
{
public:
    static void information(QWidget *parent, const QString &caption, const QString &text);
    static void warning(QWidget *parent, const QString &caption, const QString &text);
    static void critical(QWidget *parent, const QString &caption, const QString &text);
    /// Returns the button clicked (the queued test answer when one is set).
    static QMessageBox::StandardButton question(QWidget *parent,
        const QString &caption,
        const QString &text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
        QMessageBox::Icon icon = QMessageBox::Question);
    /// A box with buttons of our own texts; returns the index of the button clicked, or -1
    /// when the box was closed otherwise.
    static int choose(QWidget *parent,
        QMessageBox::Icon icon,
        const QString &caption,
        const QString &text,
        const QStringList &buttonTexts,
        int defaultIndex = 0);

    /// Test seam: the next boxes are not shown but answered with these values in order
    /// (a StandardButton for question(), an index for choose(); ignored by the plain boxes,
    /// which consume no answer).
    static void setNextAnswers(const QList<int> &answers);
    static int pendingAnswers();
    /// Test seam: the texts of all boxes since the last clearShown(), in order.
    static QStringList shownTexts();
    static void clearShown();
    /// Test seam: the buttons each question() since the last clearShown() offered, in order.
    static QList<QMessageBox::StandardButtons> questionButtons();
    /// Test seam: when true, plain boxes (information/warning/critical) are recorded but
    /// not shown, so offscreen tests never block. Questions without a queued answer are
    /// still shown.
    static void setSuppressPlainBoxes(bool suppress);

private:
    static int show(QWidget *parent,
        QMessageBox::Icon icon,
        const QString &caption,
        const QString &text,
        QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton);
};
