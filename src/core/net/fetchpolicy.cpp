/*
 * Builds each named fetch policy from one helper that sets the purpose, body cap, silence and
 * deadline, then adjusts redirects, the success rule, text decoding and head-only reading per
 * purpose. It also maps an error kind to its short log name and turns an error, an address and a
 * policy into the user's German sentence. Those sentences quote the policy's own limits, so the
 * message names the bound that ended the fetch. serverName keeps the query and user info out of
 * every sentence that names a server.
 */
#include "core/net/fetchpolicy.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 KB = 1024;
constexpr qint64 MB = 1024 * KB;

// Fields not set here keep the struct's defaults: connectMs 0 (silenceMs also bounds connecting),
// redirects followed up to 20 hops, only 2xx counts as success, text is decoded and the whole body
// is read.
FetchPolicy policy(const char *purpose, qint64 maxBody, int silenceMs, int deadlineMs)
{
    FetchPolicy p;
    p.purpose = purpose;
    p.maxBodyBytes = maxBody;
    p.silenceMs = silenceMs;
    p.deadlineMs = deadlineMs;
    return p;
}

// Rounds up to whole seconds: 1500 ms gives "2 Sekunden", 1 ms gives "1 Sekunde", and 0 ms gives
// "0 Sekunden".
QString seconds(int ms)
{
    const int s = (ms + 999) / 1000;
    return s == 1 ? u"1 Sekunde"_s : QString::number(s) + u" Sekunden"_s;
}

// The host is taken in its ASCII (ACE) form; url.port() is -1 when no port is written, so only an
// explicit port is shown. Without a host, the display form still keeps the path and fragment.
QString serverName(const QUrl &url)
{
    // The host and port only: a query may carry an account password.
    const QString host = url.host(QUrl::EncodeUnicode);
    if (host.isEmpty())
        return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    return url.port() > 0 ? host + u':' + QString::number(url.port()) : host;
}

} // namespace

namespace FetchPolicies {

// Analyses read one page a person looks at: generous time, a size no real page reaches.
// They decode it themselves (Onsite::DecodePage: the same order, plus the repair of umlauts
// read as two characters).
FetchPolicy analysisPage()
{
    // Both analysis policies carry the same limits: 10 MB body, 30 s silence, 2 min for the whole
    // chain.
    FetchPolicy p = policy("analysis page", 10 * MB, 30000, 120000);
    p.decodeText = false;
    return p;
}

FetchPolicy analysisElement()
{
    FetchPolicy p = policy("analysis element", 10 * MB, 30000, 120000);
    p.decodeText = false;
    return p;
}

FetchPolicy favicon()
{
    // The 64 KB cap is the smallest of all policies.
    FetchPolicy p = policy("favicon", 64 * KB, 10000, 20000);
    p.decodeText = false;
    return p;
}

FetchPolicy lookup()
{
    return policy("lookup", 8 * MB, 20000, 60000);
}

FetchPolicy reachability()
{
    // Any status counts as an answer and only the head is read, so the 1 MB cap matters only to a
    // server that sends a body anyway.
    FetchPolicy p = policy("reachability", 1 * MB, 10000, 20000);
    p.success = FetchPolicy::Success::AnyStatus;
    p.decodeText = false;
    p.headOnly = true;
    return p;
}

// The receive time-out of 7 s is the silence; a result page is a few hundred kilobytes.
FetchPolicy rankingPage()
{
    return policy("ranking page", 8 * MB, 7000, 60000);
}

// The engine's answer page is kept whatever its status; it is read as Windows-1252 by
// the submission itself.
FetchPolicy submissionGet()
{
    FetchPolicy p = policy("submission GET", 8 * MB, 40000, 180000);
    p.success = FetchPolicy::Success::AnyStatus;
    p.decodeText = false;
    return p;
}

// An engine answers a form at once or not at all; connecting (and TLS) has its own bound.
FetchPolicy submissionPost()
{
    // Once sent, 2 s of silence ends the fetch; connecting gets 40 s, and the whole fetch 3
    // minutes.
    FetchPolicy p = policy("submission POST", 8 * MB, 2000, 180000);
    p.connectMs = 40000;
    p.redirects = FetchPolicy::Redirects::None;
    p.success = FetchPolicy::Success::AnyStatus;
    p.decodeText = false;
    return p;
}

// The status is the answer; an endpoint that redirects answers unexpectedly.
FetchPolicy indexNow()
{
    FetchPolicy p = policy("IndexNow", 1 * MB, 15000, 60000);
    p.redirects = FetchPolicy::Redirects::None;
    p.success = FetchPolicy::Success::AnyStatus;
    p.decodeText = false;
    return p;
}

FetchPolicy connectionCheck()
{
    // The tightest time limits here: 5 s silence, 10 s for the whole probe, with redirects not
    // followed.
    FetchPolicy p = policy("connection check", 64 * KB, 5000, 10000);
    p.redirects = FetchPolicy::Redirects::None;
    p.success = FetchPolicy::Success::AnyStatus;
    p.decodeText = false;
    p.headOnly = true;
    return p;
}

FetchPolicy templateDownload()
{
    FetchPolicy p = policy("template download", 1 * MB, 30000, 120000);
    p.decodeText = false;
    return p;
}

} // namespace FetchPolicies

// The switch has no default, so each enumerator needs its own case; the final return covers values
// outside the enum. HostNotFound is logged as "dns", not under its enumerator's name.
const char *fetchErrorName(FetchResult::Error error)
{
    switch (error) {
    case FetchResult::Error::None:
        return "none";
    case FetchResult::Error::InvalidAddress:
        return "invalidAddress";
    case FetchResult::Error::Refused:
        return "refused";
    case FetchResult::Error::HostNotFound:
        return "dns";
    case FetchResult::Error::TimeoutSilence:
        return "timeoutSilence";
    case FetchResult::Error::TimeoutTotal:
        return "timeoutTotal";
    case FetchResult::Error::TooLarge:
        return "tooLarge";
    case FetchResult::Error::TooManyRedirects:
        return "tooManyRedirects";
    case FetchResult::Error::RedirectLoop:
        return "redirectLoop";
    case FetchResult::Error::BadRedirect:
        return "badRedirect";
    case FetchResult::Error::HttpError:
        return "httpError";
    case FetchResult::Error::Cancelled:
        return "cancelled";
    case FetchResult::Error::Network:
        return "network";
    }
    return "unknown";
}

// A unit is used only for exact multiples: 10 * MB gives "10 MB", 64 * KB gives "64 KB", but 1536
// is not a multiple of 1024 and stays "1536 Bytes"; 0 gives "0 Bytes".
QString byteSizeText(qint64 bytes)
{
    if (bytes >= MB && bytes % MB == 0)
        return QString::number(bytes / MB) + u" MB"_s;
    if (bytes >= KB && bytes % KB == 0)
        return QString::number(bytes / KB) + u" KB"_s;
    return QString::number(bytes) + u" Bytes"_s;
}

// `status` is read only for HttpError. The timeouts, TooLarge and TooManyRedirects quote the
// policy's limits, not measured values: TimeoutSilence under rankingPage() reads "… antwortet
// nicht innerhalb von 7 Sekunden.".
QString fetchReason(FetchResult::Error error, const QUrl &url, const FetchPolicy &policy, int status)
{
    // Built once before the switch, so branches that don't name the server also pay for it.
    const QString server = u"Der Server "_s + serverName(url);
    switch (error) {
    case FetchResult::Error::None:
        return {};
    case FetchResult::Error::InvalidAddress:
        // This branch shows the whole address, query included, and removes only the user info.
        return u"Die Adresse \""_s + url.toDisplayString(QUrl::RemoveUserInfo)
            + u"\" ist keine gültige Internetadresse."_s;
    case FetchResult::Error::Refused:
        return server + u" lehnt die Verbindung ab."_s;
    case FetchResult::Error::HostNotFound:
        return server + u" ist nicht bekannt (Adresse nicht gefunden)."_s;
    case FetchResult::Error::TimeoutSilence:
        return server + u" antwortet nicht innerhalb von "_s + seconds(policy.silenceMs) + u'.';
    case FetchResult::Error::TimeoutTotal:
        return server + u" antwortet nicht innerhalb von "_s + seconds(policy.deadlineMs) + u" vollständig."_s;
    case FetchResult::Error::TooLarge:
        return u"Die Antwort von "_s + serverName(url) + u" ist größer als "_s + byteSizeText(policy.maxBodyBytes)
            + u'.';
    case FetchResult::Error::TooManyRedirects:
        return server + u" leitet zu oft weiter (mehr als "_s + QString::number(policy.maxHops) + u" Mal)."_s;
    case FetchResult::Error::RedirectLoop:
        return server + u" leitet im Kreis weiter."_s;
    case FetchResult::Error::BadRedirect:
        return server + u" leitet an keine gültige Adresse weiter."_s;
    case FetchResult::Error::HttpError:
        return server + u" antwortet mit dem Status "_s + QString::number(status) + u'.';
    case FetchResult::Error::Cancelled:
        return u"Der Abruf wurde abgebrochen."_s;
    case FetchResult::Error::Network:
        return u"Die Verbindung zu "_s + serverName(url) + u" ist fehlgeschlagen."_s;
    }
    // Reached only for a value outside the enum.
    return {};
}
