#include "ui/AnsiText.h"

#include <QFile>

namespace quenbrook {

QString DecodeAnsi(std::string_view bytes, CodePage codePage)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char b : bytes)
        *out++ = QChar(ToUnicode(codePage, b));
    return text;
}

QString FromFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string ToFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

} // namespace quenbrook
