/*
 * Holds a fixed table of twelve analysis kinds, each with its number, navigation label, report
 * type and description, and answers questions about them by kind number. The table is built once
 * and returned by reference. Lookups index it by kind minus one, so its order must match the
 * numbers 1..12. The other functions give the navigation order of the labels, the report type with
 * a fallback for no kind, and which kinds produce a text result.
 */
#include "analysiskinds.h"

using namespace Qt::StringLiterals;

const QList<AnalysisKind> &analysisKinds()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // never dangles. Entries must stay in kind order, because findAnalysisKind picks them by
    // position rather than by their kind field.
    static const QList<AnalysisKind> kinds = {
        { 1,
            u"Onsite Analyse"_s,
            u"Onsiteanalyse"_s,
            u"Analyse einer bestimmten Seite mit Keyworddichte, Keywordverteilung, Metatagkonventionen, H1-, H2-, H3- "
            u"und "
            "Alt-Tags..."_s },
        { 2,
            u"Offsite Analyse"_s,
            u"Offsiteanalyse"_s,
            u"Hier werden wertvolle Informationen zu Ihrer Seite bezüglich ihrer Verbreitung im Internet dargestellt! "
            "Erfahren Sie wie Ihre Seite insgesamt im Internet steht und bewertet ist!"_s },
        { 3,
            u"Seitenvergleich"_s,
            u"Seitenvergleich"_s,
            u"Vergleichen Sie direkt Ihre Seite mit einer Anderen nach den wichtigsten Ranking-Kriterien!"_s },
        { 4,
            u"Metatag Analyse"_s,
            u"Analyse"_s,
            u"Metatag Analyse einer bestimmten Domain inklusiv aller Unterseiten. Analysiert werden Title-, "
            u"Description- "
            "und Keyword-Tags."_s },
        { 5,
            u"Wettbewerber Analyse"_s,
            u"Analyse"_s,
            u"Wettbewerber Analyse - Alle Keywords einer bestimmten Domain inklusiv aller Unterseiten sammeln. Die "
            "gesammelten Keywords können in einer Datei gespeichert werden..."_s },
        { 6,
            u"Broken Links"_s,
            u"Analyse"_s,
            u"Überprüfung auf Broken Links. Broken Links sind Links welche auf Seiten zeigen die nicht existieren."_s },
        { 7,
            u"Ranking Analyse"_s,
            u"Analyse"_s,
            u"Überprüfung des Rankings in den wichtigsten Suchmaschinen. An welcher Position in den Suchmaschinen "
            u"werden "
            "Sie mit Ihrem Suchbegriff gefunden."_s },
        { 8,
            u"ausgehende Links"_s,
            u"Analyse"_s,
            u"Überprüfung der ausgehenden Links Ihrer Webseite. Die sogenannten Outbound-Links stellen Relationen zu "
            "anderen Webseiten dar."_s },
        { 9,
            u"Ladezeit Analyse"_s,
            u"Ladezeitanalyse"_s,
            u"Überprüfen Sie die Ladezeit der angebenen Internetseite. Dieser Faktor wird in Zeiten von "
            "Breitbandinternetanschlüssen gerne ausser Acht gelassen ist aber nach wie vor sehr wichtig."_s },
        { 10,
            u"Spider Vorschau"_s,
            u"Analyse"_s,
            u"Wenn eine Suchmaschine eine Website besucht, um sie zu analysieren und in ihren Datenbestand "
            u"aufzunehmen, "
            "filtert sie den reinen Inhaltstext aus dem Programm-Code heraus."_s },
        { 11,
            u"Fehlende Tags ermitteln"_s,
            u"Analyse"_s,
            u"Scannen Sie eine Internetseite und ermitteln Sie die Seiten, bei denen der Description-, Title- oder "
            "Metatag fehlt. Ideales Feature, um Seiten zu ermittelen, bei denen diese Angaben vergessen wurden."_s },
        { 12,
            u"Text zu Code Verhältnis"_s,
            u"Codeverhaeltnisanalyse"_s,
            u"Das Text zu Code-Verhältnis wird bei nahezu allen Suchmaschinen verwendet, um die Relevanz einer "
            u"Webseite zu "
            "berechnen. Eine höherer Text-Anteil erhält grundsätzlich eine bessere Chance auf ein gutes "
            "Seitenranking."_s },
    };
    return kinds;
}

const AnalysisKind *findAnalysisKind(int kind)
{
    const QList<AnalysisKind> &kinds = analysisKinds();
    // Kind 0 ("none chosen") and anything above the table size give nullptr.
    if (kind < 1 || kind > kinds.size())
        return nullptr;
    // Example: kind 4 reads at(3), the "Metatag Analyse" entry.
    return &kinds.at(kind - 1);
}

QList<int> analysisNavigationOrder()
{
    // Lists each of the twelve kinds exactly once, in label order rather than kind order. A new
    // kind has to be added here as well as to the table.
    return { 1, 4, 5, 6, 7, 8, 11, 2, 3, 9, 10, 12 };
}

QString reportTypeForKind(int kind)
{
    const AnalysisKind *k = findAnalysisKind(kind);
    // Kind 0 falls back to "Analyse", the same report type that kinds 4 to 8, 10 and 11 carry
    // themselves.
    return k ? k->reportType : u"Analyse"_s;
}

bool isTextResultKind(int kind)
{
    // Tests the numbers directly, without reading the table: six kinds, 4, 5, 6, 7, 8 and 11.
    // Renumbering the table means changing this test too.
    return (kind >= 4 && kind <= 8) || kind == 11;
}
