#pragma once
// Texts in the records are 8-bit characters; the widgets show them as Latin-1.

#include <QString>
#include <string>
#include <string_view>

namespace tessaro {

inline QString ToQt(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace tessaro
