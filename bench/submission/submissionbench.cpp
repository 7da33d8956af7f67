// Submission benchmark: 200 pages x 10 engines sent by SubmissionRun (minimum job time 0,
// 10 parallel processes) to a loopback fake engine. See README.md; run.sh drives it.
//
//   quorbit-submission-bench serve             fake engine on 127.0.0.1, prints its port
//   quorbit-submission-bench prepare PORT DIR  engine templates in DIR and DIR/curl.cfg
//   quorbit-submission-bench run PORT DIR      the run; prints jobs, seconds and jobs/s

#include "core/submission/joblist.h"
#include "core/submission/requestbuilder.h"
#include "core/submission/submissionrun.h"
#include "core/text/linefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <httplib.h>

#include <cstdio>
#include <iostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
constexpr int kPages = 200;
constexpr int kEngines = 10;

int serve()
{
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    auto answer = [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<html><body>Danke! Ihre Seite wurde aufgenommen.</body></html>", "text/html");
    };
    server.Get(".*", answer);
    server.Post(".*", answer);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::printf("%d\n", port);
    std::fflush(stdout);
    server.listen_after_bind();
    return 0;
}

QString templateFolder(const QString &dir)
{
    return QDir(dir).filePath(u"Templates/"_s);
}

QStringList engineNames()
{
    QStringList names;
    for (int i = 0; i < kEngines; ++i)
        names.append(u"engine%1_de"_s.arg(i, 2, 10, QLatin1Char('0')));
    return names;
}

QStringList pages()
{
    QStringList list;
    for (int i = 0; i < kPages; ++i)
        list.append(u"http://www.shop.test/katalog/seite%1.html"_s.arg(i));
    return list;
}

QList<SubmissionJob> buildJobs(const QString &dir)
{
    SubmissionContact contact;
    contact.email = u"anna@shop.test"_s;
    contact.lastName = u"Muster"_s;
    contact.password = u"geheim"_s;
    PageDataList data;
    for (const QString &page : pages())
        data.add(page, PageData { u"Titel"_s, u"Kurz"_s, u"Lang"_s, u"kaffee,kuchen"_s });
    const JobBuildContext context { templateFolder(dir), &contact, &data };
    return buildSubmissionJobs(context, engineNames(), pages());
}

int prepare(int port, const QString &dir)
{
    QDir().mkpath(templateFolder(dir));
    const QStringList names = engineNames();
    for (int i = 0; i < names.size(); ++i) {
        QStringList ini { u"[SETTINGS]"_s,
            u"BasicURL=http://127.0.0.1:%1/%2/add?url=KTQURL&mail=KTQMAIL&title=KTQSEITENTITEL&pw=KTQPASSWORT"_s
                .arg(port)
                .arg(names.at(i)) };
        // Every second engine takes a form POST, as many directories do.
        if (i % 2 == 1)
            ini.append(u"Post=TRUE"_s);
        if (!writeLineFile(templateFolder(dir) + names.at(i) + u".ini"_s, ini))
            return 1;
    }
    // The same requests for curl: one block per job, "next" between them.
    QStringList cfg;
    for (const SubmissionJob &job : buildJobs(dir)) {
        if (!cfg.isEmpty())
            cfg.append(u"next"_s);
        if (job.isPost()) {
            const int q = int(job.requestAddress.indexOf(u'?'));
            cfg.append(u"url = \"%1\""_s.arg(job.requestAddress.left(q)));
            cfg.append(u"data = \"%1\""_s.arg(job.requestAddress.mid(q + 1)));
        } else {
            cfg.append(u"url = \"%1\""_s.arg(QString::fromLatin1(QUrl(job.requestAddress).toEncoded())));
        }
        cfg.append(u"output = \"/dev/null\""_s);
    }
    return writeLineFile(QDir(dir).filePath(u"curl.cfg"_s), cfg) ? 0 : 1;
}

int run(int argc, char **argv, const QString &dir)
{
    QCoreApplication app(argc, argv);
    const QList<SubmissionJob> jobs = buildJobs(dir);
    SubmissionFetchOptions options;
    options.useSystemProxyForGet = false;
    SubmissionRun submission(SubmissionRun::networkFetch(options), QDir(dir).filePath(u"reports"_s), 0ms);
    submission.setParallelProcesses(10);
    QElapsedTimer timer;
    QObject::connect(&submission, &SubmissionRun::finished, &app, [&](bool) {
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        int failed = 0;
        for (const SubmissionResult &r : submission.results())
            failed += r.success ? 0 : 1;
        std::printf("jobs %lld failed %d seconds %.3f jobs/s %.1f peak-workers %d\n",
            static_cast<long long>(submission.finishedJobs()),
            failed,
            seconds,
            double(submission.finishedJobs()) / seconds,
            submission.peakWorkers());
        app.exit(failed == 0 ? 0 : 2);
    });
    timer.start();
    submission.start(jobs);
    return app.exec();
}
} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == u"serve"_s)
        return serve();
    if (argc < 4) {
        std::cerr << "usage: quorbit-submission-bench serve | prepare PORT DIR | run PORT DIR\n";
        return 1;
    }
    const int port = QString::fromLocal8Bit(argv[2]).toInt();
    const QString dir = QString::fromLocal8Bit(argv[3]);
    if (mode == u"prepare"_s)
        return prepare(port, dir);
    if (mode == u"run"_s)
        return run(argc, argv, dir);
    return 1;
}
