#include "semiautorun.h"

#include "semiautorecords.h"

#include "core/text/linefile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

SemiAutoRun::SemiAutoRun(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_exchange(m_setup.paths.tempFolder)
{ }

SemiAutoRun::~SemiAutoRun()
{
    // The files hold the password; they must not outlive the run.
    m_exchange.removeAll();
}

QString SemiAutoRun::currentName() const
{
    return m_index < engineCount() ? m_setup.engines.at(m_index).name : QString();
}

void SemiAutoRun::start()
{
    if (m_state != State::Idle)
        return;
    m_state = State::Prepare;
    advance();
}

void SemiAutoRun::browserClosed()
{
    if (m_state != State::Browser)
        return;
    // Read by the browser when it opened; nothing else may find the password there.
    m_exchange.removeAll();
    m_state = State::Success;
    advance();
}

void SemiAutoRun::answerSuccess(Answer answer)
{
    if (m_state != State::Success)
        return;
    const Engine engine = m_setup.engines.at(m_index);
    switch (answer) {
    case Answer::Yes: {
        Q_EMIT logEntry(logMessage(engine.kind, engine.name));
        QString error;
        if (SemiAutoRecords::writeDate(
                m_setup.projectFolder, m_setup.pageAddress, engine.name, m_setup.today(), &error)) {
            Q_EMIT recorded(engine.name);
        } else {
            Q_EMIT userMessage(u"Die Anmeldung bei "_s + engine.name + u" konnte nicht gespeichert werden:\n"_s
                + QDir::toNativeSeparators(
                    SemiAutoRecords::filePath(m_setup.projectFolder, m_setup.pageAddress, engine.name))
                + u"\n"_s + error);
        }
        nextEngine();
        break;
    }
    case Answer::No:
        nextEngine();
        break;
    case Answer::Cancel:
        // The last engine offers no Cancel; a stray one there means No.
        if (m_index + 1 >= engineCount()) {
            nextEngine();
            break;
        }
        m_state = State::Cancel;
        break;
    }
    advance();
}

void SemiAutoRun::answerCancel(bool reallyCancel)
{
    if (m_state != State::Cancel)
        return;
    if (reallyCancel)
        finish();
    else
        nextEngine();
    advance();
}

QString SemiAutoRun::browserCaption(const QString &name, int k, int n)
{
    return u"Veltane Eintragsbrowser - "_s + name + u" | "_s + QString::number(k) + u'/' + QString::number(n);
}

QString SemiAutoRun::successQuestionText(const QString &name)
{
    return u"War Ihre Anmeldung bei "_s + name + u" erfolgreich?"_s;
}

QString SemiAutoRun::cancelQuestionText()
{
    return u"Wollen Sie wirklich die halbautomatische Anmeldung abbrechen?"_s;
}

QString SemiAutoRun::logMessage(SemiAutoKind kind, const QString &name)
{
    return u" Manual Submission from "_s + semiAutoKindText(kind) + u" to "_s + name;
}

// Answers given from inside a slot come back here while step() still runs; they only note
// that another step is due, so the stack stays flat however many engines follow.
void SemiAutoRun::advance()
{
    if (m_stepping) {
        m_pending = true;
        return;
    }
    m_stepping = true;
    do {
        m_pending = false;
        step();
    } while (m_pending);
    m_stepping = false;
}

void SemiAutoRun::step()
{
    switch (m_state) {
    case State::Prepare:
        prepareEngine();
        break;
    case State::Success:
        Q_EMIT successQuestion(successQuestionText(currentName()), m_index + 1 < engineCount());
        break;
    case State::Cancel:
        Q_EMIT cancelQuestion(cancelQuestionText());
        break;
    case State::Idle:
    case State::Browser:
    case State::Finished:
        break;
    }
}

void SemiAutoRun::prepareEngine()
{
    // Whatever an earlier engine left must never be shown for this one.
    m_exchange.removeAll();
    if (m_index >= engineCount()) {
        finish();
        return;
    }
    const Engine engine = m_setup.engines.at(m_index);
    const QString path = semiAutoTemplatePath(m_setup.paths, engine.name, engine.kind);
    bool ok = false;
    const QStringList lines = readLineFile(path, &ok);
    if (!ok) {
        Q_EMIT userMessage(u"Die Vorlage "_s + QDir::toNativeSeparators(path)
            + u" konnte nicht gelesen werden. Die halbautomatische Anmeldung wird beendet."_s);
        finish();
        return;
    }
    const FormTemplate form = parseFormTemplate(lines);
    if (!form.hasUrl || form.url.isEmpty()) {
        Q_EMIT userMessage(u"Die Vorlage "_s + QDir::toNativeSeparators(path)
            + u" enthält keine Adresse unter \"[URL]\". "_s + engine.name + u" wird übersprungen."_s);
        nextEngine();
        m_pending = true;
        return;
    }
    const PlaceholderValues values { m_setup.pageAddress, m_setup.contact };
    QString error;
    // A template without "[FELDER]" fills nothing; an empty rules file says so.
    if (!m_exchange.writeUrl(templateStartAddress(form.url, m_setup.pageAddress), &error)
        || !m_exchange.writeForm(fillFieldRules(form.rules, values), &error)
        || !m_exchange.writeDragDrop(dragDropTexts(values), &error)) {
        m_exchange.removeAll();
        Q_EMIT userMessage(u"Die Daten für den Eintragsbrowser konnten nicht geschrieben werden:\n"_s + error
            + u"\nDie halbautomatische Anmeldung wird beendet."_s);
        finish();
        return;
    }
    m_state = State::Browser;
    Q_EMIT browserRequested(browserCaption(engine.name, m_index + 1, engineCount()));
}

void SemiAutoRun::nextEngine()
{
    ++m_index;
    m_state = State::Prepare;
}

void SemiAutoRun::finish()
{
    if (m_state == State::Finished)
        return;
    m_exchange.removeAll();
    m_state = State::Finished;
    Q_EMIT finished();
}
