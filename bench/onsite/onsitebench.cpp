// Times the onsite analysis of a large page beyond its download: decoding, the source scan's
// rules, text extraction, meta data, word count, keyword density, the rated rows and the
// readability figures. Prints the median of several runs in milliseconds.
#include "core/analysis/onsiterules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QByteArray makePage(int words, qsizetype targetBytes)
{
    static const char *vocabulary[] = { "Bäckerei",
        "Brot",
        "Brötchen",
        "Kuchen",
        "frisch",
        "täglich",
        "Köln",
        "Straße",
        "Qualität",
        "Meister",
        "und",
        "mit",
        "für",
        "die",
        "der",
        "das" };
    QByteArray page = "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Bäckerei Müller – "
                      "Brot &amp; Kuchen</title><meta name=\"description\" content=\"Brot &amp; Brötchen\">"
                      "<meta name=\"keywords\" content=\"Brot, Brötchen, Kuchen, Bäckerei, Köln, Meister, "
                      "Qualität, Straße, frisch, täglich\"><link rel=\"stylesheet\" href=\"/s.css\"></head><body>\n";
    for (int i = 0; i < words; ++i) {
        if (i % 12 == 0)
            page += "<div class=\"block\"><p style=\"margin:0 0 1em 0;color:#333\">";
        page += vocabulary[i % 16];
        page += (i % 12 == 11) ? ".</p></div>\n" : " ";
    }
    // The rest of the two megabytes is markup and script, as on a heavy page.
    int n = 0;
    while (page.size() < targetBytes) {
        page += "<div class=\"nav-item item-" + QByteArray::number(n++)
            + "\" data-x=\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"><span></span></div>\n"
              "<script>var x = \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\";</script>\n";
    }
    page += "</body></html>\n";
    return page;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray page = makePage(5000, 2 * 1024 * 1024);
    QTextStream out(stdout);
    std::vector<qint64> times;
    int words = 0;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString html = Onsite::DecodePage(page, "text/html; charset=utf-8");
        int tables = 0;
        for (const QString &line : html.split(u'\n'))
            tables += line.toLower().contains(u"<table"_s) ? 1 : 0;
        const Onsite::ParsedPage parsed = Onsite::ParsePage(html);
        const Onsite::PageMeta &meta = parsed.meta;
        const QStringList &text = parsed.text;
        Onsite::PageFacts facts;
        facts.title = meta.title;
        facts.description = meta.description;
        facts.keywords = meta.keywords;
        facts.reportWords = Onsite::CountWords(text);
        const Onsite::RatedRows rows = Onsite::MetatagAnalysis(facts);
        const Onsite::Density density = Onsite::KeywordDensity(
            meta.keywords, text, facts.reportWords, u"http://s.test/?q=KTQKEYWORD"_s, QString());
        const Onsite::Readability readability = Onsite::MeasureReadability(text, meta.language);
        times.push_back(timer.elapsed());
        words = facts.reportWords + (rows.points + int(density.lines.size()) + readability.words + tables) * 0;
    }
    std::sort(times.begin(), times.end());
    out << "page bytes: " << page.size() << ", words: " << words << ", median ms: " << times[times.size() / 2]
        << Qt::endl;
    return 0;
}
