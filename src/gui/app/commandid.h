#pragma once

/// Every command of the ribbon and the application menu. A binder binds the command it owns
/// by id, once; the caption is only what the window shows, so two commands may share one
/// caption on different tabs ("Anmeldung starten" on the semi-automatic and the webmaster tab).
/// Ids exist for commands whose feature is not built yet; their actions stay disabled until
/// a binder enables them.
enum class CommandId : int {
    // Application menu: projects and program
    NewProject, ///< "Neues Projekt anlegen"
    OpenProject, ///< "Projekt öffnen"
    SaveProject, ///< "Projekt speichern"
    DeleteProjects, ///< "Projekt(e) löschen"
    ImportExport, ///< "Import/Export"
    Settings, ///< "Einstellungen"
    // Page 0: pages
    AddPages, ///< "Seite(n) hinzufügen"
    StopCollecting, ///< "&Stop"
    SelectAllPages, ///< "&Alle auswählen"
    SelectNoPages, ///< "&Keine auswählen"
    DeleteMarkedPages, ///< "&lösche\r\nmarkierte"
    ToPageManager, ///< "Zum Seitenmanager" (tabs 1 and 3)
    // Page 2: engines
    MarkAllEngines, ///< "Alle Markieren"
    UnmarkAllEngines, ///< "Alle Unmarkieren"
    GermanEngines, ///< "Alle Deutschen"
    AustrianEngines, ///< "Alle Österreicher"
    SwissEngines, ///< "Alle Schweizer"
    EnglishEngines, ///< "Alle Englischsprachigen"
    // Page 3: submission
    MarkAllSubmissionPages, ///< "Alle markieren"
    UnmarkAllSubmissionPages, ///< "Alle unmarkieren"
    ApplyFilter, ///< "Filter anwenden"
    FirstSubmission, ///< "Erstanmeldung"
    AbortSubmission, ///< "Abbrechen"
    ProactiveResubmission, ///< "Proaktive Wiederanmeldung"
    SubmissionReport, ///< "Anmeldebericht" (ribbon and "Berichte" menu)
    EngineResultPages, ///< "Resultatseiten der Suchmaschinen"
    ResultPages, ///< "Resultatseiten" ("Berichte" menu)
    // Page 4: semi-automatic submission
    SemiAutoStart, ///< "Anmeldung starten"
    SemiAutoPdfReport, ///< "Gesamtbericht als PDF"
    OwnEnginesManage, ///< "hinzufügen/verwalten"
    OwnEngineAdd, ///< "eigene Suchmaschine hinzufügen"
    SemiAutoMarkNone, ///< "keine markieren" (added to the ribbon by the semi-automatic page)
    // Page 5: analyses and additional programs
    OnsiteAnalysis, ///< "Onsite Analyse"
    OffsiteAnalysis, ///< "Offsite Analyse"
    PageComparison, ///< "Seitenvergleich"
    LoadTimeAnalysis, ///< "Ladezeit Analyse"
    SpiderPreview, ///< "Spider Vorschau"
    TextToCodeRatio, ///< "Text zu Code Verhältnis"
    MetaTagAnalysis, ///< "Metatag-Analyse"
    CompetitorAnalysis, ///< "Wettbewerber Analyse"
    BrokenLinks, ///< "Verwaiste Links (broken links)  ermitteln"
    OutgoingLinks, ///< "Ausgehende Links ermitteln"
    MissingTags, ///< "Fehlende Tags ermittlen"
    RankingAnalysis, ///< "Ranking Analyse"
    RankingReport, ///< "Ranking-Analyse-Bericht"
    AnalysisResult, ///< "Analyse Ergebnis"
    PreviousView, ///< "vorige Ansicht"
    ExportReportPdf, ///< "Bericht als PDF exportieren"
    ImprovementTips, ///< "Verbesserungs-Tipps" (added to the ribbon by the analysis page)
    MetaTagGenerator, ///< "Metatag-Generator starten"
    SitemapGenerator, ///< "Sitemap Generator"
    RobotsTxtGenerator, ///< "robots.txt Generator"
    KeywordSuggestion, ///< "Suchbegriff Vorschlags Tool"
    MultiSearch, ///< "Multisuche"
    // Page 6: settings, help and update
    ShowHelp, ///< "Hilfe anzeigen"
    CheckUpdateNow, ///< "Jetzt auf Update überprüfen"
    CheckUpdateAtStart, ///< "bei jedem Programmstart auf Update prüfen"
    // Page 7: webmaster tools
    WebmasterStart, ///< "Anmeldung starten"
    WebmasterTestAccount, ///< "Teste Google Account Settings"
    WebmasterSelectAll, ///< "Alle auswählen"
    WebmasterSelectNone, ///< "Keine auswählen"
    WebmasterPdfReport, ///< "Bericht als PDF drucken"
    // Application menu: help and ending
    Help, ///< "Hilfe"
    QuickExit, ///< "Beenden"
    CloseProgram, ///< "Programm beenden"

    Count
};
