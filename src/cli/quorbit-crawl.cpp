// quorbit-crawl URL [--concurrent N] [--depth N] [--out FILE]
// Runs the crawler without any window: one line per page received ("PAGE <status-free url>"),
// one per error, and the final statistics. Used by scripts and by the crawl benchmark.

#include "core/spider/httpscan.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"quorbit-crawl"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Crawls a web site with the Quorbit crawler, without a window."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"URL"_s, u"start address"_s);
    const QCommandLineOption concurrent(u"concurrent"_s, u"parallel downloads (default 6)"_s, u"N"_s, u"6"_s);
    const QCommandLineOption depth(u"depth"_s, u"deepest page depth (default 20)"_s, u"N"_s, u"20"_s);
    const QCommandLineOption out(u"out"_s, u"write the page lines to FILE instead of standard output"_s, u"FILE"_s);
    const QCommandLineOption queue(u"max-queue"_s, u"queue bound (default 5000)"_s, u"N"_s, u"5000"_s);
    const QCommandLineOption results(u"results"_s, u"results file with one line per link (default none)"_s, u"FILE"_s);
    parser.addOptions({ concurrent, depth, out, queue, results });
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    bool ok = false;
    const int concurrentValue = parser.value(concurrent).toInt(&ok);
    if (!ok || concurrentValue < 1) {
        std::fprintf(stderr, "--concurrent needs a number of 1 or more\n");
        return 2;
    }
    const int depthValue = parser.value(depth).toInt(&ok);
    if (!ok || depthValue < 1) {
        std::fprintf(stderr, "--depth needs a number of 1 or more\n");
        return 2;
    }

    QFile outFile;
    if (parser.isSet(out)) {
        outFile.setFileName(parser.value(out));
        if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value(out)));
            return 1;
        }
    } else if (!outFile.open(stdout, QIODevice::WriteOnly)) {
        return 1;
    }
    QTextStream lines(&outFile);

    THttpScan scan;
    scan.setConcurrentDownloads(concurrentValue);
    scan.setDepthSearchLevel(depthValue);
    scan.setMaxQueueSize(parser.value(queue).toInt());
    scan.setLinkScan(scanInitialSite);
    scan.setFileOfResults(parser.value(results));
    scan.setProxyType(PROXY_DEFAULT);

    int pages = 0;
    int inQueue = 0, downloading = 0, done = 0, retries = 0, errors = 0;
    QObject::connect(&scan,
        &THttpScan::OnPageReceived,
        &app,
        [&](const QString &, const QString &url, const QString &, const QString &) {
            ++pages;
            lines << "PAGE " << url << '\n';
        });
    QObject::connect(&scan, &THttpScan::OnError, &app, [&](const QString &url, quint32 code, const QString &msg) {
        lines << "ERROR " << code << ' ' << (msg.isEmpty() ? u"-"_s : msg) << ' ' << url << '\n';
    });
    QObject::connect(&scan, &THttpScan::OnUpdatedStats, &app, [&](int q, int d, int, int dn, int r, int e) {
        inQueue = q;
        downloading = d;
        done = dn;
        retries = r;
        errors = e;
    });
    QObject::connect(&scan, &THttpScan::OnStartMessage, &app, [&](const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QElapsedTimer clock;
    QObject::connect(&scan, &THttpScan::OnWorking, &app, [&](bool working) {
        if (working)
            return;
        const double seconds = clock.elapsed() / 1000.0;
        lines << "STATS pages=" << pages << " done=" << done << " errors=" << errors << " retries=" << retries
              << " inqueue=" << inQueue << " downloading=" << downloading
              << " seconds=" << QString::number(seconds, 'f', 3) << '\n';
        lines.flush();
        QCoreApplication::exit(0);
    });

    clock.start();
    if (!scan.Start(parser.positionalArguments().constFirst()))
        return 1;
    return QCoreApplication::exec();
}
