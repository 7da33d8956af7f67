/*
 * Classifies web links by their file extension, using a fixed, strictly sorted table of lower-case
 * extensions. detectLinkType first rules out links that have no type. It then treats query and
 * fragment links, and unknown or over-long extensions, as pages ("htm"). Otherwise it folds the
 * extension to ASCII lower case and looks it up by binary search. isKnownFileExtension does the
 * same lookup on an extension taken as given. A debug assertion checks the table order that both
 * searches rely on.
 */
#include "filetypes.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The file kinds the scanner tells apart from pages, in code-unit order for binary search.
constexpr std::array<QStringView, 553> kKnownExtensions{
    u"$$$", u"123", u"12m", u"386", u"669", u"@@@", u"abk", u"acl", u"acm", u"acp", u"act", u"acv", u"ad", u"adb",
    u"add", u"adm", u"adp", u"adr", u"af2", u"af3", u"afm", u"ai", u"aif", u"alb", u"all", u"ams", u"anc", u"ani",
    u"ans", u"api", u"apr", u"aps", u"arc", u"arj", u"art", u"asa", u"asc", u"asd", u"asf", u"asm", u"ast", u"att",
    u"avi", u"awd", u"b4", u"bak", u"bas", u"bat", u"bfc", u"bg", u"bi", u"bif", u"bin", u"bk", u"bk$", u"bks",
    u"bm1", u"bmk", u"bmp", u"brx", u"bs1", u"bsp", u"btm", u"c", u"cab", u"cal", u"cas", u"cat", u"cb", u"ccb",
    u"ccf", u"cch", u"ccm", u"cda", u"cdf", u"cdi", u"cdr", u"cdt", u"cdx", u"cel", u"cfb", u"cfg", u"cgm", u"ch",
    u"chk", u"chp", u"cil", u"cim", u"cin", u"ck1", u"ck2", u"ck3", u"ck4", u"ck5", u"ck6", u"clp", u"cls", u"cmd",
    u"cmf", u"cmp", u"cmv", u"cmx", u"cnf", u"cnm", u"cnq", u"cnt", u"cob", u"cod", u"cpd", u"cpe", u"cpi", u"cpl",
    u"cpp", u"cpr", u"cpt", u"cpx", u"crd", u"crp", u"crt", u"csc", u"csp", u"csv", u"ct", u"ctl", u"cue", u"cur",
    u"cut", u"cv", u"cwk", u"cws", u"cxx", u"dat", u"dbf", u"dbx", u"dcr", u"dcs", u"dcx", u"ddf", u"def", u"der",
    u"dib", u"dic", u"dif", u"dir", u"diz", u"dlg", u"dll", u"dmf", u"doc", u"dot", u"dpr", u"drv", u"drw", u"dsg",
    u"dsm", u"dsp", u"dsq", u"dsw", u"dwg", u"dxf", u"emf", u"enc", u"eps", u"er1", u"erx", u"evy", u"ewl", u"exe",
    u"f", u"f77", u"f90", u"far", u"fav", u"fax", u"fh3", u"fif", u"fits", u"flc", u"fli", u"flt", u"fmb", u"fmt",
    u"fmx", u"fog", u"fon", u"for", u"fot", u"fp", u"fp1", u"fp3", u"fpx", u"frm", u"frx", u"gal", u"gcp", u"ged",
    u"gem", u"gen", u"gfc", u"gfi", u"gfx", u"gid", u"gif", u"gim", u"gix", u"gna", u"gnx", u"gra", u"grd", u"grp",
    u"gsm", u"gt2", u"gtk", u"gwx", u"gwz", u"gz", u"h", u"hed", u"hel", u"hex", u"hgl", u"hlp", u"hog", u"hpj",
    u"hpp", u"hqx", u"hst", u"ht", u"ica", u"icb", u"icm", u"ico", u"idd", u"idq", u"iff", u"igf", u"iif", u"ima",
    u"img", u"inc", u"inf", u"ini", u"inp", u"ins", u"iso", u"isp", u"isu", u"it", u"iw", u"jar", u"jbf", u"jff",
    u"jif", u"jmp", u"jn1", u"jpeg", u"jpg", u"jtf", u"kdc", u"kfx", u"kye", u"lbm", u"ldb", u"leg", u"lha", u"lib",
    u"lis", u"log", u"lpd", u"lrc", u"lst", u"lwo", u"lwp", u"lzh", u"lzs", u"m3d", u"mac", u"mad", u"maf", u"mail",
    u"mak", u"mam", u"map", u"maq", u"mar", u"mas", u"mat", u"max", u"maz", u"mb1", u"mcc", u"mcs", u"mcw", u"mda",
    u"mdb", u"mde", u"mdl", u"mdn", u"mdw", u"mdz", u"med", u"mer", u"met", u"mi", u"mic", u"mid", u"mmf", u"mmm",
    u"mod", u"mov", u"mp3", u"mpe", u"mpeg", u"mpg", u"mpp", u"msg", u"msn", u"msp", u"mtm", u"mus", u"mvb", u"mwp",
    u"nap", u"ncb", u"nsf", u"nst", u"ntf", u"obd", u"obj", u"obz", u"ocx", u"ofn", u"oft", u"okt", u"olb", u"ole",
    u"opt", u"or2", u"or3", u"org", u"p10", u"p65", u"pab", u"pak", u"pal", u"pas", u"pat", u"pbk", u"pbm", u"pcd",
    u"pcl", u"pcs", u"pct", u"pcx", u"pdf", u"pdq", u"pfa", u"pfb", u"pfc", u"pfm", u"pgl", u"pgm", u"pic", u"pif",
    u"pig", u"pin", u"pix", u"pj", u"pkg", u"pl", u"plt", u"pm5", u"pm6", u"png", u"pnt", u"pot", u"pp4", u"ppa",
    u"ppm", u"pps", u"ppt", u"pre", u"prf", u"prn", u"prs", u"prz", u"ps", u"psd", u"pst", u"ptm", u"pub", u"pwd",
    u"pwz", u"pxl", u"qad", u"qbw", u"qdt", u"qlb", u"qry", u"qt", u"qtm", u"qxd", u"r", u"ra", u"ram", u"rar",
    u"ras", u"raw", u"rc", u"rec", u"reg", u"res", u"rft", u"rle", u"rm", u"rmi", u"rov", u"rpt", u"rtf", u"rtm",
    u"s3m", u"sam", u"sav", u"sc2", u"scc", u"scd", u"sch", u"scn", u"scp", u"scr", u"sct", u"sdl", u"sdr", u"sdt",
    u"sea", u"sep", u"shb", u"shg", u"shs", u"shw", u"sit", u"slk", u"snd", u"sqc", u"sqr", u"stm", u"sty", u"svx",
    u"sys", u"t2t", u"tar", u"taz", u"tex", u"tga", u"tgz", u"theme", u"thn", u"tif", u"tiff", u"tig", u"tlb", u"tmp",
    u"trm", u"trn", u"ttf", u"twf", u"tww", u"tx8", u"txt", u"udf", u"ult", u"url", u"use", u"vbp", u"vbw", u"vbx",
    u"vcf", u"vda", u"vi", u"vlb", u"voc", u"vp", u"vsd", u"vst", u"vsw", u"vxd", u"wad", u"wav", u"wb1", u"wb2",
    u"wbk", u"wbl", u"wcm", u"wdb", u"web", u"wgp", u"wid", u"wil", u"wiz", u"wk1", u"wk3", u"wk4", u"wks", u"wlf",
    u"wll", u"wmf", u"wmv", u"wow", u"wp", u"wp4", u"wp5", u"wp6", u"wpd", u"wpg", u"wps", u"wpt", u"wpw", u"wq1",
    u"wq2", u"wri", u"wrl", u"ws1", u"ws2", u"ws3", u"ws4", u"ws5", u"ws6", u"ws7", u"wsd", u"wvl", u"xar", u"xla",
    u"xlb", u"xlc", u"xld", u"xlk", u"xlm", u"xls", u"xlt", u"xlv", u"xlw", u"xm", u"xr1", u"xtp", u"xy3", u"xy4",
    u"xyp", u"xyw", u"yal", u"ybk", u"z", u"zip", u"zoo",
};

// Each neighbour must compare strictly greater, which checks both the order and the absence of
// duplicates; compare() is code-unit order, the same order the searches use, so "$$$" and digits
// sort before letters.
bool sortedStrictly()
{
    return std::adjacent_find(kKnownExtensions.begin(), kKnownExtensions.end(), [](QStringView a, QStringView b) {
               return a.compare(b) >= 0;
           })
        == kKnownExtensions.end();
}

bool schemeHasExtensions(QStringView scheme)
{
    // The prefix test accepts every scheme that begins with http, such as https, while ftp and mms
    // must match whole; case is ignored throughout.
    return scheme.startsWith(u"http", Qt::CaseInsensitive) || scheme.compare(u"ftp", Qt::CaseInsensitive) == 0
        || scheme.compare(u"mms", Qt::CaseInsensitive) == 0;
}

// The longest known extension has five characters.
constexpr qsizetype kLongestExtension = 5;

} // namespace

bool isKnownFileExtension(QStringView extension)
{
    // The assertion runs on every call in debug builds only; no case folding happens here, so
    // "PDF" is not found while "pdf" is.
    Q_ASSERT(sortedStrictly());
    return std::binary_search(kKnownExtensions.begin(),
                              kKnownExtensions.end(),
                              extension,
                              [](QStringView a, QStringView b) { return a.compare(b) < 0; });
}

int knownFileExtensionCount()
{
    // Returns the table's compile-time size.
    return int(kKnownExtensions.size());
}

QString detectLinkType(const QString &link)
{
    const QStringView text(link);
    const qsizetype hash = text.indexOf(u'#');
    // A "#" at index 0 does not count, so a bare fragment goes on through the checks below.
    if (hash > 0)
        return u"htm"_s;
    // An "&" or "?" anywhere makes the link a page before its scheme is even looked at.
    if (text.contains(u'&') || text.contains(u'?'))
        return u"htm"_s;

    QStringView scheme = u"http";
    qsizetype afterScheme = 0; // first index that may hold a path "/"
    const qsizetype sep = text.indexOf(u"://");
    // With no "://", or one at the very start, the link is judged as http and the search for a
    // path begins at index 0, so relative links are classified too.
    if (sep > 0) {
        scheme = text.left(sep);
        afterScheme = sep + 3;
    }
    if (!schemeHasExtensions(scheme))
        return {};

    const qsizetype dot = text.lastIndexOf(u'.');
    // For a link with "://" after a four-letter scheme, afterScheme is 7, so having no dot at or
    // after index 7 gives no type.
    if (dot < afterScheme)
        return {};
    qsizetype slash = text.lastIndexOf(u'/');
    // Slashes inside "://" are discarded, so a dotted host with no later slash is a page, and so
    // is a dot that comes before the last slash.
    if (slash < afterScheme)
        slash = -1;
    if (slash < 0 || dot < slash)
        return u"htm"_s;
    // A trailing dot leaves no extension and gives no type.
    if (dot == text.size() - 1)
        return {};

    const QStringView extension = text.sliced(dot + 1);
    // Longer extensions cannot be in the table, and checking this first keeps the fixed buffer
    // below within bounds.
    if (extension.size() > kLongestExtension)
        return u"htm"_s;
    char16_t lower[kLongestExtension];
    for (qsizetype i = 0; i < extension.size(); ++i) {
        const char16_t c = extension.at(i).unicode();
        // Only A-Z are folded; any other character stays as it is and simply fails the lookup.
        lower[i] = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    }
    const QStringView folded(lower, extension.size());
    // Both long forms are in the table but are reported as their three-letter forms before the
    // search.
    if (folded == u"jpeg")
        return u"jpg"_s;
    if (folded == u"mpeg")
        return u"mpg"_s;
    // lower_bound is used rather than binary_search so that the found table entry itself can be
    // returned; an extension not in the table gives a page.
    const auto it = std::lower_bound(kKnownExtensions.begin(),
                                     kKnownExtensions.end(),
                                     folded,
                                     [](QStringView a, QStringView b) { return a.compare(b) < 0; });
    if (it == kKnownExtensions.end() || *it != folded)
        return u"htm"_s;
    // The table lives for the whole program, so the result can point into it.
    return QString::fromRawData(reinterpret_cast<const QChar *>(it->utf16()), it->size());
}
