#pragma once

#include <QList>

#include <functional>
#include <map>

/// The ordered save steps of a full close of the main window. Subsystems register what
/// they must save at the stage where it belongs; run() calls the steps stage by stage, in
/// registration order within a stage. A step that throws does not stop the later ones:
/// everything that can still be saved is saved before the process ends.
class CloseSequence final
{
public:
    enum class Stage {
        SubmissionRecords = 10, ///< the open project's record files
        GridLayouts = 20, ///< column layouts into "guisettings.ini"
        WebmasterGrid = 30, ///< the webmaster-tools grid, when that page was shown
        RecentProjects = 40, ///< "ribbon_settings.txt"
        TemporaryFiles = 50, ///< the crawler result file
        Project = 60, ///< "Project.ini" of the open project
        ProgramSettings = 70, ///< "Program.ini"
        AnalysisFile = 80, ///< the latest analysis report in the temporary folder
        FinalLogEntry = 90, ///< the " closed" entry
        WindowPosition = 100, ///< the main window's placement
    };
    using Step = std::function<void()>;

    void add(Stage stage, Step step);
    /// Runs every step once; returns how many threw.
    int run() const;

private:
    std::map<int, QList<Step>> m_steps;
};
