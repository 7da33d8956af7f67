#include "core/analysis/pagecomparison.h"

#include "core/analysis/lookuptext.h"
#include "core/analysis/reportframe.h"
#include "core/analysis/reporttext.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

const QList<ComparisonRow> &comparisonRows()
{
    static const QList<ComparisonRow> rows = {
        { u"<TD>Seiten im Google Index:</TD>"_s, Metric::GoogleSiteCount },
        { u"<TD>Eingehende Links im Google Index:</TD>"_s, Metric::GoogleLinkCount },
        { u"<TD>Letztes Google Cache Datum:</TD>"_s, Metric::GoogleCacheDate },
        { u"<TD>PageRank® der Seite:</TD>"_s, Metric::PageRank },
        { u"<TD>Links aus Google&copy; Plus:</TD>"_s, Metric::GooglePlusLinks },
        { u"<TD>Alexa&copy; Rank:</TD>"_s, Metric::AlexaRank },
        { u"<TD>Seiten im Yandex Index:</TD>"_s, Metric::YandexSiteCount },
        { u"<TD>Seiten im BaiDu Index:</TD>"_s, Metric::BaiduSiteCount },
        { u"<TD>Seiten im MSN/Live/Bing Index:</TD>"_s, Metric::BingSiteCount },
        { u"<TD>Compete Rank:</TD>"_s, Metric::CompeteRank },
        { u"<TD>Einträge in DMOZ:</TD>"_s, Metric::DmozEntries },
        { u"<TD>Einträge in Wikipedia:</TD>"_s, Metric::WikipediaMentions },
        { u"<TD>Alter der Domain:</TD>"_s, Metric::DomainAge },
        { u"<TD>HMTL Fehler lt. W3C Validator:</TD>"_s, Metric::W3CErrorCount },
        { u"<TD>Einträge in Mr.Wong:</TD>"_s, Metric::MisterWongMentions },
        { u"<TD>Einträge in Kledyg:</TD>"_s, Metric::KledyMentions },
        { u"<TD>StubleUpon Links:</TD>"_s, Metric::StumbleUponViews },
        { u"<TD>Einträge in Yigg:</TD>"_s, Metric::YiggMentions },
    };
    return rows;
}

QString comparisonInput(Metric metric, const QString &address)
{
    const QString host = Lookup::ComparisonHost(address);
    const QString bare = Lookup::ComparisonHostWithoutWww(address);
    switch (metric) {
    case Metric::PageRank:
        return Lookup::SiteTextWithoutWww(u"http://"_s + host);
    case Metric::AlexaRank:
    case Metric::DmozEntries:
    case Metric::MisterWongMentions:
    case Metric::KledyMentions:
    case Metric::YiggMentions:
        return Lookup::HostOfSite(bare);
    case Metric::DomainAge:
        return QString::fromLatin1(QUrl::toAce(Lookup::HostOfSite(bare)));
    case Metric::WikipediaMentions:
        return host.toLower();
    case Metric::W3CErrorCount:
        return u"http://"_s + host;
    default:
        return host;
    }
}

namespace {

// A count as services write it ("1230", "7 000", "5,432", "1.001"): its digits in the German
// form the offsite report uses. Anything else is no plain count and stays as it is.
QString germanCount(const QString &text)
{
    static const QRegularExpression count(u"^\\d{1,3}([ .,\u00A0\u202F']?\\d{3})*$"_s);
    const QString trimmed = text.trimmed();
    if (!count.match(trimmed).hasMatch())
        return QString();
    bool ok = false;
    const qint64 value = Lookup::DigitsOnly(trimmed).toLongLong(&ok);
    return ok ? ReportNumber(value) : QString();
}

QString countOrText(const QString &text)
{
    const QString number = germanCount(text);
    return number.isEmpty() ? ReportText(text) : number;
}

} // namespace

QString comparisonValue(Metric metric, const LookupResult &result)
{
    if (!result.available)
        return u"Daten nicht verfügbar!"_s;
    const QString text = result.text.trimmed();
    switch (metric) {
    case Metric::GoogleCacheDate:
        return text.isEmpty() ? u"nicht vorhanden"_s : ReportText(text);
    case Metric::PageRank:
        return QString::number(Lookup::DigitsOnly(text).toLongLong());
    case Metric::GooglePlusLinks:
        return countOrText(Lookup::DigitsOnly(text));
    case Metric::DomainAge:
        return Lookup::DigitsOnly(text); // a year: no grouping
    case Metric::BingSiteCount:
        return text.isEmpty() ? u"0"_s : countOrText(text);
    case Metric::YiggMentions:
        return text.isEmpty() || text == u"serv"_s ? u"0"_s : countOrText(text);
    default:
        return text.isEmpty() ? u"0"_s : countOrText(text);
    }
}

QStringList BuildPageComparison(const QString &addressA,
    const QString &addressB,
    const QStringList &valuesA,
    const QStringList &valuesB,
    const QString &programFolder,
    const QDate &today)
{
    const QString hostA = ReportText(Lookup::ComparisonHost(addressA));
    const QString hostB = ReportText(Lookup::ComparisonHost(addressB));
    QStringList lines;
    WriteReportHead(
        lines, programFolder, u"Seitenvergleichsanalyse zwischen "_s + hostA + u" und "_s + hostB, true, today);
    lines << u"<div align=\"left\"><TABLE width=\"650\" border=\"0\" cellspacing=\"0\" cellpadding=\"5\"><TR "
             "valign=\"top\"><TD width=\"33%\">"_s
          << u"<TABLE ID=CUSTOM>"_s
          << u"<TR height=\"20\"><TH>&nbsp;</TH><TH width=\"35%\"><center>"_s + hostA
            + u"</center></TH><TH height=\"20\" width=\"35%\"><center>"_s + hostB + u"</center></TH></TR>"_s
          << u"<TR valign=\"top\" height=\"20\">"_s;
    const QList<ComparisonRow> &rows = comparisonRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            lines << u"</center></TD></TR>"_s << u"<TR valign=\"top\" height=\"20\">"_s;
        lines << rows.at(i).labelCell << u"<TD><center>"_s << valuesA.value(i) << u"</center></TD>"_s
              << u"<TD><center>"_s << valuesB.value(i);
    }
    lines << u"</center></TD></TR>"_s << u"</TABLE></TD></TR></TABLE>"_s;
    lines << u"</td></tr></table></td></tr></table><br>"_s;
    return lines;
}

PageComparison::PageComparison(LookupClient *client, QString programFolder, QString tempFolder, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_programFolder(std::move(programFolder))
    , m_tempFolder(std::move(tempFolder))
{ }

int PageComparison::progressMaximum()
{
    return static_cast<int>(comparisonRows().size()) * 2;
}

bool PageComparison::start(const QString &addressA, const QString &addressB)
{
    if (m_running)
        return false;
    m_running = true;
    ++m_run;
    m_addressA = addressA.trimmed();
    m_addressB = addressB.trimmed();
    m_valuesA.clear();
    m_valuesB.clear();
    Q_EMIT progressChanged(0, progressMaximum());
    runStep(0);
    return true;
}

void PageComparison::cancel()
{
    if (!m_running)
        return;
    ++m_run;
    m_running = false;
    m_client->cancel();
}

void PageComparison::runStep(int index)
{
    if (index >= progressMaximum()) {
        finish();
        return;
    }
    const ComparisonRow &row = comparisonRows().at(index / 2);
    const bool forA = index % 2 == 0;
    const Metric metric = row.metric;
    const quint64 run = m_run;
    m_client->lookup(metric,
        comparisonInput(metric, forA ? m_addressA : m_addressB),
        [this, run, index, forA, metric](const LookupResult &result) {
            if (run != m_run)
                return;
            (forA ? m_valuesA : m_valuesB) << comparisonValue(metric, result);
            Q_EMIT progressChanged(index + 1, progressMaximum());
            runStep(index + 1);
        });
}

void PageComparison::finish()
{
    m_lines = BuildPageComparison(m_addressA, m_addressB, m_valuesA, m_valuesB, m_programFolder);
    const QString file = analysisReportFile(m_tempFolder);
    QFile::remove(file);
    QString error;
    const bool saved = SaveReport(file, m_lines, &error);
    m_running = false;
    Q_EMIT progressChanged(0, progressMaximum());
    Q_EMIT finished(saved, file, error);
}
