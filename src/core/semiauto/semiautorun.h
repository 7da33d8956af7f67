#pragma once

#include "exchangefiles.h"
#include "formtemplate.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

/// One semi-automatic submission of a page to a list of engines, engine after engine:
/// write the exchange files, have the form-filling browser shown, ask whether the
/// submission succeeded, record the date.
///
/// The run asks through signals and goes on when it is answered: browserRequested() is
/// answered by browserClosed(), successQuestion() by answerSuccess(), cancelQuestion() by
/// answerCancel(). Answers may be given from inside the slot (a modal window or message
/// box) or later; either way the run never nests deeper than one engine.
class SemiAutoRun final : public QObject
{
    Q_OBJECT

public:
    enum class Answer { Yes, No, Cancel };

    struct Engine
    {
        QString name;
        SemiAutoKind kind = SemiAutoKind::SearchEngine;
    };

    struct Setup
    {
        DataPaths paths;
        QString projectFolder; ///< the project's folder, ending in "/"
        QString pageAddress; ///< the page chosen on the tab, as shown
        ContactData contact;
        QList<Engine> engines;
        std::function<QDate()> today = [] { return QDate::currentDate(); };
    };

    explicit SemiAutoRun(Setup setup, QObject *parent = nullptr);
    ~SemiAutoRun() override;

    /// Starts with the first engine. Does nothing when already started.
    void start();
    bool isRunning() const { return m_state != State::Idle && m_state != State::Finished; }
    bool isFinished() const { return m_state == State::Finished; }

    /// The engine being worked on (position from 0) and the number of engines.
    int currentIndex() const { return m_index; }
    int engineCount() const { return static_cast<int>(m_setup.engines.size()); }
    QString currentName() const;

    /// The form-filling browser was closed, however.
    void browserClosed();
    void answerSuccess(Answer answer);
    /// "Wollen Sie wirklich die halbautomatische Anmeldung abbrechen?" answered.
    void answerCancel(bool reallyCancel);

    /// "Veltane Eintragsbrowser - <name> | <k>/<n>"
    static QString browserCaption(const QString &name, int k, int n);
    /// "War Ihre Anmeldung bei <name> erfolgreich?"
    static QString successQuestionText(const QString &name);
    static QString cancelQuestionText();
    /// " Manual Submission from <kind> to <name>"
    static QString logMessage(SemiAutoKind kind, const QString &name);

Q_SIGNALS:
    /// The exchange files are written: show the form-filling browser in fill mode with this
    /// caption, then call browserClosed().
    void browserRequested(const QString &caption);
    /// Ask with Yes and No, and Cancel when offerCancel; answer with answerSuccess().
    void successQuestion(const QString &text, bool offerCancel);
    /// Ask with Yes and No; answer with answerCancel().
    void cancelQuestion(const QString &text);
    /// A confirmed submission was recorded (rebuild the list).
    void recorded(const QString &name);
    /// An activity-log entry; the receiver writes it when logging is on.
    void logEntry(const QString &message);
    /// A German message for the user (template missing, record not written).
    void userMessage(const QString &text);
    void finished();

private:
    enum class State { Idle, Prepare, Browser, Success, Cancel, Finished };

    void advance();
    void step();
    void prepareEngine();
    void nextEngine();
    void finish();

    Setup m_setup;
    ExchangeFiles m_exchange;
    State m_state = State::Idle;
    int m_index = 0;
    bool m_stepping = false;
    bool m_pending = false;
};
