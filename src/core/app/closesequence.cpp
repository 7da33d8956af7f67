#include "closesequence.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcClose, "quorbit.app.close")

void CloseSequence::add(Stage stage, Step step)
{
    if (step)
        m_steps[static_cast<int>(stage)].append(std::move(step));
}

int CloseSequence::run() const
{
    int failed = 0;
    for (const auto &[stage, steps] : m_steps) {
        for (const Step &step : steps) {
            try {
                step();
            } catch (const std::exception &e) {
                ++failed;
                qCWarning(lcClose) << "close step of stage" << stage << "failed:" << e.what();
            } catch (...) {
                ++failed;
                qCWarning(lcClose) << "close step of stage" << stage << "failed";
            }
        }
    }
    return failed;
}
