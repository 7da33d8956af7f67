#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

/// Where a top-level window was: its state and its normal (restored) rectangle.
struct WindowPlacement
{
    enum State { Normal = 0, Minimised = 1, Maximised = 2 };
    int state = Normal;
    QRect normal;
};

/// The saved positions of top-level windows, one per window and screen resolution, under
/// the key "Software\Veltane\WindowPos\" + application + "\" + window + "\" + W + "X" + H
/// with the values "FormState", "Top", "Left", "Right", "Bottom". The per-user registry of
/// the original is an INI file here (one section per key) in the data root.
class WindowPositionStore final
{
public:
    explicit WindowPositionStore(const QString &filePath);

    static QString keyName(const QString &application, const QString &window, const QSize &screen);

    /// The saved placement for this screen size, or nothing when none was saved. Values
    /// that are missing keep the given current ones.
    std::optional<WindowPlacement> load(
        const QString &application, const QString &window, const QSize &screen, const WindowPlacement &current) const;
    bool save(const QString &application,
        const QString &window,
        const QSize &screen,
        const WindowPlacement &placement,
        QString *error = nullptr) const;

    /// Pulls a rectangle back onto the screen: not left of or above it, not larger than it,
    /// and not beyond its right or bottom edge.
    static QRect fitToScreen(const QRect &rect, const QRect &screen);

private:
    QString m_filePath;
};
