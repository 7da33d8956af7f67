#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPushButton;

/// A "Tipps" window: the start tips, offered modally at the first activation of the main
/// window unless "NoTip.ini" exists, and the recording tips of the own-engine editor
/// ("NoTip2.ini").
class TTipsForm final : public QDialog
{
    Q_OBJECT

public:
    /// The start tips under the heading "Wussten Sie schon?".
    explicit TTipsForm(QWidget *parent = nullptr);
    /// Other tips, with a heading when it is not empty.
    TTipsForm(const QString &heading, const QStringList &tips, QWidget *parent = nullptr);

    /// The four tips, in order.
    static QStringList tipTexts();

    QCheckBox *dontShowAgainBox() const { return m_dontShow; }
    QPushButton *closeButton() const { return m_close; }
    /// True when the window was closed with "Schliessen" and
    /// "Diese Tipps nicht mehr anzeigen" was checked.
    bool suppressTips() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCheckBox *m_dontShow = nullptr;
    QPushButton *m_close = nullptr;
    bool m_closedWithButton = false;
};
