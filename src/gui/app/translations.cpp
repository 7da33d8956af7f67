#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTranslations, "quorbit.app.translations")

bool installGermanQtTranslations(QCoreApplication *app)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QStringList folders { QCoreApplication::applicationDirPath() + u"/translations"_s,
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) };
    auto *translator = new QTranslator(app);
    for (const QString &folder : folders) {
        if (translator->load(german, u"qtbase"_s, u"_"_s, folder) && app->installTranslator(translator))
            return true;
    }
    qCWarning(lcTranslations) << "no German Qt translation found in" << folders;
    delete translator;
    return false;
}
