#include "common/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <cstring>

namespace common {

namespace {
const QLocale kChinese(QLocale::Chinese, QLocale::China);
}  // namespace

QString QtTranslations::MissingTexts::translate(const char* context, const char* sourceText,
                                                const char* /*disambiguation*/, int /*n*/) const {
    // The file dialogs' type column: Qt 6 moved these texts to a context its Chinese
    // translation does not have yet, so "Folder" would stand among Chinese words.
    if (std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const std::pair<const char*, const char*> kTexts[] = {
        {"Folder", "文件夹"},      {"Drive", "驱动器"},   {"File", "文件"},
        {"File Folder", "文件夹"}, {"Alias", "快捷方式"}, {"Shortcut", "快捷方式"}};
    for (const auto& [english, chinese] : kTexts)
        if (std::strcmp(sourceText, english) == 0) return QString::fromUtf8(chinese);
    return {};
}

QtTranslations::QtTranslations() : previousLocale_(QLocale()) {
    // The user interface is Chinese whatever the desktop's language is; the default locale
    // also names file types in the file dialogs ("未知" rather than "unknown").
    QLocale::setDefault(kChinese);
    loaded_ = translator_.load(kChinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              QCoreApplication::installTranslator(&translator_);
    if (loaded_) QCoreApplication::installTranslator(&missing_);
}

QtTranslations::~QtTranslations() {
    if (loaded_) {
        QCoreApplication::removeTranslator(&missing_);
        QCoreApplication::removeTranslator(&translator_);
    }
    QLocale::setDefault(previousLocale_);
}

}  // namespace common
