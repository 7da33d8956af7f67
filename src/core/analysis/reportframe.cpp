#include "reportframe.h"

#include "core/app/programinfo.h"
#include "core/text/codepage.h"
#include "core/text/linefile.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

void WriteReportHead(
    QStringList &lines, const QString &programFolder, const QString &heading, bool withDate, const QDate &today)
{
    const QString &f = programFolder;
    const QString tab = u"\t"_s;
    lines << u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"_s << u"<html><head>"_s
          << u"<title>VT Analyse Management</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=iso-8859-1\">"_s
          << u"<style type=\"text/css\"><!--"_s;
    lines
        << u"BODY {font-family: \"Trebuchet MS\", Arial, Helvetica, sans-serif; size: 14px; background-color: #FFFFFF; "
           "color: #484848;}"_s
        << u"#custom { font-family:\"Trebuchet MS\", Arial, Helvetica, sans-serif; width:100%; border-collapse:collapse;}"_s
        << u"#custom td, #custom th { font-size:1em; border:1px solid #3A4856; padding:3px 7px 2px 7px; }"_s
        << u"#custom th { font-size:1.1em; text-align:left; padding-top:5px; padding-bottom:4px; "
           "background-color:#3A4856; color:#ffffff; height:20px}"_s
        << u"#custom td { background-color: #f3f5f7; }"_s
        << u"#custom tr.alt td { color:#000000; background-color:#EAF2D3; }"_s
        << u"A:link {color: #336699; text-decoration: underline;}"_s
        << u"A:visited {color: #336699; text-decoration: underline;}"_s
        << u"A:hover {color: #AD0000; text-decoration: underline;}"_s
        << u"A:active {color: #336699; text-decoration: underline;}"_s
        << u"A.back:link {color : #4A6B6B; font-size : 10px; text-decoration : none; font-weight : bold;}"_s
        << u"A.back:visited {color : #4A6B6B; font-size : 10px; text-decoration : none; font-weight : bold;}"_s
        << u"A.back:hover {color : #000000; font-size : 10px; text-decoration : none; font-weight : bold;}"_s
        << u"A.back:active {color : #000000; font-size : 10px; text-decoration : none; font-weight : bold;}"_s
        << u"B {background-color: transparent; color: #484848; font-weight: bold;}"_s
        << u"BIG {background-color: transparent; color: #FFFFFF; font-size: 16px; font-weight: bold;}"_s
        << u"SMALL {background-color: transparent; color: #484848; font-size : 11px;}"_s
        << u"SPAN {background-color: transparent; font-size: 12px;}"_s
        << u"PRE {background-color: transparent; color:#003399; font-size: 11px;}"_s
        << u".back {color : #484848; font-size : 12px; font-weight : bold;}"_s
        << u".headcol {color: #3A4856; font-size : 16px; font-weight: bold;}"_s << u".ignore {color: #003399;}"_s
        << u".Z_error {color: red;}"_s << u".Y_warn {color: #FF6600;}"_s << u".X_good {color: green;}"_s
        << u".A_normal {color: #484848;}"_s << u".code {color: #003399; font-weight: bold;}"_s
        << u".headline {color: #000000; font-weight: bold;}"_s
        << u".headlinebig {color: #000099; font-size : 20px; font-weight: bold;}"_s
        << u"dl, dt, dd{margin:0;padding:0;}"_s;

    lines << u"dd{ width:216px; height:41px; background:url(\""_s + f
            + u"recom/bg_bar.gif\") no-repeat 0 0; position:relative; }"_s;
    for (const QString &colour : { u"red"_s, u"orange"_s, u"green"_s }) {
        lines << u"."_s + colour + u" dd span { position:absolute;"_s + tab + u"display:block;"_s + tab
                + u"width:200px;"_s + tab + u"height:25px;"_s + tab + u"background:url(\""_s + f + u"recom/"_s + colour
                + u".gif\") no-repeat 0 0;"_s + tab + u"top:8px;"_s + tab + u"left:8px;"_s + tab + u"overflow:hidden;"_s
                + tab + u"text-indent:-8000px; }"_s;
    }
    lines << u"dd em{ "_s + tab + u"position:absolute; "_s + tab + u"display:block; "_s + tab + u"width:200px; "_s + tab
            + u"height:25px; "_s + tab + u"background:url(\""_s + f + u"recom/bg_cover.gif\") repeat-x; "_s + tab
            + u"top:0; }"_s;
    lines << u".progressBar{ width:216px; height:41px; background:url(\""_s + f
            + u"recom/bg_bar.gif\") no-repeat 0 0; position:relative; }"_s
          << u".progressBar span{ position:absolute; display:block; width:200px; height:25px; background:url(\""_s + f
            + u"recom/bar.gif\") no-repeat 0 0; top:8px; left:8px; overflow:hidden; text-indent:-8000px; }"_s
          << u".progressBar em{ position:absolute; display:block; width:200px; height:25px; background:url(\""_s + f
            + u"recom/bg_cover.gif\") repeat-x 0 0; top:0; }"_s;

    lines << u"--></style>"_s << u"</head>"_s
          << u"<body bgcolor=\"#FFFFFF\" text=\"#000000\" topmargin=\"0\" leftmargin=\"0\" marginheight=\"0\" "
             "marginwidth=\"0\">"_s;

    // A header of the user's own is shown at its own size, the shipped one at report width.
    if (QFileInfo::exists(f + u"recom/customheader.jpg"_s))
        lines << u"<img src=\""_s + f + u"recom/customheader.jpg\" border=\"0\"><br><br>"_s;
    else
        lines << u"<img src=\""_s + f + u"recom/vt_berichtheader.jpg\" width=\"700\" border=\"0\"><br><br>"_s;

    lines << u"<table width=\"100%\" border=\"0\" cellpadding=\"5\"><tr><td>"_s
          << u"<table width=\"100%\" border=\"0\"><tr><td class=\"headcol\">"_s << heading;
    if (withDate)
        lines << u"<br>Datum: "_s + reportDate(today);
    lines << u"</td><td>"_s << u"</td></tr></table>"_s;
}

void WriteReportFooter(QStringList &lines)
{
    lines << u"</td></tr></table>"_s
          << u"<table id=custom><tr><td><div align=\"center\"><font size=\"1\" color=\"#000000\"><b>Dieser Bericht "
             "wurde mit "_s
            + programTitle() + u" - "_s + productLabel()
            + u" von Veltane erstellt!</b></font></div></td></tr></table></td></tr></table>"_s
          << u"</body>"_s << u"</html>"_s;
}

QString CreateCompleteStatus(const QString &caption, int value, bool asBar)
{
    if (!asBar) {
        const int points = qMin(value / 10, 10);
        return u"<BIG style=\"color: #000000;\">Bewertung: "_s + QString::number(points)
            + u" von 10 Punkten</BIG><br><br>"_s;
    }
    const QString colour = value > 66 ? u"green"_s : value >= 34 ? u"orange"_s : u"red"_s;
    return u"<dl class=\""_s + colour + u"\"><dt><font size=\"+1\">"_s + caption
        + u":</font></dt><dd><span><em style=\"left:"_s + QString::number(2 * value) + u"px\" id=\"3\">"_s
        + QString::number(value) + u"%</em></span></dd></dl><br>"_s;
}

QString CleanUrlForFileName(const QString &address)
{
    QString result = address;
    for (const QString &prefix : { u"https://"_s, u"http://"_s, u"www."_s }) {
        const qsizetype at = result.indexOf(prefix);
        if (at >= 0)
            result.remove(at, prefix.size());
    }
    result.replace(u'.', u'_');
    result.replace(u'/', u'_');
    const qsizetype query = result.indexOf(u'?');
    if (query >= 0)
        result.truncate(query);
    return result;
}

QString defaultReportFileNameFormat()
{
    return u"%BERICHTSTYP%_%URL%_%DATUM%"_s;
}

QString MakeReportFileName(const QString &reportType, const ReportNameFields &fields)
{
    QString name = fields.format;
    name.replace(u"%URL%"_s, CleanUrlForFileName(fields.address));
    name.replace(u"%DATUM%"_s, reportDate(fields.date));
    name.replace(u"%PROJEKT%"_s, fields.projectName);
    name.replace(u"%FIRMA%"_s, fields.companyName);
    name.replace(u"%BERICHTSTYP%"_s, reportType);
    return name;
}

QString reportDate(const QDate &date)
{
    return date.toString(u"dd.MM.yyyy"_s);
}

bool SaveReport(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        for (const char32_t cp : line.toUcs4()) {
            const unsigned char b = cp <= 0xFFFF ? cp1252Byte(QChar(char16_t(cp))) : 0;
            if (cp < 0x80)
                bytes.append(char(cp));
            else if (b)
                bytes.append(char(b));
            else
                bytes.append("&#" + QByteArray::number(quint32(cp)) + ';');
        }
        bytes.append("\r\n");
    }
    return writeFileAtomically(path, bytes, error);
}
