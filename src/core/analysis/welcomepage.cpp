#include "welcomepage.h"

#include "reportframe.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {
struct Tile
{
    QString title;
    QStringList paragraphs; // each ends in "<BR><BR>"
};

QList<QList<Tile>> tileRows()
{
    return {
        {
            { u"Onsite Analyse"_s,
                { u"Die OnSite-Analyse bewertet eine Webseite nach dem Schulnotensystem und zeigt, wie gut sie "
                  u"f&uuml;r "
                  "Suchmaschinen aufbereitet ist.<BR><BR>"_s,
                    u"Gepr&uuml;ft werden Title, Description, Keywords, &Uuml;berschriften, Alt-Texte und die "
                    u"Verteilung "
                    "Ihrer Suchbegriffe im Text.<BR><BR>"_s } },
            { u"Offsite Analyse"_s,
                { u"Diese erweiterte Seitenanalyse gibt Ihnen eine wichtige Analyse-Zusammenfassung dar&uuml;ber, wie "
                  u"Ihre "
                  "Seite im Internet verbreitet ist.<BR><BR>"_s,
                    u"Sie sehen unter anderem, wie oft Ihre Seite in den Suchmaschinen vertreten ist und wie andere "
                    u"Seiten "
                    "auf sie verweisen.<BR><BR>"_s } },
            { u"Seitenvergleich"_s,
                { u"Hier k&ouml;nnen Sie zwei Seiten im direkten Vergleich gegen&uuml;berstellen.<BR><BR>"_s,
                    u"So erkennen Sie, in welchen Ranking-Kriterien ein Mitbewerber vorne liegt und wo Ihre Seite "
                    "aufholen kann.<BR><BR>"_s } },
            { u"Metatag-Analyse"_s,
                { u"Die Metatag-Analyse &uuml;berpr&uuml;ft alle Metaangaben einer Domain mit allen Unterseiten.<BR><BR>"_s,
                    u"Doppelte, zu lange oder fehlende Title-, Description- und Keyword-Tags werden &uuml;bersichtlich "
                    "aufgelistet.<BR><BR>"_s } },
        },
        {
            { u"Wettbewerber Analyse"_s,
                { u"Diese Funktion listet alle Keywords auf, die ein Mitbewerber auf seiner Domain verwendet.<BR><BR>"_s,
                    u"Die gesammelten Keywords k&ouml;nnen Sie in einer Datei speichern und f&uuml;r Ihre eigene Seite "
                    "nutzen.<BR><BR>"_s } },
            { u"Broken Links Analyse"_s,
                { u"Sie k&ouml;nnen hier Ihre Webseite nach defekten Links durchsuchen, die auf nicht vorhandene "
                  u"Seiten "
                  "zeigen.<BR><BR>"_s,
                    u"Defekte Links st&ouml;ren Besucher und Suchmaschinen gleicherma&szlig;en und sollten behoben "
                    "werden.<BR><BR>"_s } },
            { u"Ranking Analyse"_s,
                { u"Hier k&ouml;nnen Sie das Ranking Ihrer Webseite in bestimmten Suchmaschinen &uuml;berpr&uuml;fen.<BR><BR>"_s,
                    u"Sie erfahren, an welcher Position Ihre Seite zu einem Suchbegriff gefunden wird.<BR><BR>"_s } },
            { u"Verbesserungs-Tipps"_s,
                { u"Hier finden Sie allgemeine Hinweise zur Suchmaschinenoptimierung, die f&uuml;r jede Webseite "
                  "gelten.<BR><BR>"_s,
                    u"Die Tipps erreichen Sie jederzeit &uuml;ber die Schaltfl&auml;che &quot;Verbesserungs-Tipps&quot;.<BR><BR>"_s } },
        },
        {
            { u"Vorschlags-Tool"_s,
                { u"Mit dem Suchbegriff Vorschlags-Tool k&ouml;nnen Sie verschiedene Datenbanken abfragen, um passende "
                  "Suchbegriffe zu finden.<BR><BR>"_s,
                    u"So entdecken Sie Begriffe, nach denen Ihre Besucher tats&auml;chlich suchen.<BR><BR>"_s } },
            { u"Metatag-Generator"_s,
                { u"Mit dem Metatag-Generator k&ouml;nnen Sie Metatags f&uuml;r Ihre Seite generieren.<BR><BR>"_s,
                    u"Die fertigen Angaben f&uuml;gen Sie einfach in den Kopfbereich Ihrer Seite ein.<BR><BR>"_s } },
            { u"Spidervorschau"_s,
                { u"Hier erhalten Sie einen Einblick wie ein Suchmaschinen-Spider Ihre Webseite sieht.<BR><BR>"_s,
                    u"Angezeigt werden der indexierbare Text und alle Links, denen der Spider folgen w&uuml;rde.<BR><BR>"_s } },
            { u"Ladezeitanalyse"_s,
                { u"Nicht jeder User verf&uuml;gt &uuml;ber einen Breitband-Internetanschluss, deshalb z&auml;hlt jede "
                  "Sekunde Ladezeit.<BR><BR>"_s,
                    u"Die Ladezeitanalyse misst, wie lange Ihre Seite mit ihren Bildern und Dateien zum Laden "
                    "braucht.<BR><BR>"_s } },
        },
    };
}
} // namespace

QStringList welcomePageLines(const QString &programFolder)
{
    QStringList lines;
    WriteReportHead(lines, programFolder, QString(), false);
    lines << u"<TABLE width=\"100%\" border=\"0\" cellpadding=\"5\"><TR><TD>"_s
          << u"<SPAN class=\"headlinebig\">Willkommen zur Webseitenanalyse und -optimierung</SPAN><BR><b><SPAN "
             "class=\"X_good\">Bitte geben Sie die gew&uuml;nschten Daten oben ein und starten Sie die "
             "Analyse!</SPAN></b><BR><BR>"_s
          << u"<TABLE width=\"100%\" cellpadding=\"5\" border=\"0\">"_s;
    for (const QList<Tile> &row : tileRows()) {
        lines << u"<TR valign=\"top\"><TD width=\"25%\" height=\"200\">"_s;
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                lines << u"</TD></TR></TABLE></TD><TD width=\"25%\">"_s;
            lines << u"<TABLE ID=CUSTOM style=\"height:300px;\"><TR><TH><BIG>"_s + row.at(i).title
                    + u"</BIG></TH></TR><TR><TD align=\"left\" valign=\"top\">"_s;
            lines << row.at(i).paragraphs;
        }
        lines << u"</TD></TR></TABLE></TD></TR>"_s;
    }
    lines << u"</table>"_s;
    WriteReportFooter(lines);
    return lines;
}

QString welcomePageFile(const QString &programFolder)
{
    return programFolder + u"reports/defaultpage.html"_s;
}

bool writeWelcomePage(const QString &programFolder, QString *error)
{
    QDir().mkpath(programFolder + u"reports"_s);
    return SaveReport(welcomePageFile(programFolder), welcomePageLines(programFolder), error);
}
