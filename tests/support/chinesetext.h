#pragma once
// Chinese prose of a chosen length, for the speech tests and benchmarks.

#include <QString>

namespace testsupport {

// A string literal written u"…" as a QString.
inline QString q(const char16_t* s) {
    return QString::fromUtf16(s);
}

// `chars` characters of a school's morning notices, repeated as needed.
inline QString chineseText(int chars) {
    const QString base = QStringLiteral(
        "同学们早上好，现在是早读时间，请大家拿出语文课本，认真朗读第三课。"
        "今天天气晴朗，最高气温二十五度，请注意适当增减衣服。"
        "下午第三节课后举行全校大扫除，请各班按照分工做好准备。"
        "图书馆本周六照常开放，欢迎同学们前往借阅。");
    QString text;
    while (text.size() < chars) text += base;
    return text.left(chars);
}

}  // namespace testsupport
