#include "connectioncheckdialog.h"

#include "core/app/connectioncheck.h"
#include "core/app/programinfo.h"
#include "gui/app/messagebox.h"

#include <QApplication>
#include <QEventLoop>

using namespace Qt::StringLiterals;

namespace {
QString warningText()
{
    // The text was laid out for a dialog that breaks lines at CR; here the breaks are LF.
    QString text = u"Es konnte nicht zweifelsfrei festgestellt werden, ob Ihrem PC eine direkte Verbindung ins "
                   u"Internet zur Verfügung steht. \rWenn Sie sich sicher sind, das Ihr PC momentan über diese "
                   u"verfügt, dann können Sie diese Meldung einmalig, bis \rzum nächsten Programmstart oder "
                   u"dauerhaft ausblenden. Bei dauerhafter Ausblendung lässt sich dieses auf \rin den "
                   u"Einstellungen wiederzurücksetzen. Falls Sie momentan nur keine Verbindung zum Internet "
                   u"haben,\rdann brechen Sie einfach ab. \r"_s;
    text.replace(u'\r', u'\n');
    return text;
}

bool waitForCheck(ConnectionCheck *check)
{
    bool connected = false;
    QEventLoop loop;
    const auto connection = QObject::connect(check, &ConnectionCheck::finished, &loop, [&](bool ok) {
        connected = ok;
        loop.quit();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    check->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    QObject::disconnect(connection);
    return connected;
}
} // namespace

bool CheckInternetConnection(QWidget *parent, ConnectionCheck *check)
{
    if (check->ignoring() || waitForCheck(check))
        return true;

    const QStringList buttons { u"Einmalig"_s, u"Bis zum Programmende"_s, u"Dauerhaft"_s, u"Abbrechen"_s };
    switch (MessageBox::choose(parent, QMessageBox::Warning, u"Warnung"_s, warningText(), buttons, 0)) {
    case 0:
        return true;
    case 1:
        check->setIgnoreUntilExit(true);
        return true;
    case 2:
        check->setIgnorePermanently(true);
        return true;
    default:
        MessageBox::critical(parent, programTitle(), u"Sie haben die Operation abgebrochen!"_s);
        return false;
    }
}
