#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

/// The borderless start window shown while the main window and the other windows are built.
class TSplashForm final : public QWidget
{
    Q_OBJECT

public:
    /// programFolder ends in "/"; the picture is "recom/vt_program.png" below it.
    explicit TSplashForm(const QString &programFolder, QWidget *parent = nullptr);

    /// The line under the picture; it ends with the current year.
    QString lineText() const;
    /// Centres the window on the primary screen and shows it, painting at once.
    void showCentred();

private:
    QLabel *m_line = nullptr;
    QProgressBar *m_busy = nullptr;
};
