#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QPushButton;

/// The start tips "Tipps", offered modally at the first activation of the main window
/// unless "NoTip.ini" exists.
class TTipsForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TTipsForm(QWidget *parent = nullptr);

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
