// quorbit-audit-bench URL --mode MODE
// Crawls a site the way the main window does, with one site audit's handler attached
// ("plain": none), or runs the sitemap window's crawl and builds its XML in memory. Prints
// one RESULT line: pages received, wall seconds, peak resident memory, and for the sitemap
// the rows, the time to build the XML and its size. Driven by bench/audits/bench.py.

#include "core/audits/brokenlinksaudit.h"
#include "core/audits/competitorkeywordsaudit.h"
#include "core/audits/metatagaudit.h"
#include "core/audits/missingtagsaudit.h"
#include "core/audits/outgoinglinksaudit.h"
#include "core/collection/crawlcoordinator.h"
#include "core/generators/sitemapcrawl.h"
#include "core/generators/sitemapwriter.h"
#include "core/spider/httpscan.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

long peakRssKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User and system time of the process: unlike the wall time, it hardly moves with the load
// of other programs, so a handler's own cost shows even on a busy machine.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::unique_ptr<SiteAudit> makeAudit(const QString &mode)
{
    if (mode == u"metatags")
        return std::make_unique<MetaTagAudit>();
    if (mode == u"keywords")
        return std::make_unique<CompetitorKeywordsAudit>();
    if (mode == u"brokenlinks")
        return std::make_unique<BrokenLinksAudit>();
    if (mode == u"outgoing")
        return std::make_unique<OutgoingLinksAudit>();
    if (mode == u"missingtags")
        return std::make_unique<MissingTagsAudit>();
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(u"URL"_s, u"start address"_s);
    const QCommandLineOption modeOption(u"mode"_s,
        u"plain, metatags, keywords, brokenlinks, outgoing, missingtags or sitemap"_s,
        u"MODE"_s,
        u"plain"_s);
    parser.addOption(modeOption);
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString url = parser.positionalArguments().constFirst();
    const QString mode = parser.value(modeOption);

    QTemporaryDir temp;
    const QString tempFolder = temp.path() + u'/';
    int pages = 0;
    QElapsedTimer clock;

    if (mode == u"sitemap") {
        SitemapCrawl crawl(tempFolder);
        QObject::connect(crawl.scan(), &THttpScan::OnPageReceived, &app, [&pages] { ++pages; });
        QObject::connect(&crawl, &SitemapCrawl::finished, &app, [&](int rows) {
            const double seconds = clock.elapsed() / 1000.0;
            const double crawlCpu = cpuSeconds();
            const long rssAfterCrawl = peakRssKiB();
            QElapsedTimer build;
            build.start();
            const QList<SitemapFile> files
                = SitemapWriter::build(crawl.rows(), u"sitemap.xml"_s, SitemapWriter::siteRootOf(url), u"bench"_s)
                      .files;
            const qint64 buildMs = build.elapsed();
            qint64 bytes = 0;
            for (const SitemapFile &file : files)
                bytes += file.bytes.size();
            std::printf("RESULT mode=sitemap pages=%d seconds=%.3f cpu=%.3f rss_kib=%ld rss_crawl_kib=%ld rows=%d "
                        "build_ms=%lld xml_bytes=%lld files=%d\n",
                pages,
                seconds,
                crawlCpu,
                peakRssKiB(),
                rssAfterCrawl,
                rows,
                static_cast<long long>(buildMs),
                static_cast<long long>(bytes),
                int(files.size()));
            QCoreApplication::exit(0);
        });
        clock.start();
        if (!crawl.start(url))
            return 1;
        return QCoreApplication::exec();
    }

    THttpScan scan;
    CrawlCoordinator::configureMainCrawler(&scan, tempFolder, mode == u"outgoing");
    std::unique_ptr<SiteAudit> audit = makeAudit(mode);
    if (!audit && mode != u"plain") {
        std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
        return 2;
    }
    QObject::connect(&scan, &THttpScan::OnPageReceived, &app, [&pages] { ++pages; });
    QObject::connect(&scan, &THttpScan::OnWorking, &app, [&](bool working) {
        if (working)
            return;
        // The audit's own end step runs on the same signal; let it finish first.
        QMetaObject::invokeMethod(
            &app,
            [&] {
                std::printf("RESULT mode=%s pages=%d seconds=%.3f cpu=%.3f rss_kib=%ld\n",
                    qPrintable(mode),
                    pages,
                    clock.elapsed() / 1000.0,
                    cpuSeconds(),
                    peakRssKiB());
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    });
    if (audit)
        audit->begin(&scan, url);
    clock.start();
    if (!scan.Start(url))
        return 1;
    return QCoreApplication::exec();
}
