#include "ui/AnsiText.h"

#include "platform/Windows1252.h"

#include <QFile>

namespace quenbrook {

QString DecodeAnsi(const std::string& bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (unsigned char b : bytes)
        *out++ = QChar(Windows1252ToUnicode(b));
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
